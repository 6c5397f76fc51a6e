// A borderless window of one colour, the desktop's background where a compositor draws none: what
// shows through a window above it shows in that colour. Each SIGUSR1 flips the lowest bit of blue
// in its bottom-right pixel: once the screen shows the flip, the compositor has shown everything
// that changed before the signal. Usage: backdrop RRGGBB
#include <QApplication>
#include <QColor>
#include <QPaintEvent>
#include <QPainter>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <csignal>

namespace {

volatile std::sig_atomic_t flips = 0;

class Backdrop : public QWidget {
public:
    explicit Backdrop(QRgb colour) : colour_(colour) {
        setWindowTitle(QStringLiteral("klikolov-backdrop"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            if (flips == seen_) return;
            seen_ = flips;
            update(width() - 1, height() - 1, 1, 1);
        });
        poll->start(2);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(colour_));
        if (seen_ % 2 != 0) painter.fillRect(width() - 1, height() - 1, 1, 1, QColor(colour_ ^ 1u));
    }

private:
    QRgb colour_;
    std::sig_atomic_t seen_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGUSR1, [](int) { flips = flips + 1; });
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool valid = false;
    const QRgb colour = arguments.size() == 2 ? arguments.at(1).toUInt(&valid, 16) : 0;
    if (!valid) return 2;
    Backdrop window(colour);
    window.show();
    return QApplication::exec();
}
