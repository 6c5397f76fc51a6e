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
            refusals_ = 0;
        } else {
            // A window system may hand the same other size over again while the first answer is on
            // its way (KWin 6 under load); one that keeps giving it back after a few answers keeps
            // it: asking on would only go round in circles.
            if (window_->size() != refusedSize_) refusals_ = 0;
            refusedSize_ = window_->size();
            if (++refusals_ <= kRefusalsPerSize) window_->resize(window_->minimumSize());
        }
    }

    static constexpr int kRefusalsPerSize = 4;
    QPointer<QWidget> window_;
    QSize refusedSize_;
    int refusals_ = 0;
};

}  // namespace

void giveFixedBorder(QWidget* window) {
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    keepFixed(window);
}

void keepFixed(QWidget* window) { new FixedSizeKeeper(window); }

}  // namespace klikolov::ui
