// The rules of a game, played against a window that only records what it is told.
#include "Painted.h"
#include "FakeWindow.h"
#include "Game.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace klikolov {
namespace {

using testkit::At;
using testkit::FakeWindow;
using testkit::PaintedOn;

// Drives a Game by direct calls and reads the outcome from its counts, from the texts, messages
// and timer state the FakeWindow recorded, and from the pixels of the board's picture. Nothing
// runs by itself: a test calls tick() in the timer's place and sets window.clock first when the
// circle's position matters. The fixture calls start() but not newGame(), so a test begins with a
// white board and a stopped timer. Most catches look the circle up in the picture and press its
// centre, which keeps them independent of how the clock is turned into a position.
class GameTest : public ::testing::Test {
protected:
    GameTest() { game.start(); }

    // What the board shows.
    const Canvas& board() const { return game.board().picture()->canvas(); }

    // The centre of the circle on the board, if one is there.
    std::optional<std::pair<int, int>> circleCentre() const { return testkit::CircleCentre(game.board()); }
    bool boardAllWhite() const { return testkit::AllWhite(game.board()); }

    // Must stay above the game, which is built on a reference to it: members are created in this
    // order and destroyed in reverse.
    FakeWindow window;
    Game game{window};
};

TEST_F(GameTest, StartsWithAWhite300By303BoardAndNothingRunning) {
    ASSERT_NE(game.board().picture(), nullptr);
    EXPECT_EQ(game.board().picture()->width(), 300);
    EXPECT_EQ(game.board().picture()->height(), 303);
    EXPECT_TRUE(boardAllWhite());
    EXPECT_FALSE(window.timerOn);
    EXPECT_EQ(game.counts().caught, 0);
    EXPECT_EQ(game.counts().wrongClicks, 0);
    EXPECT_EQ(game.counts().circlesDrawn, 0);
}

TEST_F(GameTest, AfterTheBoardIsFittedTheTicksDrawAndThePressesReadThePictureTheBoardShows) {
    // fitBoardToWindow, which ends every level change, replaces the picture whenever it is called: right
    // after the window's creation, or with a circle shown. The rules must use the new picture.
    for (bool circleShown : {false, true}) {
        SCOPED_TRACE(circleShown ? "with a circle shown" : "right after creation");
        if (circleShown) {
            // Sets the catch of the first round back to 0, so both rounds can expect exactly one
            // catch at the end.
            game.newGame();
            game.tick();
        }
        // Empty in the first round, where no tick has drawn yet; the press on a dropped circle is
        // then skipped.
        const auto before = circleCentre();
        game.fitBoardToWindow();
        EXPECT_TRUE(boardAllWhite());
        if (before) {
            game.press(before->first, before->second);
            EXPECT_EQ(game.counts().caught, 0) << "the dropped picture's circle is gone";
        }
        // In the first round no game was started, and the tick must draw all the same: tick() does
        // not depend on the timer being on.
        game.tick();
        const auto centre = circleCentre();
        ASSERT_TRUE(centre) << "the tick drew on the picture the board shows";
        game.press(centre->first, centre->second);
        EXPECT_EQ(game.counts().caught, 1);
        EXPECT_TRUE(boardAllWhite());
    }
}

TEST_F(GameTest, APressOnTheWhiteBoardAfterStartIsAWrongClick) {
    game.press(150, 150);
    EXPECT_EQ(window.wrongClicksText, "1");
    EXPECT_EQ(window.caughtText, "0");
    EXPECT_EQ(game.counts().wrongClicks, 1);
    EXPECT_TRUE(boardAllWhite());
}

TEST_F(GameTest, ACatchWipesTheBoardSoTheSameSpotAgainIsWrong) {
    game.newGame();
    game.tick();
    const auto centre = circleCentre();
    ASSERT_TRUE(centre);
    game.press(centre->first, centre->second);
    EXPECT_EQ(window.caughtText, "1");
    EXPECT_TRUE(boardAllWhite());
    game.press(centre->first, centre->second);
    EXPECT_EQ(window.caughtText, "1");
    EXPECT_EQ(window.wrongClicksText, "1");
}

TEST_F(GameTest, ThePressesThatAreWrongOnACircle) {
    // The box covers x 134 to 158 and y 75 to 99, so its centre is (146, 87).
    window.clock = At(12, 34, 56, 789);  // box at (134, 75)
    game.newGame();
    game.tick();
    struct Press {
        const char* what;
        int x, y;
    };
    // x = 159 is the first column right of the box. The last two points lie outside the 300 by 303
    // picture and still have to count as wrong clicks.
    for (const Press& p : {Press{"the rim", 146, 75}, Press{"a corner of the box", 134, 75},
                           Press{"just past the box", 159, 87}, Press{"off the board", -1, 80},
                           Press{"far below the picture", 146, 5000}}) {
        const int before = game.counts().wrongClicks;
        game.press(p.x, p.y);
        EXPECT_EQ(game.counts().wrongClicks, before + 1) << p.what;
    }
    EXPECT_EQ(game.counts().caught, 0);
    EXPECT_EQ(board().pixel(146, 87), kRed) << "a wrong click leaves the circle where it is";
}

TEST_F(GameTest, TheTwentiethTickStopsTheGameAndItsCircleStays) {
    game.newGame();
    for (int tick = 1; tick <= 19; ++tick) {
        window.clock = At(10, 0, tick, 0);
        game.tick();
        ASSERT_TRUE(window.timerOn) << "tick " << tick;
    }
    window.clock = At(10, 0, 20, 0);
    game.tick();
    EXPECT_FALSE(window.timerOn);
    EXPECT_EQ(game.counts().circlesDrawn, 20);
    const auto centre = circleCentre();
    ASSERT_TRUE(centre);
    // The board takes presses after the game has stopped, so the last circle can still be caught,
    // but only once. The 19 before it were never pressed, hence a count of 1.
    game.press(centre->first, centre->second);
    EXPECT_EQ(window.caughtText, "1");
    game.press(centre->first, centre->second);
    EXPECT_EQ(window.wrongClicksText, "1");
}

TEST_F(GameTest, EveryTickShowsExactlyOneCircleWhollyOnTheBoard) {
    game.newGame();
    // The step is 890,721 ms, nearly 15 minutes, which gives 98 readings from midnight to 63 ms
    // before the next one.
    for (std::uint32_t clock = 0; clock < At(24, 0, 0, 0); clock += 86'399'999 / 97) {
        window.clock = clock;
        // The loop runs far past the twentieth tick; called directly, tick() goes on drawing after
        // the timer has stopped.
        game.tick();
        const auto painted = PaintedOn(board(), 300, 303);
        ASSERT_TRUE(painted.box) << "clock " << clock;
        // The box encloses everything painted, so a leftover of the previous circle elsewhere
        // would make it larger than one circle.
        ASSERT_EQ(painted.box->width(), kCircleSize) << "clock " << clock;
        ASSERT_EQ(painted.box->height(), kCircleSize) << "clock " << clock;
        ASSERT_LE(painted.box->right, 300 - 1);
        ASSERT_LE(painted.box->bottom, 303 - 1);
        // The box has 25 x 25 = 625 pixels; more than 400 painted means a filled disc, not a thin
        // ring.
        ASSERT_GT(painted.pixels, 400);
    }
}

TEST_F(GameTest, ANewGameWhileRunningZeroesTheCountsButKeepsTheTimersPeriodAndTheCircle) {
    game.newGame();
    game.tick();
    // A wrong click wherever the circle is, since at most a corner of its box can lie at (0, 0).
    // It gives newGame() a count to clear.
    game.press(0, 0);
    game.tick();
    const auto centre = circleCentre();
    ASSERT_TRUE(centre) << "the tick drew no circle";
    // No circle was caught, so the text would read 0 anyway; the planted 7 shows that newGame()
    // really writes it.
    window.caughtText = "7";
    ASSERT_EQ(window.timerStarts, 1);
    game.newGame();
    // Starting a running timer again would begin its period afresh and put off the next tick.
    EXPECT_EQ(window.timerStarts, 1) << "the running timer is not started again";
    EXPECT_TRUE(window.timerOn);
    EXPECT_EQ(window.caughtText, "0");
    EXPECT_EQ(window.wrongClicksText, "0");
    EXPECT_EQ(game.counts().circlesDrawn, 0);
    EXPECT_EQ(game.counts().wrongClicks, 0);
    EXPECT_EQ(circleCentre(), centre) << "the board keeps its circle until the next tick";
}

TEST_F(GameTest, ANewGameAfterAnIdleSpellSwitchesTheTimerOn) {
    game.interrupt();
    ASSERT_FALSE(window.timerOn);
    game.newGame();
    EXPECT_TRUE(window.timerOn);
    // Exactly one start also shows that neither start() nor interrupt() had switched the timer on.
    EXPECT_EQ(window.timerStarts, 1);
}

TEST_F(GameTest, InterruptStopsTheTimerAndShowsTheMessageRunningOrNot) {
    game.newGame();
    game.tick();
    game.press(1, 1);
    game.interrupt();
    EXPECT_FALSE(window.timerOn);
    game.interrupt();  // idle: the message comes again
    ASSERT_EQ(window.messages.size(), 2u);
    for (const auto& message : window.messages) {
        EXPECT_EQ(message.text, "Hra bola uspešne ukončená!\n\rVývojový kolektív");
        // Spells the two bytes out in hex; V is no hex digit, so the escape ends before it.
        EXPECT_NE(message.text.find("!\x0A\x0DV"), std::string::npos) << "line feed first, then carriage return";
        EXPECT_EQ(message.caption, "Koniec Hry");
    }
    EXPECT_EQ(window.wrongClicksText, "1") << "the counts stay on screen";
    EXPECT_EQ(game.counts().circlesDrawn, 1);
}

TEST_F(GameTest, PressesCountWhetherAGameRunsOrNotAndShowPlainDecimals) {
    // i % 300 keeps x on the board, between 0 and 299. No tick has drawn a circle, so all 1234
    // presses are wrong clicks.
    for (int i = 1; i <= 1234; ++i) game.press(i % 300, 5);
    EXPECT_EQ(window.wrongClicksText, "1234");
    game.newGame();
    for (int i = 1; i <= 10; ++i) game.press(7, 7);
    EXPECT_EQ(window.wrongClicksText, "10");
}

// A window whose count row fails to show a count: the game must not count what the player never saw.
class FailingCountRow : public FakeWindow {
public:
    void showCaught(std::string_view) override { throw std::runtime_error("no caught count"); }
    void showWrongClicks(std::string_view) override { throw std::runtime_error("no wrong-click count"); }
};

TEST(GameCountTest, ACountChangesOnlyOnceTheWindowHasShownIt) {
    FailingCountRow window;
    Game game(window);
    game.start();
    window.clock = At(12, 0, 0, 0);
    // Ticks without newGame(), which would show both counts and so run into this window's
    // exceptions.
    game.tick();
    const auto centre = testkit::CircleCentre(game.board());
    ASSERT_TRUE(centre);
    // For this to hold, a catch must show the new count before it stores it and before it wipes
    // the circle; either step done earlier would survive the exception and fail the checks below.
    EXPECT_THROW(game.press(centre->first, centre->second), std::runtime_error);
    EXPECT_THROW(game.press(0, 0), std::runtime_error);
    EXPECT_EQ(game.counts().caught, 0);
    EXPECT_EQ(game.counts().wrongClicks, 0);
    EXPECT_TRUE(testkit::CircleCentre(game.board())) << "a catch that was not shown does not wipe the circle";
}

}  // namespace
}  // namespace klikolov
