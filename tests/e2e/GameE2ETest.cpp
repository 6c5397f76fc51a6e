// What only the bare X server shows of the real game, beside the desktops' shared checks
// (tests/desktop/DesktopTest.cpp, whose xvfb row is this server): a new game resetting the counts and
// a double-click's two presses, no tick while the end-of-game box waits, every mouse button, every
// level's board and count row, the information windows' sizes, and toolkit options doing nothing.
#include "ScreenOnFailure.h"
#include "XDesktop.h"
#include "Player.h"
#include "XSession.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace klikolov::testkit;

// A tick is a second after the one before, or after the new game; this long proves none came.
constexpr auto kLongerThanATick = 1200ms;

// One running game on its own X server, its main window found and its board located.
class KlikolovTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<XDesktop>();
        // The bare server as the program alone leaves it: a press raises nothing over a box.
        desktop_->LeaveFocusToProgram();
        session_ = &desktop_->Session();
        screen_.emplace(*desktop_);
        player_ = std::make_unique<Player>(*desktop_);
        ASSERT_TRUE(player_->StartGame(KLIKOLOV_BINARY)) << desktop_->ProgramOutput();
        window_ = desktop_->WindowId(kMainTitle).value_or(0);
    }

    Image CaptureCount(Count count) { return player_->CaptureCount(count); }
    // The count row across the start board's width, which every level's window has, if its top is
    // at `top` below the board's.
    Image CaptureCountRow(int top) { return player_->CaptureBoard({0, top, kStartBoard.width, kCountArea.height}); }
    void Keys(const std::vector<int>& chord) { desktop_->KeyChord(chord); }

    // A white spot of the board well away from anything drawn on it.
    Point WhiteSpot() {
        const Image board = player_->CaptureBoard();
        for (int y = 10; y < board.Height() - 10; y += 7)
            for (int x = 10; x < board.Width() - 10; x += 7) {
                bool clear = true;
                for (int dy = -8; dy <= 8 && clear; ++dy)
                    for (int dx = -8; dx <= 8 && clear; ++dx) clear = board.Pixel(x + dx, y + dy) == klikolov::testkit::kScreenWhite;
                if (clear) return {x, y};
            }
        ADD_FAILURE() << "the board has no white spot";
        return {};
    }

    std::unique_ptr<XDesktop> desktop_;
    XSession* session_ = nullptr;  // the desktop's X server
    std::optional<ScreenOnFailure> screen_;
    std::unique_ptr<Player> player_;
    XWindowId window_ = 0;
};

TEST_F(KlikolovTest, NewGameResetsTheCountsAndBothPressesOfADoubleClickCount) {
    // Before the first tick of a game the whole board is white.
    const Point white{20, 20};
    const Point elsewhere{150, 150};  // too far from the first press to make a double-click with it
    const Image zero = CaptureCount(Count::WrongClicks);
    player_->PressOnBoard(white);
    ASSERT_TRUE(WaitUntil([&] { return CaptureCount(Count::WrongClicks) != zero; }, kSoon))
        << "a press on the white board before any game is no wrong click";
    const Image one = CaptureCount(Count::WrongClicks);

    Keys({KEY_LEFTCTRL, KEY_N});
    ASSERT_TRUE(WaitUntil([&] { return CaptureCount(Count::WrongClicks) == zero; }, kSoon))
        << "a new game did not set the wrong-click count back to 0";

    // Two presses in quick succession: the second arrives as a double-click and is a press all the same.
    player_->PressOnBoard(elsewhere);
    player_->PressOnBoard(elsewhere);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Image count = CaptureCount(Count::WrongClicks);
            return count != zero && count != one;
        },
        kSoon))
        << "a double-click on white counted fewer than two wrong clicks";
}

TEST_F(KlikolovTest, InterruptingStopsTheCirclesAndAsksForOkBeforeTheBoardTakesPressesAgain) {
    Keys({KEY_LEFTCTRL, KEY_N});
    ASSERT_TRUE(player_->WaitForCircle(kSoon)) << "no circle after Ctrl+N";
    const Image wrongZero = CaptureCount(Count::WrongClicks);

    Keys({KEY_LEFTCTRL, KEY_P});
    ASSERT_TRUE(desktop_->WaitForView(kEndBoxTitle, kSoon)) << "no message box titled \"" << kEndBoxTitle << '"';
    ASSERT_TRUE(player_->WaitUntilShown(kEndBoxTitle)) << "the message box never showed";
    // While the box is open the board takes no press, and no tick moves the circle: a tick would
    // first wipe the circle's box, a press would change the count.
    const Player::BoardWatch board = player_->WatchBoard();
    player_->PressOnBoard(WhiteSpot());
    EXPECT_FALSE(WaitUntil([&] { return player_->Changed(board) || CaptureCount(Count::WrongClicks) != wrongZero; },
                           kLongerThanATick, kQuietPoll))
        << "the board changed while the game was interrupted";

    desktop_->Activate(kEndBoxTitle);
    desktop_->KeyChord({KEY_ENTER});
    EXPECT_TRUE(WaitUntil([&] { return !desktop_->FindView(kEndBoxTitle); }, kSoon)) << "OK did not close the box";
    player_->PressOnBoard(WhiteSpot());
    EXPECT_TRUE(WaitUntil([&] { return CaptureCount(Count::WrongClicks) != wrongZero; }, kSoon))
        << "the board takes no press after the box was answered";
}

// Any mouse button catches a circle.
class CatchWithButton : public KlikolovTest, public ::testing::WithParamInterface<int> {};

TEST_P(CatchWithButton, APressOnTheCircleCatchesIt) {
    const Image caughtZero = CaptureCount(Count::Caught);
    const Image wrongZero = CaptureCount(Count::WrongClicks);
    Keys({KEY_LEFTCTRL, KEY_N});
    const auto circle = player_->WaitForCircle(kSoon);
    ASSERT_TRUE(circle) << "no circle after Ctrl+N";

    player_->PressOnBoard(circle->Centre(), GetParam());
    EXPECT_TRUE(player_->WaitForWhite(*circle, kSoon)) << "the circle stayed on the board";
    EXPECT_TRUE(WaitUntil([&] { return CaptureCount(Count::Caught) != caughtZero; }, kSoon))
        << "the caught count did not change";
    EXPECT_EQ(CaptureCount(Count::WrongClicks), wrongZero);
}

INSTANTIATE_TEST_SUITE_P(MiddleAndRight, CatchWithButton, ::testing::Values(BTN_MIDDLE, BTN_RIGHT),
                         [](const auto& test) { return std::string(test.param == BTN_MIDDLE ? "Middle" : "Right"); });

// Where the count row stands below the board before any level is chosen.
constexpr int kStartCountRowTop = 304;

// The levels, chosen from the menu bar with real presses.
struct LevelCase {
    const char* name;
    int item;
    int side;      // the board is square
    int countTop;  // the count row sits right below the board
};

void PrintTo(const LevelCase& level, std::ostream* out) { *out << level.name; }

class ChooseLevel : public KlikolovTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ChooseLevel, TheBoardBecomesAWhiteSquareWithTheCountRowBelowIt) {
    const LevelCase level = GetParam();
    const Image countRow = CaptureCountRow(kStartCountRowTop);
    ASSERT_TRUE(player_->Choose(Menu::Level, level.item));

    player_->SetBoard({level.side, level.side});
    // A white square of exactly that side: white inside, and neither the column right of it nor
    // the row below it white.
    const auto whiteSquare = [&] {
        return player_->CaptureBoard().All(klikolov::testkit::kScreenWhite) &&
               !player_->CaptureBoard({level.side, 0, 1, level.side}).All(klikolov::testkit::kScreenWhite) &&
               !player_->CaptureBoard({0, level.side, level.side, 1}).All(klikolov::testkit::kScreenWhite);
    };
    EXPECT_TRUE(WaitUntil(whiteSquare, kSoon)) << "the board is no white " << level.side << " x " << level.side
                                               << " square; the window is " << session_->Geometry(window_);
    EXPECT_EQ(session_->Geometry(window_).width, level.side);
    EXPECT_EQ(player_->CaptureBoard({level.side - 1, level.side - 1, 1, 1}).Pixel(0, 0), klikolov::testkit::kScreenWhite);
    // The same row of captions and counts, moved down to its place below the new board.
    EXPECT_TRUE(WaitUntil([&] { return CaptureCountRow(level.countTop) == countRow; }, kSoon))
        << "the count row is not at y=" << level.countTop;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ChooseLevel,
                         ::testing::Values(LevelCase{"Beginner", 0, 300, 304}, LevelCase{"Advanced", 1, 500, 504},
                                           LevelCase{"Expert", 2, 700, 704}),
                         [](const auto& test) { return std::string(test.param.name); });

// The "Pomoc" windows.
struct InfoCase {
    const char* name;
    int item;
    const char* title;
};

void PrintTo(const InfoCase& info, std::ostream* out) { *out << info.title; }

class OpenInfoWindow : public KlikolovTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(OpenInfoWindow, ItOpensFromPomocAndOkHidesIt) {
    // The player finds the window by the title the item should open, so a wrong window or title fails here.
    ASSERT_TRUE(player_->OpenInfoWindow(GetParam().item));
    const Rect geometry = desktop_->FindView(GetParam().title).value_or(View{}).content;
    EXPECT_EQ((Size{geometry.width, geometry.height}), (Size{kInfoWindow.width, kInfoWindow.height}));

    EXPECT_TRUE(player_->CloseInfoWindow(GetParam().title));
    EXPECT_TRUE(desktop_->ProgramRunning());
}

INSTANTIATE_TEST_SUITE_P(HelpMenu, OpenInfoWindow,
                         ::testing::Values(InfoCase{"OHre", kAboutItem, "O hre"}, InfoCase{"Autor", kAuthorItem, "Autor"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The game takes no command-line arguments, and Qt's own options do nothing either: started with
// them, the game opens on the display from its environment and its window keeps its title, place,
// size and look, pixel for pixel the same as without them.
TEST_F(KlikolovTest, ToolkitOptionsOnTheCommandLineChangeNothing) {
    XSession other(session_->ScreenSize());
    other.Launch(KLIKOLOV_BINARY,
                 {"-qwindowtitle", "Hacked", "-reverse", "-qwindowgeometry", "400x200+600+300", "-platform",
                  "offscreen", "-display", ":999", "-style", "Windows", "-widgetcount"},
                 GameEnvironment());
    const auto window = other.WaitForWindow(kMainTitle, kStartUp);
    ASSERT_TRUE(window) << "no window titled " << kMainTitle << " appeared\n" << other.ProgramOutput();
    const Rect plain = session_->Geometry(window_);
    EXPECT_EQ(other.Geometry(*window), plain);
    const Rect whole{0, 0, plain.width, plain.height};
    const Image expected = session_->Capture(window_, whole);
    // Until it has painted itself, the window shows what was under it: look now and then.
    EXPECT_TRUE(WaitUntil([&] { return other.Capture(*window, whole) == expected; }, kStartUp, 20ms))
        << "the window looks different: " << other.Capture(*window, whole) << " instead of " << expected;
}

}  // namespace
