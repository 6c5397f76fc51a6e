// The main window.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "Accessibility.h"
#include "AuthorWindow.h"
#include "ClassicFont.h"
#include "Clock.h"
#include "ErrorBox.h"
#include "FixedWindow.h"
#include "TickBeat.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMessageBox>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace {

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      tickTimer_(new QTimer(this)),
      beat_(std::make_unique<TickBeat>(this)),
      about_(std::make_unique<AboutWindow>()),
      author_(std::make_unique<AuthorWindow>()) {
    ui_->setupUi(this);
    setFont(klikolov::ui::classicFont());
    // The window is exactly as large as its menu bar and client area; only the levels change that.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    klikolov::ui::giveFixedBorder(this);
    // The frame's top-left corner, title bar and all, belongs at 191, 0, as the information
    // windows' frames are at theirs. Moved before it has a size, the window would ask the window
    // manager to put its client area there instead (static gravity) and the title bar would end
    // up above the screen; sized first, it asks for the frame's corner (north-west gravity).
    adjustSize();
    move(191, 0);
    for (QLabel* label : {ui_->caughtCaption, ui_->caughtCount, ui_->wrongCaption, ui_->wrongCount}) label->adjustSize();
    countNames_.add(ui_->caughtCount, ui_->caughtCaption);
    countNames_.add(ui_->wrongCount, ui_->wrongCaption);

    // Circles must come on the beat: a coarse timer may fire several per cent early or late.
    tickTimer_->setObjectName(QStringLiteral("tickTimer"));
    tickTimer_->setTimerType(Qt::PreciseTimer);
    tickTimer_->setInterval(klikolov::kTickMilliseconds);

    connect(ui_->actionNewGame, &QAction::triggered, this, &MainWindow::newGame);
    connect(ui_->actionInterrupt, &QAction::triggered, this, &MainWindow::interrupt);
    connect(ui_->actionExit, &QAction::triggered, this, &MainWindow::exitGame);
    connect(ui_->actionBeginner, &QAction::triggered, this, [this] { setLevel(klikolov::Level::Beginner); });
    connect(ui_->actionAdvanced, &QAction::triggered, this, [this] { setLevel(klikolov::Level::Advanced); });
    connect(ui_->actionExpert, &QAction::triggered, this, [this] { setLevel(klikolov::Level::Expert); });
    connect(ui_->actionAbout, &QAction::triggered, this, &MainWindow::showAbout);
    connect(ui_->actionAuthor, &QAction::triggered, this, &MainWindow::showAuthor);
    connect(tickTimer_, &QTimer::timeout, this, &MainWindow::tick);
    connect(ui_->board, &BoardView::pressed, this, &MainWindow::press);
    // The shortcuts are the main window's: they work only while Qt counts it the active window.
    // Qt drops a window's activation that arrives while one of the program's menus is open, and on
    // Wayland it always arrives late: Qt waits a round trip to the compositor before it takes it. A
    // press on the menu bar while another window of the game is active opens the menu first; the
    // main window then becomes Qt's focus window but never its active window, and from then on the
    // focus window does not change, so no later activation mends it. The platform's word is taken
    // here, menu or not (still so in Qt 6.8). Qt 6.5 deprecated the call that does it in favour of
    // activateWindow(), which only asks the platform, whose word this already is: nothing changes.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (focus && focus == windowHandle() && QApplication::activeWindow() != this) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            QApplication::setActiveWindow(this);
            QT_WARNING_POP
        }
    });

    ui_->board->setBoard(&game_.board());
    start();
}

MainWindow::~MainWindow() {
    // The game, and the picture the board widget shows, go before the widget does: the widget lets
    // go of them first.
    ui_->board->setBoard(nullptr);
}

// A press that changes a count reaches the screen no later for it: the row is measured and moved
// only when the count no longer fits where it was designed to be or was not there, and the name a
// screen reader hears is only built while one listens.
void MainWindow::showCaught(std::string_view text) {
    showCount(ui_->caughtCount, ui_->caughtCaption, text);
    if (!isAsDesigned(ui_->caughtCount, kCaughtLeft, ui_->caughtCaption, kCaughtCaptionLeft,
                      ui_->wrongCaption->x() - kCountGap))
        placeCounts();
}

void MainWindow::showWrongClicks(std::string_view text) {
    showCount(ui_->wrongCount, ui_->wrongCaption, text);
    if (!isAsDesigned(ui_->wrongCount, kWrongClicksLeft, ui_->wrongCaption, kWrongCaptionLeft,
                      ui_->centralwidget->minimumWidth()))
        placeCounts();
}

void MainWindow::showCount(QLabel* count, QLabel* caption, std::string_view text) {
    count->setText(toQString(text));
    count->adjustSize();
    countNames_.update(count, caption);
}

// The count's box is at least as wide as its digits advance the pen, so a box that fits means
// placeCounts would leave this pair, and so every pair, where it is.
bool MainWindow::isAsDesigned(const QLabel* count, int countLeft, const QLabel* caption, int captionLeft, int limit) {
    return count->x() == countLeft && caption->x() == captionLeft && count->x() + count->width() <= limit;
}

// Every count stays whole and readable. While a count fits at its designed place, the row is
// exactly as designed. A count that would be cut by the window's right edge, or would run into
// the text after it, moves left just far enough, and its caption with it, so that the two keep
// their designed distance and never touch. The caught count never needs to (twenty at most); the
// wrong-click count does from three digits on the smallest board.
void MainWindow::placeCounts() {
    struct Pair {
        QLabel* caption;
        int captionLeft;  // as designed
        QLabel* count;
        int countLeft;
    };
    const Pair pairs[] = {{ui_->caughtCaption, kCaughtCaptionLeft, ui_->caughtCount, kCaughtLeft},
                          {ui_->wrongCaption, kWrongCaptionLeft, ui_->wrongCount, kWrongClicksLeft}};
    // From the right: each pair must end before the next pair's caption, the last before the
    // window's edge.
    int limit = ui_->centralwidget->minimumWidth();
    for (auto pair = std::rbegin(pairs); pair != std::rend(pairs); ++pair) {
        // Whole means as wide as its digits advance the pen; the label's own box may be a pixel
        // wider, blank, and the window may cut that.
        const int advance = pair->count->fontMetrics().horizontalAdvance(pair->count->text());
        const int countLeft = std::min(pair->countLeft, limit - advance);
        const int captionLeft = pair->captionLeft - (pair->countLeft - countLeft);
        pair->count->move(countLeft, pair->count->y());
        pair->caption->move(captionLeft, pair->caption->y());
        limit = captionLeft - kCountGap;
    }
}

void MainWindow::setTicking(bool ticking) {
    if (!ticking) {
        tickTimer_->stop();
        beat_->stop();
    } else if (!tickTimer_->isActive()) {
        tickTimer_->start();  // starting a running timer would restart its period
        beat_->start(tickTimer_->interval());
    }
}

void MainWindow::showMessage(std::string_view text, std::string_view caption) {
    // The end-of-game message follows each line feed with a carriage return; Qt ends a line at the
    // line feed alone and would show the carriage return as a stray mark.
    QString body = toQString(text);
    body.remove(QLatin1Char('\r'));
    QMessageBox box(QMessageBox::Information, toQString(caption), body, QMessageBox::Ok, this);
    // Until it is answered, no window of the game takes input.
    box.setWindowModality(Qt::ApplicationModal);
    klikolov::ui::keepFixed(&box);
    box.exec();
}

std::uint32_t MainWindow::millisecondsOfDay() { return klikolov::ui::utcMillisecondsOfDay(); }

int MainWindow::outerWidth() const { return ui_->centralwidget->minimumWidth() + kFrameWidth; }

int MainWindow::outerHeight() const { return ui_->centralwidget->minimumHeight() + kFrameHeight; }

void MainWindow::setOuterWidth(int width) {
    ui_->centralwidget->setFixedWidth(width - kFrameWidth);
    placeCounts();
}

void MainWindow::setOuterHeight(int height) { ui_->centralwidget->setFixedHeight(height - kFrameHeight); }

void MainWindow::placeCountRow(int top) {
    for (QLabel* label : {ui_->caughtCaption, ui_->caughtCount, ui_->wrongCaption, ui_->wrongCount})
        label->move(label->x(), top);
}

using klikolov::ui::catchErrors;

void MainWindow::start() {
    catchErrors([this] { game_.start(); });
}
void MainWindow::newGame() {
    catchErrors([this] { game_.newGame(); });
}
void MainWindow::tick() {
    catchErrors([this] { game_.tick(); });
}
void MainWindow::press(int x, int y) {
    catchErrors([this, x, y] { game_.press(x, y); });
}
void MainWindow::interrupt() {
    catchErrors([this] { game_.interrupt(); });
}
void MainWindow::setLevel(klikolov::Level level) {
    catchErrors([this, level] { game_.setLevel(level); });
}

void MainWindow::showAbout() { about_->showInFront(); }

void MainWindow::showAuthor() { author_->showInFront(); }

void MainWindow::exitGame() { QCoreApplication::quit(); }

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Only the level menu resizes the window: a size the desktop hands it (KWin 6 passes on a
    // script's new frame, and Qt takes it) gives way to its own.
    if (size() != minimumSize() && minimumSize() == maximumSize()) resize(minimumSize());
}

// Closing the main window ends the game, whatever other windows of it are open.
void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}
