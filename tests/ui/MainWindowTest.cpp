// The main window, offscreen: its look, its menu, presses on the board, the timer and the end-of-game box.
#include "Application.h"
#include "WindowTestSupport.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QPainter>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace klikolov {
namespace {

using namespace testkit;

// Plays the game through a shown main window and reads the results back from its labels, its timer
// and the board's picture. The fixture builds a new window for each test and finds the board in
// it; DrawCircle gives a test a circle at once by calling the tick itself. Most presses go through
// the test helpers, but those needing fractions of a pixel or places outside the board are sent as
// hand-made events. Only the timer test waits for real time to pass.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        board = ShowAndFindBoard(form);
        ASSERT_NE(board, nullptr);
    }

    // Starts a game and lets one tick draw a circle, without waiting a second for it.
    QPoint DrawCircle() {
        // The new game comes first because it sets the counts back to zero and clears the way for
        // the tick, which draws the circle that CircleCentre then finds.
        form.newGame();
        form.tick();
        return *CircleCentre(form);
    }

    MainWindow form;
    // Points into form, so it is valid only as long as the window is.
    QWidget* board = nullptr;
};

TEST_F(MainWindowTest, LooksAsDesignedAtStart) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Klikolov!"));
    // At the start the board widget is 303 high, yet the row below is laid out from 300: the
    // central widget is 300 + 28 = 328 high and the labels stand at 304.
    EXPECT_EQ(board->geometry(), QRect(0, 0, 300, 303));
    EXPECT_EQ(form.centralWidget()->size(), QSize(300, 328));
    // The outer size is 8 wider and 44 higher than the central widget.
    EXPECT_EQ(form.outerWidth(), 308);
    EXPECT_EQ(form.outerHeight(), 372);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the player cannot resize the window";
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(IsTicking(form));
    EXPECT_TRUE(BoardAllWhite(form));

    struct Expected {
        const char* label;
        int left;
        const char* text;
    };
    for (const Expected& e : {Expected{"caughtCaption", 1, "Počet chytených:"}, Expected{"caughtCount", 97, "0"},
                              Expected{"wrongCaption", 168, "Počet chybných klikov:"},
                              Expected{"wrongCount", 288, "0"}}) {
        EXPECT_EQ(Label(form, e.label)->pos(), QPoint(e.left, 304));
        EXPECT_EQ(Text(form, e.label), QString::fromUtf8(e.text));
    }
}

TEST_F(MainWindowTest, TheCountRowTextsNeverRunIntoEachOther) {
    // QFontInfo tells which font is really used; the widget's font() tells only which one was
    // asked for.
    const QString family = QFontInfo(form.font()).family();
    EXPECT_TRUE(family == QStringLiteral("MS Sans Serif") || family == QStringLiteral("Liberation Sans")) << family.toStdString();
    // The caption's last column must lie before 97, where the count begins.
    EXPECT_LT(Label(form, "caughtCaption")->geometry().right(), 97);
    EXPECT_LT(Label(form, "wrongCaption")->geometry().right(), 288);
    // Two digits are the widest counts tried here, so the gaps are measured with them.
    form.showCaught("99");
    form.showWrongClicks("99");
    EXPECT_LT(Label(form, "caughtCount")->geometry().right(), 168);
    // Two digits at 288 must end inside the 300-px row: the label itself is drawn onto a strip wider
    // than the window, at its own place, so that ink past the window's edge would show.
    QLabel* count = Label(form, "wrongCount");
    EXPECT_EQ(count->x(), 288) << "two digits fit at the designed place";
    // The strip runs 32 pixels past the label's end, which leaves room for ink that overflows to
    // be seen.
    QImage strip(count->x() + count->width() + 32, count->height(), QImage::Format_RGB32);
    strip.fill(Qt::white);
    // DrawChildren alone leaves out the window background, so the strip stays white where the
    // label draws no digits.
    count->render(&strip, QPoint(count->x(), 0), QRegion(), QWidget::DrawChildren);
    // Stays at -1 if nothing dark is found, so a label that draws nothing fails the first check
    // below instead of passing the second.
    int inkRight = -1;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (qGray(strip.pixel(x, y)) < 128) inkRight = std::max(inkRight, x);
    EXPECT_GT(inkRight, 288) << "the label shows its digits";
    // The window is 300 wide, so the last dark pixel may be in column 299 at most.
    EXPECT_LT(inkRight, form.width()) << "two digits stay inside the row";
}

TEST_F(MainWindowTest, TheMenuHasEveryItemInOrderWithItsShortcut) {
    QStringList titles;
    for (const auto actions = form.menuBar()->actions(); QAction* a : actions) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Hra", "Úroveň", "Pomoc"}));

    struct Item {
        const char* menu;
        const char* name;
        const char* text;
        const char* shortcut;
    };
    for (const Item& item : {Item{"menuGame", "actionNewGame", "Nová hra", "Ctrl+N"},
                             Item{"menuGame", "actionInterrupt", "Prerušiť", "Ctrl+P"},
                             Item{"menuGame", "actionExit", "Koniec", "Ctrl+X"},
                             Item{"menuLevel", "actionBeginner", "Začiatočník", ""},
                             Item{"menuLevel", "actionAdvanced", "Pokročilý", ""},
                             Item{"menuLevel", "actionExpert", "Expert", ""}, Item{"menuHelp", "actionAbout", "O hre", ""},
                             Item{"menuHelp", "actionAuthor", "Autor", ""}}) {
        QAction* action = Action(form, item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(item.shortcut)));
        auto* menu = form.findChild<QMenu*>(QLatin1String(item.menu));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().contains(action)) << item.name << " is in " << item.menu;
    }
    const QList<QAction*> game = form.findChild<QMenu*>(QStringLiteral("menuGame"))->actions();
    // The loop has found three named commands in this menu; the fourth entry is the separator,
    // third in order.
    ASSERT_EQ(game.size(), 4);
    EXPECT_TRUE(game[2]->isSeparator()) << "a line parts Koniec from the game's own commands";
}

TEST_F(MainWindowTest, EveryButtonCatchesACircleAndEveryButtonMissesOnWhite) {
    // Each round starts a new game through DrawCircle, so both counts begin at zero and are "1"
    // again for every button.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        const QPoint centre = DrawCircle();
        Click(board, button, centre);
        EXPECT_EQ(Text(form, "caughtCount"), "1");
        EXPECT_TRUE(BoardAllWhite(form));
        // After the catch the whole board is white, so this place is a miss wherever the circle
        // was.
        Click(board, button, QPoint(5, 5));
        EXPECT_EQ(Text(form, "wrongCount"), "1");
    }
}

TEST_F(MainWindowTest, ADoubleClickOnACircleIsOneCatchAndOneWrongClick) {
    const QPoint centre = DrawCircle();
    // Qt delivers the second press of a double click as its own event type. The board must treat
    // it as a press too: the first one catches the circle and the second lands on white.
    DoubleClick(board, Qt::LeftButton, centre);
    EXPECT_EQ(Text(form, "caughtCount"), "1");
    EXPECT_EQ(Text(form, "wrongCount"), "1");
}

TEST_F(MainWindowTest, APressTakesThePixelUnderThePointerNotTheNearestOne) {
    // The rim's top pixel is black; just below the circle's box the board is white. A position
    // that rounds into the disc but lies on the rim must count as the rim.
    const QPoint centre = DrawCircle();
    // The rim's top pixel is 12 above the centre.
    const QPoint rim(centre.x(), centre.y() - 12);
    // With the centre at y = 100 the rim is at 88 and the event at 88.9. Rounding would give 89,
    // inside the disc; cutting off the fraction gives 88, the rim. The event is made by hand
    // because QTest::mouseClick takes whole pixels only.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(rim.x() + 0.5, rim.y() + 0.9), board->mapToGlobal(QPointF(rim)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(board, &press);
    EXPECT_EQ(Text(form, "wrongCount"), "1");
    EXPECT_EQ(Text(form, "caughtCount"), "0");
}

TEST_F(MainWindowTest, PressesAtAndBeyondTheBoardsEdgesAreWrongClicks) {
    // While a button is held the board keeps receiving presses, also ones outside it.
    DrawCircle();
    int wrong = 0;
    // The board's last pixel is (299, 302). The list goes from that corner and its fractions to
    // places just outside each edge and one far away.
    for (QPointF at : {QPointF(299, 302), QPointF(0, 0), QPointF(299.9, 302.9), QPointF(-1, 10), QPointF(300, 10),
                       QPointF(10, 303), QPointF(-0.5, -0.5), QPointF(5000, -5000)}) {
        // The right button is the one pressed now, while the left is already held: the state in
        // which the board gets presses from outside itself.
        QMouseEvent press(QEvent::MouseButtonPress, at, board->mapToGlobal(at), Qt::RightButton,
                          Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(board, &press);
        // Compared after every press, so that one the board ignores is named by its own position.
        EXPECT_EQ(Text(form, "wrongCount"), QString::number(++wrong)) << at.x() << "," << at.y();
    }
    EXPECT_EQ(Text(form, "caughtCount"), "0");
}

TEST_F(MainWindowTest, ShortcutsActLikeTheirMenuItems) {
    form.activateWindow();
    // Shortcuts of a window work only while it is active, so the keys must wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(IsTicking(form));

    QString caption;
    // The key press does not return until the box is answered, so the caption is stored in the
    // second callback and compared afterwards.
    EXPECT_TRUE(AnswerModalBox([&] { QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier); },
                               [&](QMessageBox& box) { caption = box.windowTitle(); }));
    EXPECT_EQ(caption, QStringLiteral("Koniec Hry"));
    EXPECT_FALSE(IsTicking(form));

    // The box was the active window, so the main window has to be activated again before the next
    // shortcut.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Counts the action's signal, which shows that the shortcut reached the menu item exactly
    // once.
    QSignalSpy koniec(Action(form, "actionExit"), &QAction::triggered);
    QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(koniec.count(), 1);
}

TEST_F(MainWindowTest, TheEndOfGameBoxBlocksEveryWindowAndShowsTwoCleanLines) {
    form.newGame();
    bool shown = AnswerModalBox([&] { Action(form, "actionInterrupt")->trigger(); }, [&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Koniec Hry"));
        EXPECT_EQ(box.text(), QStringLiteral("Hra bola uspešne ukončená!\nVývojový kolektív"));
        EXPECT_EQ(box.icon(), QMessageBox::Information);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(IsTicking(form)) << "the game has stopped before the box shows";
        // A press on the board while the box is open goes nowhere.
        Click(board, Qt::LeftButton, QPoint(10, 10));
        EXPECT_EQ(Text(form, "wrongCount"), "0");
    });
    // The checks above run only if a box appears; without this line a missing box would go
    // unnoticed.
    EXPECT_TRUE(shown);
}

TEST_F(MainWindowTest, TheTimerTicksEverySecondAndANewGameKeepsItsPeriod) {
    QTimer* timer = TickTimer(form);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(timer->objectName(), QStringLiteral("tickTimer"));

    // The spy is in place before the game starts, so it cannot miss the first tick.
    QSignalSpy ticks(timer, &QTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    form.newGame();
    // Part-way through the first period a second new game must leave the time to the tick as it is;
    // a restarted period would set it back to a whole second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->remainingTime() < 800; }, 2000));
    // Below 800 here, while a restarted period would show about 1000, so the comparison after the
    // second new game tells the two apart.
    const int remaining = timer->remainingTime();
    form.newGame();
    EXPECT_LE(timer->remainingTime(), remaining) << "the second new game restarted the period";
    ASSERT_TRUE(ticks.wait(5000));
    // Allows 10 ms for the difference between the timer and the clock, which was started just
    // before the game.
    EXPECT_GE(clock.elapsed(), 990) << "the first tick came before its second was up";
    // Two new games but a single tick: just one circle has been drawn.
    EXPECT_EQ(form.game().counts().circlesDrawn, 1);
    EXPECT_TRUE(CircleCentre(form).has_value());
}

TEST_F(MainWindowTest, TheBoardRepaintsOnlyWhatChanged) {
    // After a catch only the circle's box needs showing again, not the whole board.
    QRect repainted;
    // The previous handler is captured before the new one takes its place, and is still called, so
    // the board goes on being repainted while the areas are added up.
    form.game().board().onChange = [&, show = form.game().board().onChange](const Rect& r) {
        repainted |= QRect(r.left, r.top, r.width(), r.height());
        show(r);
    };
    const QPoint centre = DrawCircle();
    // Starting the game and drawing the circle reported areas of their own; they are dropped so
    // that only the catch is measured.
    repainted = {};
    Click(board, Qt::LeftButton, centre);
    // The circle reaches 12 pixels to each side of its centre: 12 + 1 + 12 = 25.
    EXPECT_LE(repainted.width(), 25);
    EXPECT_LE(repainted.height(), 25);
    // An empty rectangle would pass both limits above; it fails here.
    EXPECT_TRUE(repainted.contains(centre));
}

}  // namespace
}  // namespace klikolov
