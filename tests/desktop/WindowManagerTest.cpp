// The real game under real X window managers (openbox, xfwm4): where its frames stand on every level,
// what the frame's buttons may do to it, a minimised information window chosen again, the window
// class docks match with the desktop entry, and the end with information windows open.
#include "Player.h"
#include "WindowManager.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using klikolov::play::Count;
using klikolov::play::Menu;
using klikolov::play::Player;
using xsession::Point;
using xsession::Rect;
using xsession::Size;
using xsession::WaitUntil;
using xsession::WindowManager;
using xsession::XSession;

using klikolov::play::kSoon;  // the deadline for what the game does at once
constexpr auto kStartUp = 15000ms;
constexpr Point kMainFrame{191, 0};
constexpr Point kInfoFrame{275, 100};

class WindowManagerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        session_ = std::make_unique<XSession>(Size{1280, 1024});
        manager_ = std::make_unique<WindowManager>(*session_, GetParam());
        session_->Launch(KLIKOLOV_BINARY, {}, {{"QT_QPA_PLATFORM", "xcb"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
        player_ = std::make_unique<Player>(*session_);
        ASSERT_TRUE(player_->FindTheGame(kStartUp)) << session_->ProgramOutput();
    }

    void TearDown() override {
        if (!session_ || !HasFailure()) return;
        const std::string file = ::testing::TempDir() + "klikolov-" + GetParam() + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm";
        if (session_->CaptureScreen().WritePpm(file)) std::cerr << "the screen is saved as " << file << '\n';
        std::cerr << "the game's output:\n" << session_->ProgramOutput() << '\n';
    }

    // Waits for the window's frame to stand at the place with the window's inside this wide.
    ::testing::AssertionResult FrameSettles(XWindowId window, Point place, int width) {
        std::optional<Rect> frame;
        if (WaitUntil(
                [&] {
                    frame = manager_->Frame(window);
                    return frame && frame->x == place.x && frame->y == place.y &&
                           session_->Geometry(window).width == width;
                },
                kSoon, 10ms))
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "inside " << session_->Geometry(window) << ", frame ";
        if (frame) failure << *frame; else failure << "unknown";
        return failure << ", wanted the frame at " << place << " and " << width << " wide inside";
    }

    XWindowId OpenInfoWindow(int item, const char* title) {
        EXPECT_TRUE(player_->Choose(Menu::Help, item));
        const auto window = session_->WaitForWindow(title, kSoon);
        EXPECT_TRUE(window) << "no window " << title;
        return window.value_or(0);
    }

    std::unique_ptr<XSession> session_;
    std::unique_ptr<WindowManager> manager_;
    std::unique_ptr<Player> player_;
};

TEST_P(WindowManagerTest, FramesStandAtTheirDesignedPlacesOnEveryLevelAndTheMainWindowKeepsItsSize) {
    const XWindowId main = player_->Main();
    ASSERT_TRUE(FrameSettles(main, kMainFrame, 300));
    const Rect frame = *manager_->Frame(main);
    EXPECT_GT(session_->Geometry(main).y, frame.y) << "a title bar above the window's inside, on the screen";

    struct Level {
        int item;
        int side;
    };
    for (const Level level : {Level{1, 500}, Level{2, 700}, Level{0, 300}}) {
        SCOPED_TRACE(level.side);
        ASSERT_TRUE(player_->Choose(Menu::Level, level.item));
        EXPECT_TRUE(FrameSettles(main, kMainFrame, level.side));
    }

    // The frame's maximise and a resize through the window manager change nothing.
    const Rect before = session_->Geometry(main);
    manager_->RequestMaximise(main);
    manager_->RequestSize(main, {900, 900});
    // A request after them whose effect shows: once the manager keeps the window above, it has
    // handled the maximise and the resize.
    manager_->RequestState(main, "_NET_WM_STATE_ABOVE", true);
    ASSERT_TRUE(WaitUntil([&] { return manager_->HasState(main, "_NET_WM_STATE_ABOVE"); }, kSoon))
        << "the manager did not handle the requests";
    EXPECT_EQ(session_->Geometry(main), before);
    manager_->RequestState(main, "_NET_WM_STATE_ABOVE", false);
    ASSERT_TRUE(WaitUntil([&] { return !manager_->HasState(main, "_NET_WM_STATE_ABOVE"); }, kSoon));

    const XWindowId about = OpenInfoWindow(klikolov::play::kAboutItem, klikolov::play::kOHreTitle);
    EXPECT_TRUE(FrameSettles(about, kInfoFrame, klikolov::play::kInfoWindow.width));
}

TEST_P(WindowManagerTest, AMinimisedInformationWindowChosenAgainComesBackInFrontAndActive) {
    const XWindowId about = OpenInfoWindow(klikolov::play::kAboutItem, klikolov::play::kOHreTitle);
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(player_->Painted(about) || WaitUntil([&] { return player_->Painted(about); }, kSoon));
    manager_->Minimise(about);
    ASSERT_TRUE(WaitUntil([&] { return manager_->IsMinimised(about); }, kSoon)) << "the window did not minimise";

    ASSERT_TRUE(player_->Choose(Menu::Help, klikolov::play::kAboutItem));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return !manager_->IsMinimised(about) && manager_->Active() == about && manager_->Topmost() == about;
        },
        kSoon, 10ms))
        << "minimised " << manager_->IsMinimised(about) << ", active " << manager_->Active().value_or(0)
        << ", topmost " << manager_->Topmost().value_or(0) << ", the window " << about;
    EXPECT_TRUE(FrameSettles(about, kInfoFrame, klikolov::play::kInfoWindow.width));
}

TEST_P(WindowManagerTest, AnInformationWindowBehindTheMainWindowChosenAgainComesToTheFrontAndActive) {
    const XWindowId about = OpenInfoWindow(klikolov::play::kAboutItem, klikolov::play::kOHreTitle);
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(WaitUntil([&] { return manager_->Active() == about; }, kSoon, 10ms));
    // A press on the board puts the main window in front: it counts a wrong click.
    const auto wrongZero = player_->CaptureCount(Count::WrongClicks);
    player_->Press({20, 280});
    ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(Count::WrongClicks) != wrongZero; }, kSoon, 10ms));
    ASSERT_TRUE(WaitUntil(
        [&] { return manager_->Active() == player_->Main() && manager_->Topmost() == player_->Main(); }, kSoon, 10ms));

    ASSERT_TRUE(player_->Choose(Menu::Help, klikolov::play::kAboutItem));
    EXPECT_TRUE(WaitUntil([&] { return manager_->Active() == about && manager_->Topmost() == about; }, kSoon, 10ms))
        << "active " << manager_->Active().value_or(0) << ", topmost " << manager_->Topmost().value_or(0)
        << ", the window " << about;
}

// The keyboard shortcuts belong to the main window: they do nothing while "O hre" is active, and
// work again once the main window is activated, also by a press straight on its menu bar.
TEST_P(WindowManagerTest, ShortcutsWorkAfterTheMainWindowIsActivatedThroughItsMenu) {
    const auto wrongZero = player_->CaptureCount(Count::WrongClicks);
    player_->Press({150, 150});
    ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(Count::WrongClicks) != wrongZero; }, kSoon, 10ms));
    const auto wrongOne = player_->CaptureCount(Count::WrongClicks);

    // With "O hre" active, Ctrl+N is not the game's: the wrong click stays counted. The Return after
    // it closes "O hre" (its OK button has the focus): once it is gone, Ctrl+N has been dealt with.
    XWindowId about = OpenInfoWindow(klikolov::play::kAboutItem, klikolov::play::kOHreTitle);
    ASSERT_TRUE(WaitUntil([&] { return manager_->Active() == about; }, kSoon, 10ms));
    ASSERT_TRUE(player_->WaitForFocus(about));
    session_->KeyChord({XK_Control_L, XK_n});
    session_->KeyChord({XK_Return});
    ASSERT_TRUE(WaitUntil([&] { return !session_->IsMapped(about); }, kSoon, 10ms)) << "Return did not reach O hre";
    EXPECT_EQ(player_->CaptureCount(Count::WrongClicks), wrongOne) << "Ctrl+N started a game from \"O hre\"";

    for (const klikolov::play::MenuChoice& c : klikolov::play::kChoicesFromAnotherWindow) {
        SCOPED_TRACE(c.what);
        // "O hre" again, active; then straight to the main window's menu.
        about = OpenInfoWindow(klikolov::play::kAboutItem, klikolov::play::kOHreTitle);
        ASSERT_TRUE(WaitUntil([&] { return manager_->Active() == about; }, kSoon, 10ms));
        ASSERT_TRUE(player_->Choose(c.menu, c.item));
        ASSERT_TRUE(WaitUntil([&] { return manager_->Active() == player_->Main(); }, kSoon, 10ms));
        if (c.menu == Menu::Level) {
            ASSERT_TRUE(FrameSettles(player_->Main(), kMainFrame, 700));
            player_->SetBoard({700, 700});
        }
        // A wrong click for Ctrl+N to forget.
        const auto before = player_->CaptureCount(Count::WrongClicks);
        player_->Press({5, 5});
        ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(Count::WrongClicks) != before; }, kSoon, 10ms));

        ASSERT_TRUE(player_->WaitForFocus(player_->Main()));
        session_->KeyChord({XK_Control_L, XK_n});
        EXPECT_TRUE(WaitUntil([&] { return player_->CaptureCount(Count::WrongClicks) == wrongZero; }, kSoon, 10ms))
            << "Ctrl+N did nothing";
        EXPECT_TRUE(player_->WaitForCircle(3000ms)) << "no circle after Ctrl+N";
        session_->KeyChord({XK_Control_L, XK_p});
        const auto box = session_->WaitForWindow(klikolov::play::kEndBoxTitle, kSoon);
        ASSERT_TRUE(box) << "Ctrl+P did nothing";
        ASSERT_TRUE(WaitUntil([&] { return manager_->Active() == *box; }, kSoon, 10ms));
        ASSERT_TRUE(player_->WaitForFocus(*box));
        session_->KeyChord({XK_Return});
        ASSERT_TRUE(WaitUntil([&] { return !session_->IsMapped(*box); }, kSoon, 10ms)) << "the box stayed";
    }
}

TEST_P(WindowManagerTest, TheWindowClassIsTheDesktopEntrysAndClosingTheMainWindowEndsTheGame) {
    const auto [instance, windowClass] = manager_->Class(player_->Main());
    EXPECT_FALSE(windowClass.empty());
    EXPECT_EQ(windowClass, klikolov::play::EntryWindowClass(KLIKOLOV_DESKTOP_ENTRY)) << "docks match the window to its desktop entry by its class";

    OpenInfoWindow(klikolov::play::kAboutItem, klikolov::play::kOHreTitle);
    OpenInfoWindow(klikolov::play::kAuthorItem, klikolov::play::kAuthorTitle);
    session_->RequestClose(player_->Main());
    const auto status = session_->WaitForExit(kSoon);
    ASSERT_TRUE(status) << "the game still runs after its main window was closed";
    EXPECT_TRUE(status->Exited() && status->Code() == 0) << status->Describe();
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManagerTest, ::testing::Values("openbox", "xfwm4"));

}  // namespace
