// The "Úroveň" and "Pomoc" menus on the real windows, offscreen.
#include "AboutWindow.h"
#include "AuthorWindow.h"
#include "WindowTestSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QScreen>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace klikolov {
namespace {

using namespace testkit;

// Opens the game's real windows and checks their sizes, texts and reactions to the menus. The
// parameterised suite picks a level by its menu item in the middle of a game and compares the
// window with what layoutOf gives for that level. The other suite builds a fresh main window for
// each test and reaches the two little windows through it. Further down, StaysAsItWas plays the
// part of the window system: it reports changes of state and size to Qt and waits for the window
// to return to its own size.
class LevelWindowTest : public ::testing::TestWithParam<Level> {};

TEST_P(LevelWindowTest, TheMenuItemGivesAnExactSquareBoardWithTheCountRowRightBelow) {
    const LevelLayout& level = layoutOf(GetParam());
    const int S = level.boardSide;
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.newGame();
    form.tick();
    // The corner press is counted as a wrong click. It gives the game a count that must survive
    // the change of level, checked as "1" further down.
    form.press(0, 0);

    // The item is found by its caption, as a player finds it.
    QAction* item = nullptr;
    // Holding the list in a const variable keeps it alive through the loop and lets Qt iterate it
    // without copying. The caption is passed with its length, so it need not end in a zero byte.
    for (const auto actions = form.findChild<QMenu*>(QStringLiteral("menuLevel"))->actions(); QAction* a : actions)
        if (a->text() == QString::fromUtf8(level.caption.data(), static_cast<qsizetype>(level.caption.size()))) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Lets layout and resize events caused by the new level arrive before sizes are read.
    QCoreApplication::processEvents();

    // The window itself, under its menu bar: exactly as wide as the board, and the board and the
    // count row high.
    EXPECT_EQ(form.size(), QSize(S, form.menuBar()->height() + S + 28));
    // The central widget is the window without its menu bar: S wide, and 28 more than S high for
    // the count row.
    EXPECT_EQ(form.centralWidget()->size(), QSize(S, S + 28));
    EXPECT_EQ(BoardWidget(form)->geometry(), QRect(0, 0, S, S));
    // The columns are the same at every level; only the row moves with the board, 4 pixels below
    // its lower edge.
    for (auto [label, left] : {std::pair{"caughtCaption", 1}, std::pair{"caughtCount", 97},
                               std::pair{"wrongCaption", 168}, std::pair{"wrongCount", 288}})
        EXPECT_EQ(Label(form, label)->pos(), QPoint(left, S + 4));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.game().board().picture()->width(), level.outerWidth);
    // The tick before the change had drawn a circle, so an all-white board shows that the change
    // of level took it away.
    EXPECT_TRUE(BoardAllWhite(form));
    EXPECT_TRUE(IsTicking(form)) << "the game goes on";
    EXPECT_EQ(Text(form, "wrongCount"), "1");

    // What the board shows on screen is the picture: white, with the next circle inside it.
    form.tick();
    // CircleCentre returns an optional, so the tick has to come first: the level change left no
    // circle to find.
    const QPoint centre = *CircleCentre(form);
    const QImage shown = BoardWidget(form)->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(S, S));
    EXPECT_EQ(shown.pixel(centre), qRgb(255, 0, 0));
    // The last pixel of the board, at S - 1 both ways, shows that the picture reaches the far
    // corner.
    EXPECT_EQ(shown.pixel(S - 1, S - 1), qRgb(255, 255, 255));
}

// The board's side goes into each test's name. GoogleTest wants these names unique, so the levels
// must differ in their sides.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelWindowTest,
                         ::testing::Values(Level::Beginner, Level::Advanced, Level::Expert),
                         [](const auto& p) { return "Board" + std::to_string(layoutOf(p.param).boardSide); });

class InfoWindowsTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can rely on an
    // exposed main window.
    void SetUp() override {
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    }

    MainWindow mainWindow;
    // Members are initialised in the order they are declared, so mainWindow must stay above the
    // two references that are taken from it.
    AboutWindow& about = *mainWindow.aboutWindow();
    AuthorWindow& author = *mainWindow.authorWindow();
};

TEST_F(InfoWindowsTest, TheyShowTheirTextsWholeInAFixedLittleWindow) {
    struct Expected {
        QWidget* form;
        const char* title;
        std::vector<const char*> texts;
    };
    // The listed texts must be among the window's labels; further labels, such as the credits, are
    // allowed and only have their position checked.
    for (const Expected& e : {Expected{&about, "O hre", {"Klikolov!", "Verzia 1.1.15", "Kliknutím na kruh ho chytíte.", "Neklikajte zbytočne!"}},
                              Expected{&author, "Autor", {"Odborný poradca:", "Pripomienky a návrhy k tejto", "hre píšte na:"}}}) {
        SCOPED_TRACE(e.title);
        EXPECT_EQ(e.form->windowTitle(), QString::fromUtf8(e.title));
        EXPECT_FALSE(e.form->isVisible()) << "hidden until chosen";
        EXPECT_EQ(e.form->minimumSize(), QSize(142, 123));
        EXPECT_EQ(e.form->maximumSize(), QSize(142, 123));
        EXPECT_FALSE(e.form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QStringList shown;
        for (const auto labels = e.form->findChildren<QLabel*>(); QLabel* label : labels) {
            shown << label->text();
            EXPECT_GE(label->x(), 0);
            // QRect::right() is the last column inside the rectangle, x + width - 1, so 141 is the
            // limit in a window 142 wide.
            EXPECT_LE(label->geometry().right(), 141) << label->text().toStdString() << " is cut off at " << label->x() << "+" << label->width();
        }
        for (const char* text : e.texts) EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
        auto* ok = e.form->findChild<QPushButton*>(QStringLiteral("okButton"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_EQ(ok->geometry(), QRect(50, 100, 50, 20));
    }
    // The credits are settings, filled in when the game is built.
    for (const char* name : {"authorLabel", "adviserLabel", "contactLabel"})
        EXPECT_FALSE(author.findChild<QLabel*>(QLatin1String(name))->text().isEmpty());
}

// A desktop may hand a window another size whatever its fixed size says (KWin 6 passes on a
// script's new frame, and Qt 6.8 takes it): every window of the game goes back to its own.
TEST_F(InfoWindowsTest, NoWindowTakesASizeTheDesktopHandsIt) {
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (QWidget* form : {static_cast<QWidget*>(&mainWindow), static_cast<QWidget*>(&about), static_cast<QWidget*>(&author)}) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        const QSize fixed = form->size();
        ASSERT_EQ(form->minimumSize(), fixed);
        ASSERT_EQ(form->maximumSize(), fixed);
        // QWidget::resize would clamp the request to the fixed size. Going to the QWindow
        // underneath gets past that, as a desktop's own resize does.
        form->windowHandle()->resize(fixed + QSize(200, 150));
        // Both sizes must come back: the widget's and that of the native window. Either could be
        // right while the other still has the size handed to it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == fixed && form->windowHandle()->size() == fixed; }))
            << "the window is " << form->width() << " x " << form->height();
    }
}

TEST_F(InfoWindowsTest, ChosenTwiceThereIsStillOneWindowInFront) {
    Action(mainWindow, "actionAbout")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QPoint placed = about.pos();
    Action(mainWindow, "actionAbout")->trigger();
    int shown = 0;
    // Counting by title among all top-level widgets also finds a second window that the about
    // reference would not know of.
    for (const QWidgetList windows = QApplication::topLevelWidgets(); QWidget* w : windows)
        shown += w->isVisible() && w->windowTitle() == QStringLiteral("O hre");
    EXPECT_EQ(shown, 1);
    // The second choice must leave the window where it is, not place it afresh.
    EXPECT_EQ(about.pos(), placed);
}

TEST_F(InfoWindowsTest, OkAndTheCloseBoxHideItAndItComesBackWhereItWas) {
    for (bool byOk : {true, false}) {
        SCOPED_TRACE(byOk ? "OK" : "close box");
        Action(mainWindow, "actionAuthor")->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&author));
        // A place set by the test itself, so that finding the window there again shows its
        // position was kept while it was hidden.
        author.move(400, 200);
        if (byOk)
            QTest::mouseClick(author.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        else
            author.close();
        EXPECT_FALSE(author.isVisible());
        Action(mainWindow, "actionAuthor")->trigger();
        EXPECT_TRUE(author.isVisible());
        EXPECT_EQ(author.pos(), QPoint(400, 200));
        // Hides the window so that the second round, with the close box, also starts from a hidden
        // one.
        author.hide();
    }
}

TEST_F(InfoWindowsTest, BothOpenBesideARunningGameThatKeepsGoing) {
    mainWindow.newGame();
    Action(mainWindow, "actionAbout")->trigger();
    Action(mainWindow, "actionAuthor")->trigger();
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(author.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QSignalSpy ticks(TickTimer(mainWindow), &QTimer::timeout);
    // Waits for a real timeout instead of calling tick(), which would draw a circle even if the
    // timer had stopped.
    EXPECT_TRUE(ticks.wait(5000));
    const QPoint centre = *CircleCentre(mainWindow);
    Click(BoardWidget(mainWindow), Qt::LeftButton, centre);
    EXPECT_EQ(Text(mainWindow, "caughtCount"), "1");
}

TEST_F(InfoWindowsTest, ClosingTheMainWindowEndsTheProgramWhileTheyAreOpen) {
    Action(mainWindow, "actionAbout")->trigger();
    Action(mainWindow, "actionAuthor")->trigger();
    // Qt quits when the last visible window with this attribute closes. Without it the two little
    // windows cannot keep the program alive after the main one.
    EXPECT_FALSE(about.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(author.testAttribute(Qt::WA_QuitOnClose));
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    // The close is queued, so it happens once the event loop runs; a quit asked for before that
    // would have no loop to end.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    EXPECT_EQ(ExecAtMost(std::chrono::seconds(3)), 0);
    EXPECT_EQ(quitting.count(), 1);
}

// What a window system may do to a window, whatever its size limits, as its platform plugin tells
// Qt: a title bar Qt draws itself or a desktop's key gets it maximised, at the size of the screen,
// or full screen; a window manager hands it another size. Every window of the game takes none of
// it: it ends up as it was, at its own size.
::testing::AssertionResult StaysAsItWas(QWidget& window) {
    QWindow* handle = window.windowHandle();
    // A widget has no QWindow until its native window is created, so callers show the window
    // first.
    if (!handle) return ::testing::AssertionFailure() << "no window";
    const QSize fixed = window.size();
    if (window.minimumSize() != fixed || window.maximumSize() != fixed)
        return ::testing::AssertionFailure() << "the size is not fixed";
    // Maximising fills only the area the desktop leaves free, while full screen below takes the
    // whole screen.
    const QRect screen = handle->screen()->availableGeometry();
    const struct {
        const char* change;
        Qt::WindowStates state;
        QRect geometry;
    } changes[] = {
        {"maximised", Qt::WindowMaximized, screen},
        {"full screen", Qt::WindowFullScreen, handle->screen()->geometry()},
        {"a larger size", Qt::WindowNoState, QRect(window.geometry().topLeft(), fixed + QSize(200, 100))},
    };
    for (const auto& c : changes) {
        // State and geometry are reported one after the other, then flushed, so that Qt has
        // handled both before the wait begins.
        QWindowSystemInterface::handleWindowStateChanged(handle, c.state);
        QWindowSystemInterface::handleGeometryChange(handle, c.geometry);
        QWindowSystemInterface::flushWindowSystemEvents();
        // Waiting leaves room for a correction made through later events. As a failure returns at
        // once, each change starts from a window already back at its own size.
        if (!QTest::qWaitFor([&] { return window.windowState() == Qt::WindowNoState && window.size() == fixed; }, 2000))
            return ::testing::AssertionFailure() << c.change << ": the window is " << window.width() << "x"
                                                 << window.height() << " in state " << static_cast<int>(window.windowState())
                                                 << " instead of " << fixed.width() << "x" << fixed.height();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(InfoWindowsTest, NoWindowOfTheGameCanBeMaximisedOrResizedFromOutside) {
    EXPECT_TRUE(StaysAsItWas(mainWindow)) << "the main window";
    // Expert brings another fixed size, so this shows that the window returns to its current size
    // and not to the one it started with.
    Action(mainWindow, "actionExpert")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(StaysAsItWas(mainWindow)) << "the main window at Expert";
    for (QWidget* window : std::vector<QWidget*>{&about, &author}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(StaysAsItWas(*window)) << window->windowTitle().toStdString();
    }
    mainWindow.newGame();
    // The box blocks the code that opens it, so the check has to run in the second callback, while
    // the box is still up.
    EXPECT_TRUE(AnswerModalBox([&] { Action(mainWindow, "actionInterrupt")->trigger(); },
                               [&](QMessageBox& box) { EXPECT_TRUE(StaysAsItWas(box)) << "the end-of-game box"; }));
}

}  // namespace
}  // namespace klikolov
