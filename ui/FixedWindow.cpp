// The border every window of the game has.
#include "FixedWindow.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

namespace klikolov::ui {

namespace {

constexpr Qt::WindowStates kRefusedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Watches one window and undoes what would make it larger than the game made it. The undoing waits
// for the event loop: the window system's change is still being delivered when the window hears of
// it, and the answer must go out after it.
class FixedSizeKeeper : public QObject {
public:
    explicit FixedSizeKeeper(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize) &&
            needsUndoing())
            QTimer::singleShot(0, this, &FixedSizeKeeper::undo);
        return false;
    }

private:
    bool isFixed() const { return window_->minimumSize() == window_->maximumSize(); }
    bool needsUndoing() const {
        return (window_->windowState() & kRefusedStates) || (isFixed() && window_->size() != window_->minimumSize());
    }

    void undo() {
        if (!window_) return;
        if (window_->windowState() & kRefusedStates) window_->setWindowState(window_->windowState() & ~kRefusedStates);
        if (!isFixed() || window_->size() == window_->minimumSize()) {
            refusedSize_ = QSize();
        } else if (window_->size() != refusedSize_) {
            // A window system that gives the same other size back once more keeps it: asking again
            // would only go round in circles.
            refusedSize_ = window_->size();
            window_->resize(window_->minimumSize());
        }
    }

    QPointer<QWidget> window_;
    QSize refusedSize_;
};

}  // namespace

void giveFixedBorder(QWidget* window) {
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    keepFixed(window);
}

void keepFixed(QWidget* window) { new FixedSizeKeeper(window); }

}  // namespace klikolov::ui
