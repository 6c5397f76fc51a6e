// The error box.
#include "ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace klikolov::ui {

namespace {

// The error box on screen, while one is: the game shows one at a time. Made when first asked for,
// so that no object of Qt's is built before the program starts.
QPointer<QMessageBox>& openBox() {
    static QPointer<QMessageBox> box;
    return box;
}

}  // namespace

void showError(const QString& message) noexcept {
    try {
        // The box's own event loop goes on running the game, so a rule that keeps failing (on
        // every tick, say) fails again while the box is up: the open box then shows the latest
        // error rather than opening another box inside it, and so on without end.
        if (openBox()) {
            openBox()->setText(message);
            return;
        }
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message, QMessageBox::Ok);
        // Until it is answered, no window of the game takes input.
        box.setWindowModality(Qt::ApplicationModal);
        openBox() = &box;
        box.exec();
    } catch (...) {  // NOLINT(bugprone-empty-catch) the error's boundary: nothing is left to do
        // Not even the box could be shown (no memory left): the game carries on without it.
    }
}

}  // namespace klikolov::ui
