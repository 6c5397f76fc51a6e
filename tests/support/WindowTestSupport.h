// Helpers for driving the real windows offscreen.
#pragma once

#include "Painted.h"
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace klikolov::testkit {

// The main window's board, the widget that shows the picture and takes the presses.
inline QWidget* BoardWidget(MainWindow& form) { return form.findChild<QWidget*>(QStringLiteral("board")); }

// Shows the main window and waits until it is on screen; its board, or none if it never came.
inline QWidget* ShowAndFindBoard(MainWindow& form) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return nullptr;
    return BoardWidget(form);
}

// The centre of the red disc the board shows, if there is one.
inline std::optional<QPoint> CircleCentre(MainWindow& form) {
    const auto centre = CircleCentre(form.game().board());
    if (!centre) return std::nullopt;
    return QPoint(centre->first, centre->second);
}

inline bool BoardAllWhite(MainWindow& form) { return AllWhite(form.game().board()); }

// Presses go in through the window, as the windowing system delivers them, so that modality and
// double-click detection apply as they do for a player.
inline void Click(QWidget* widget, Qt::MouseButton button, QPoint at) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), button, {}, widget->mapTo(window, at));
}

inline void DoubleClick(QWidget* widget, Qt::MouseButton button, QPoint at) {
    QWidget* window = widget->window();
    QTest::mouseDClick(window->windowHandle(), button, {}, widget->mapTo(window, at));
}

inline QAction* Action(MainWindow& form, const char* name) { return form.findChild<QAction*>(QLatin1String(name)); }

// A text of the count row by its object name: "caughtCaption", "caughtCount", "wrongCaption", "wrongCount".
inline QLabel* Label(MainWindow& form, const char* name) { return form.findChild<QLabel*>(QLatin1String(name)); }
inline QString Text(MainWindow& form, const char* name) { return Label(form, name)->text(); }

// The timer whose beat draws the circles, and whether a game's ticks are on.
inline QTimer* TickTimer(MainWindow& form) { return form.findChild<QTimer*>(QStringLiteral("tickTimer")); }
inline bool IsTicking(MainWindow& form) { return TickTimer(form)->isActive(); }

// Runs `open` and answers the modal box it shows, handing it to `inspect` first. Says whether
// a box came up.
inline bool AnswerModalBox(const std::function<void()>& open, const std::function<void(QMessageBox&)>& inspect) {
    bool answered = false;
    // The answer is bound to this call: should `open` show no box, it never runs after the call is over.
    const QObject call;
    QTimer::singleShot(0, &call, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        inspect(*box);
        answered = true;
        box->accept();
    });
    open();
    return answered;
}

// For as long as it lives, answers every modal message box as soon as it comes up, whatever
// shows it and however deep in the program, and keeps what each one said.
class BoxAnswerer {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        Qt::WindowModality modality;
    };

    BoxAnswerer() {
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->windowModality()});
            box->accept();
        });
        poll_.start(1);
    }

    std::vector<Seen> seen;

private:
    QTimer poll_;
};

// Runs the application's event loop until something ends it, but for `limit` at most, after which it
// ends it with 1. The limit is bound to this call and cannot end a later test's loop.
inline int ExecAtMost(std::chrono::milliseconds limit) {
    const QObject call;
    QTimer::singleShot(limit, &call, [] { QCoreApplication::exit(1); });
    return QCoreApplication::exec();
}

}  // namespace klikolov::testkit
