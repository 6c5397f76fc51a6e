// Inside the game: the real main window under X, a press on a red pixel of the board, timed until the repaint is flushed.
//
// Prints one line per figure, "name value value ...", in microseconds:
//   press_flushed  the press sent to the main window's QWindow (where a real press enters the widgets, after
//                  the platform layer) until the window's UpdateRequest has returned: board painted into the
//                  backing store and handed to the X server with xcb_flush
//   press_server   the same plus an XSync round trip: the server has drawn it
//   tick_flushed   a tick of the rules on the expert board until the same UpdateRequest returned
//   xtest_arrival  a real press injected through XTEST (a connection of our own) until it reaches the board
//   xtest_flushed  the same press until the window's UpdateRequest has returned
//   press_region   the largest repaint region of the board on a press: width height rectangles
// The probe runs under the bench's Xvfb (DISPLAY), on the xcb platform, with the game's application object.
#include "Application.h"
#include "BoardView.h"
#include "MainWindow.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <time.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

double NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The game's main window, noting when each of its repaints (UpdateRequest: paint and flush) has returned.
class TimedForm : public MainWindow {
public:
    double flushedAt = 0;

protected:
    bool event(QEvent* e) override {
        const bool handled = MainWindow::event(e);
        if (e->type() == QEvent::UpdateRequest) flushedAt = NowUs();
        return handled;
    }
};

// Notes the board's last repaint region, and when a press last reached it.
class PaintWatch : public QObject {
public:
    QRect bounds;
    int rects = 0;
    double pressedAt = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) pressedAt = NowUs();
        if (e->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(e)->region();
            bounds = region.boundingRect();
            rects = static_cast<int>(region.rectCount());
        }
        return QObject::eventFilter(watched, e);
    }
};

// Runs the event loop, sleeping between events as the game's loop does, until the window has repainted
// (or a second has passed).
bool AwaitRepaint(TimedForm& form) {
    QElapsedTimer waited;
    waited.start();
    QTimer watchdog;
    watchdog.start(50);
    while (form.flushedAt == 0 && waited.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return form.flushedAt != 0;
}

void Settle(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

std::optional<QPoint> RedPixel(const klikolov::Game& game) {
    const klikolov::Bitmap* picture = game.board().picture();
    if (!picture) return std::nullopt;
    for (int y = 0; y < game.board().height(); ++y)
        for (int x = 0; x < game.board().width(); ++x)
            if (picture->canvas().pixel(x, y) == klikolov::kRed) return QPoint(x, y);
    return std::nullopt;
}

void Print(const char* name, const std::vector<double>& values) {
    std::printf("%s", name);
    for (double v : values) std::printf(" %.1f", v);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int samples = 200;
    if (argc > 1) samples = std::stoi(argv[1]);
    Application application(argc, argv);
    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "press probe: not on X11\n");
        return 1;
    }
    TimedForm form;
    form.show();
    Settle(300);
    form.setLevel(klikolov::Level::Expert);
    Settle(300);
    auto* board = form.findChild<BoardView*>(QStringLiteral("board"));
    PaintWatch watch;
    board->installEventFilter(&watch);
    QWindow* window = form.windowHandle();

    std::vector<double> pressFlushed, pressServer, tickFlushed;
    QRect pressRegion;  // the largest the board repainted for a press
    int pressRects = 0;
    for (int i = 0; i < samples; ++i) {
        form.flushedAt = 0;
        const double tickStart = NowUs();
        form.tick();
        if (!AwaitRepaint(form)) break;
        tickFlushed.push_back(form.flushedAt - tickStart);
        Settle(3);
        const auto red = RedPixel(form.game());
        if (!red) break;
        const QPointF at = QPointF(board->mapTo(&form, *red)) + QPointF(0.5, 0.5);
        const QPointF global = QPointF(form.mapToGlobal(at.toPoint())) + QPointF(0.5, 0.5);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        const int caught = form.game().counts().caught;
        form.flushedAt = 0;
        const double start = NowUs();
        QCoreApplication::sendEvent(window, &press);
        if (!AwaitRepaint(form)) break;
        const double flushed = form.flushedAt;
        if (watch.bounds.width() * watch.bounds.height() > pressRegion.width() * pressRegion.height()) {
            pressRegion = watch.bounds;
            pressRects = watch.rects;
        }
        XSync(x11->display(), False);
        const double onServer = NowUs();
        if (form.game().counts().caught != caught + 1) {
            std::fprintf(stderr, "press probe: the press did not catch the circle\n");
            return 1;
        }
        pressFlushed.push_back(flushed - start);
        pressServer.push_back(onServer - start);
        QCoreApplication::sendEvent(window, &release);
        Settle(3);
    }
    // The same through the X server: a real press injected with XTEST on a connection of our own.
    std::vector<double> xArrival, xFlushed;
    if (Display* injector = XOpenDisplay(nullptr)) {
        for (int i = 0; i < samples / 4; ++i) {
            form.flushedAt = 0;
            form.tick();
            if (!AwaitRepaint(form)) break;
            Settle(3);
            const auto red = RedPixel(form.game());
            if (!red) break;
            const QPoint global = board->mapToGlobal(*red);
            XTestFakeMotionEvent(injector, -1, global.x(), global.y(), 0);
            XSync(injector, False);
            Settle(20);
            form.flushedAt = 0;
            watch.pressedAt = 0;
            const double start = NowUs();
            XTestFakeButtonEvent(injector, 1, True, 0);
            XFlush(injector);
            if (!AwaitRepaint(form) || watch.pressedAt == 0) break;
            xArrival.push_back(watch.pressedAt - start);
            xFlushed.push_back(form.flushedAt - start);
            XTestFakeButtonEvent(injector, 1, False, 0);
            XSync(injector, False);
            Settle(20);
        }
        XCloseDisplay(injector);
    }
    Print("press_flushed", pressFlushed);
    Print("xtest_arrival", xArrival);
    Print("xtest_flushed", xFlushed);
    Print("press_server", pressServer);
    Print("tick_flushed", tickFlushed);
    std::printf("press_region %d %d %d\n", pressRegion.width(), pressRegion.height(), pressRects);
    return pressFlushed.empty() ? 1 : 0;
}
