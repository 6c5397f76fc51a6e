// What only real X window managers (openbox, xfwm4) show of the real game, beside the desktops'
// shared checks (DesktopTest.cpp, whose openbox and xfwm4 rows these managers are): where its frames
// stand on every level, what the frame's buttons may do to it, a minimised information window
// chosen again.
#include "ScreenOnFailure.h"
#include "WindowManager.h"
#include "XDesktop.h"
#include "Player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using klikolov::testkit::Menu;
using klikolov::testkit::Player;
using klikolov::testkit::Point;
using klikolov::testkit::Rect;
using klikolov::testkit::Size;
using klikolov::testkit::WaitUntil;
using klikolov::testkit::WindowManager;
using klikolov::testkit::XSession;

using klikolov::testkit::kMainFrame;
using klikolov::testkit::kSoon;  // the deadline for what the game does at once
constexpr Point kInfoFrame{klikolov::testkit::kInfoWindow.x, klikolov::testkit::kInfoWindow.y};

class WindowManagerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<klikolov::testkit::XDesktop>(GetParam());
        session_ = &desktop_->Session();
        manager_ = desktop_->Manager();
        screen_.emplace(*desktop_);
        player_ = std::make_unique<Player>(*desktop_);
        ASSERT_TRUE(player_->StartGame(KLIKOLOV_BINARY)) << desktop_->ProgramOutput();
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
        EXPECT_TRUE(desktop_->WaitForView(title, kSoon)) << "no window " << title;
        return desktop_->WindowId(title).value_or(0);
    }

    std::unique_ptr<klikolov::testkit::XDesktop> desktop_;
    XSession* session_ = nullptr;        // the desktop's X server
    WindowManager* manager_ = nullptr;  // and its window manager
    std::optional<klikolov::testkit::ScreenOnFailure> screen_;
    std::unique_ptr<Player> player_;
};

TEST_P(WindowManagerTest, FramesStandAtTheirDesignedPlacesOnEveryLevelAndTheMainWindowKeepsItsSize) {
    const XWindowId main = desktop_->WindowId(klikolov::testkit::kMainTitle).value_or(0);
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

    const XWindowId about = OpenInfoWindow(klikolov::testkit::kAboutItem, klikolov::testkit::kAboutTitle);
    EXPECT_TRUE(FrameSettles(about, kInfoFrame, klikolov::testkit::kInfoWindow.width));
}

TEST_P(WindowManagerTest, AMinimisedInformationWindowChosenAgainComesBackInFrontAndActive) {
    const XWindowId about = OpenInfoWindow(klikolov::testkit::kAboutItem, klikolov::testkit::kAboutTitle);
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(player_->WaitUntilShown(klikolov::testkit::kAboutTitle));
    manager_->Minimise(about);
    ASSERT_TRUE(WaitUntil([&] { return manager_->IsMinimised(about); }, kSoon)) << "the window did not minimise";

    ASSERT_TRUE(player_->Choose(Menu::Help, klikolov::testkit::kAboutItem));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return !manager_->IsMinimised(about) && manager_->Active() == about && manager_->Topmost() == about;
        },
        kSoon, 10ms))
        << "minimised " << manager_->IsMinimised(about) << ", active " << manager_->Active().value_or(0)
        << ", topmost " << manager_->Topmost().value_or(0) << ", the window " << about;
    EXPECT_TRUE(FrameSettles(about, kInfoFrame, klikolov::testkit::kInfoWindow.width));
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManagerTest, ::testing::Values("openbox", "xfwm4"));

}  // namespace
