// Many event sequences played against the rules, random and hand-made, with the board's edge cases pinned down.
#include "EventSequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::fuzz {
namespace {

using testkit::At;

// Plays byte strings as window events and relies on EventSequence to abort on a broken rule, then
// looks at tallies, counts and the shown circle itself. Random bytes and the stored seed inputs go
// for breadth, and each set has to reach the situations worth checking. The hand-made sequences
// need a circle at a known place, so they search for a clock reading that leads there, set it and
// tick straight away. An EventSequence keeps its window and game between Play calls, which lets a
// test look at the state between two events.
constexpr int kMiddle = kCircleSize / 2;

// The first clock reading at which a tick on a board of that size draws the circle's box with
// its top-left corner where `wanted` says.
std::optional<std::uint32_t> ClockPlacingCircle(int width, int height, const std::function<bool(int, int)>& wanted) {
    // Tries the readings of one day in turn and replays the draw of a tick for each. A 700-pixel
    // board has 675 x 675 = 455,625 places for 86,400,000 readings, but nothing guarantees a given
    // place, so callers assert that a reading came back.
    for (std::uint32_t clock = 0; clock < At(24, 0, 0, 0); ++clock) {
        RandomSource random;
        random.reseed(clock);
        // x has to be drawn before y, as the tick does. Its own statement fixes that order; two
        // draws in one argument list could run either way round. On a 300-pixel side the bound is
        // 275, so x runs from 0 to 274.
        const int x = random.next(width - kCircleSize);
        if (wanted(x, random.next(height - kCircleSize))) return clock;
    }
    return std::nullopt;
}

// Guards against a run that passes because it never got anywhere. These are EXPECTs, so one run
// names every situation that was missed.
void ExpectEveryPlaceVisited(const Tally& tally) {
    EXPECT_GT(tally.ticks, 0);
    EXPECT_GT(tally.ticksWhileStopped, 0);
    EXPECT_GT(tally.catches, 0);
    EXPECT_GT(tally.wrongOnCircle, 0);
    EXPECT_GT(tally.pressesOffBoard, 0);
    EXPECT_GT(tally.gamesFinished, 0);
    EXPECT_GT(tally.interrupts, 0);
    EXPECT_GT(tally.levelChangesOverCircle, 0);
    EXPECT_GT(tally.fitBoardOverCircle, 0);
}

TEST(EventSequences, RandomEventsNeverBreakARule) {
    // The fixed seed makes a failure repeat with the same library.
    std::mt19937 random(20240611);
    // The distribution is over int because the standard does not allow it over 8-bit types; the
    // draws are narrowed when stored.
    std::uniform_int_distribution<int> byte(0, 255);
    Tally total;
    for (int sequence = 0; sequence < 200; ++sequence) {
        std::vector<std::uint8_t> bytes(600);  // about 200 events
        for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
        EventSequence play;
        play.Play(bytes);  // a broken rule aborts with the event that broke it
        total += play.tally();
    }
    // 600 bytes have to yield more than 150 events on average, that is, fewer than 4 bytes an
    // event. A change of the byte format that makes events much longer shows up here.
    EXPECT_GT(total.events, 200 * 150);
    ExpectEveryPlaceVisited(total);
}

TEST(EventSequences, TheSeedInputsNeverBreakARuleAndPlayWholeGames) {
    Tally total;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KLIKOLOV_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // An iterator does not convert to a byte, so the braces choose the range constructor; the
        // empty pair is the end-of-stream iterator.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EventSequence play;
        play.Play(bytes);
        total += play.tally();
        ++files;
    }
    // An empty directory would otherwise play nothing, and only the tallies below would complain.
    ASSERT_GE(files, 5) << "the seed inputs are in " << KLIKOLOV_FUZZ_CORPUS;
    EXPECT_GT(total.ticksAtSameClock, 0) << "one seed sets the clock back to tick at the same reading again";
    EXPECT_GE(total.catches, kCirclesPerGame) << "one seed catches every circle of a game";
    ExpectEveryPlaceVisited(total);
}

// The sizes are written out because the clock search uses them before the level is chosen. They
// must equal the real board's, or the tick draws the circle somewhere else.
struct Board {
    const char* name;
    std::optional<Level> level;  // none: the board as the window starts
    int width, height;
};

// googletest finds this by argument-dependent lookup and prints the board's name in failures
// instead of its raw bytes.
void PrintTo(const Board& board, std::ostream* out) { *out << board.name; }

class BoardEdges : public ::testing::TestWithParam<Board> {
protected:
    // Starts a game on the board and draws the circle with its box's top-left corner at (x, y).
    void StartWithCircleAt(int x, int y) {
        const Board& board = GetParam();
        const auto clock =
            ClockPlacingCircle(board.width, board.height, [&](int cx, int cy) { return cx == x && cy == y; });
        ASSERT_TRUE(clock) << "no clock reading puts the circle at " << x << ", " << y;
        // The level comes before the tick: a level change wipes a shown circle, and the draw
        // depends on the board's size.
        if (board.level) events.ChooseLevel(*board.level);
        events.NewGame().Clock(*clock).Tick();
        // Emptying the builder keeps these events from being played again if the test adds more to
        // it.
        play.Play(std::exchange(events, {}).Bytes());
        ASSERT_EQ(play.Circle(), (Rect{x, y, x + kCircleSize, y + kCircleSize}));
    }

    // Both are new for each test, since googletest builds a fixture object per test.
    Events events;
    EventSequence play;
};

struct Beside {
    const char* where;
    int x, y;
};

TEST_P(BoardEdges, ACircleInTheLastCornerLeavesTheLastColumnAndRowWhiteAndPressesThereOrPastAreWrong) {
    const int width = GetParam().width;
    const int height = GetParam().height;
    // On a 300-pixel side this is 274: the box covers columns 274 to 298 and leaves column 299
    // white.
    const int left = width - 1 - kCircleSize;  // the furthest a circle goes: one pixel short of the edge
    const int top = height - 1 - kCircleSize;
    StartWithCircleAt(left, top);
    const int cx = left + kMiddle;
    const int cy = top + kMiddle;
    for (const Beside& press : {Beside{"the last column beside the circle", width - 1, cy},
                                Beside{"the last row below the circle", cx, height - 1},
                                Beside{"the board's last pixel", width - 1, height - 1},
                                Beside{"just right of the board", width, cy},
                                Beside{"just below the board", cx, height}}) {
        // Taken anew for each press, so that a failure points at the one press that was not
        // counted.
        const long wrong = play.tally().wrongClicks;
        play.Play(Events().Press(press.x, press.y).Bytes());
        EXPECT_EQ(play.tally().wrongClicks, wrong + 1) << press.where;
    }
    ASSERT_TRUE(play.Circle()) << "wrong clicks leave the circle";
    play.Play(Events().Press(cx, cy).Bytes());
    EXPECT_EQ(play.game().counts().caught, 1);
    // The five presses of the loop and nothing else; the catch adds no wrong click.
    EXPECT_EQ(play.window().wrongClicksText, "5");
}

TEST_P(BoardEdges, ACircleInTheFirstCornerTouchesTheEdgeAndPressesJustPastItAreWrong) {
    StartWithCircleAt(0, 0);
    // Only red counts as a catch. Inside the box (0, 0) is a white corner and (0, 12) lies on the
    // black rim.
    for (const Beside& press : {Beside{"just left of the board", -1, kMiddle},
                                Beside{"just above the board", kMiddle, -1},
                                Beside{"the board's first pixel, a corner of the circle's box", 0, 0},
                                Beside{"the rim on the first column", 0, kMiddle}}) {
        const long wrong = play.tally().wrongClicks;
        play.Play(Events().Press(press.x, press.y).Bytes());
        EXPECT_EQ(play.tally().wrongClicks, wrong + 1) << press.where;
    }
    // Moving -1 outwards from column 0 gives x = 1, the first red pixel in the circle's middle
    // row.
    play.Play(Events().PressAtEdge(Side::Left, -1, kMiddle).Bytes());  // one column in: red
    EXPECT_EQ(play.game().counts().caught, 1);
}

// Both tests run on each of the four boards. The names become part of the test names, so they must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryBoard, BoardEdges,
                         ::testing::Values(Board{"AtStart", std::nullopt, kBoardWidth, kBoardHeight},
                                           Board{"Beginner", Level::Beginner, 300, 300},
                                           Board{"Advanced", Level::Advanced, 500, 500},
                                           Board{"Expert", Level::Expert, 700, 700}),
                         [](const auto& board) { return std::string(board.param.name); });

TEST(Presses, TheSecondPressOnTheSameCircleIsAWrongClick) {
    EventSequence play;
    // PressOnCircle aims at the last circle drawn, shown or not, so the second press hits the same
    // pixel, which the catch has wiped white.
    play.Play(Events()
                  .NewGame()
                  .Clock(At(12, 34, 56, 789))
                  .Tick()
                  .PressOnCircle(kMiddle, kMiddle)
                  .PressOnCircle(kMiddle, kMiddle)
                  .Bytes());
    EXPECT_EQ(play.window().caughtText, "1");
    EXPECT_EQ(play.window().wrongClicksText, "1");
    EXPECT_FALSE(play.Circle());
}

TEST(Levels, ALevelChangeWipesTheShownCircleCountsNothingAndTheNextCircleFitsTheNewBoard) {
    const LevelLayout& expert = layoutOf(Level::Expert);
    const int small = layoutOf(Level::Beginner).boardSide;
    // Asks for a box wholly beyond the beginner board, with x and y at least 300, so that its old
    // place cannot exist after the change.
    const auto clock = ClockPlacingCircle(expert.boardSide, expert.boardSide,
                                          [&](int x, int y) { return x >= small && y >= small; });
    ASSERT_TRUE(clock);
    EventSequence play;
    play.Play(Events().ChooseLevel(Level::Expert).NewGame().Clock(*clock).Tick().Bytes());
    ASSERT_TRUE(play.Circle());
    ASSERT_GE(play.Circle()->left, small) << "the circle lies where the small board does not reach";

    // The press goes to the old box's corner plus 12, at least (312, 312), which is off the
    // 300-pixel board.
    play.Play(Events().ChooseLevel(Level::Beginner).PressOnCircle(kMiddle, kMiddle).Bytes());
    EXPECT_FALSE(play.Circle());
    EXPECT_EQ(play.game().counts().circlesDrawn, 1);
    EXPECT_EQ(play.game().counts().caught, 0);
    EXPECT_EQ(play.game().counts().wrongClicks, 1) << "the old circle's place is off the small board";
    EXPECT_TRUE(play.window().timerOn) << "the game goes on";

    play.Play(Events().Tick().Bytes());
    ASSERT_TRUE(play.Circle());
    // The right and bottom bounds are exclusive, so 299 at most means the last column and row stay
    // white.
    EXPECT_LE(play.Circle()->right, small - 1);
    EXPECT_LE(play.Circle()->bottom, small - 1);
    EXPECT_EQ(play.game().counts().circlesDrawn, 2);
}

}  // namespace
}  // namespace klikolov::fuzz
