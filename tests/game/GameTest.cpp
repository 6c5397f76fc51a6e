// The rules of a game, played against a window that only records what it is told.
#include "Board.h"
#include "FakeWindow.h"
#include "Game.h"

#include <gtest/gtest.h>

#include <optional>

namespace klikolov {
namespace {

using testing::At;
using testing::FakeWindow;
using testing::PaintedOn;

class GameTest : public ::testing::Test {
protected:
    GameTest() { game.FormCreate(); }

    // What the board shows.
    const TCanvas& board() const { return game.Plocha().Picture()->Canvas(); }

    // The centre of the circle on the board, if one is there.
    std::optional<std::pair<int, int>> circleCentre() const { return testing::CircleCentre(game.Plocha()); }
    bool boardAllWhite() const { return testing::AllWhite(game.Plocha()); }

    FakeWindow window;
    Game game{window};
};

TEST_F(GameTest, StartsWithAWhite300By303BoardAndNothingRunning) {
    ASSERT_NE(game.Plocha().Picture(), nullptr);
    EXPECT_EQ(game.Plocha().Picture()->Width(), 300);
    EXPECT_EQ(game.Plocha().Picture()->Height(), 303);
    EXPECT_TRUE(boardAllWhite());
    EXPECT_FALSE(window.timerOn);
    EXPECT_EQ(game.Pocty().PocetChytenych, 0);
    EXPECT_EQ(game.Pocty().PocetChybnych, 0);
    EXPECT_EQ(game.Pocty().PocetKruhov, 0);
}

TEST_F(GameTest, AfterZvacsiTheTicksDrawAndThePressesReadThePictureTheBoardShows) {
    // Zvacsi is a public slot of the window and replaces the picture whenever it is called: right
    // after the window's creation, or with a circle shown. The rules must use the new picture.
    for (bool circleShown : {false, true}) {
        SCOPED_TRACE(circleShown ? "with a circle shown" : "right after creation");
        if (circleShown) {
            game.NovhraClick();
            game.Timer1Timer();
        }
        const auto before = circleCentre();
        game.Zvacsi();
        EXPECT_TRUE(boardAllWhite());
        if (before) {
            game.PlochaMouseDown(before->first, before->second);
            EXPECT_EQ(game.Pocty().PocetChytenych, 0) << "the dropped picture's circle is gone";
        }
        game.Timer1Timer();
        const auto centre = circleCentre();
        ASSERT_TRUE(centre) << "the tick drew on the picture the board shows";
        game.PlochaMouseDown(centre->first, centre->second);
        EXPECT_EQ(game.Pocty().PocetChytenych, 1);
        EXPECT_TRUE(boardAllWhite());
    }
}

TEST_F(GameTest, APressOnTheWhiteBoardAfterStartIsAWrongClick) {
    game.PlochaMouseDown(150, 150);
    EXPECT_EQ(window.label4, "1");
    EXPECT_EQ(window.label2, "0");
    EXPECT_EQ(game.Pocty().PocetChybnych, 1);
    EXPECT_TRUE(boardAllWhite());
}

TEST_F(GameTest, ACatchWipesTheBoardSoTheSameSpotAgainIsWrong) {
    game.NovhraClick();
    game.Timer1Timer();
    const auto centre = circleCentre();
    ASSERT_TRUE(centre);
    game.PlochaMouseDown(centre->first, centre->second);
    EXPECT_EQ(window.label2, "1");
    EXPECT_TRUE(boardAllWhite());
    game.PlochaMouseDown(centre->first, centre->second);
    EXPECT_EQ(window.label2, "1");
    EXPECT_EQ(window.label4, "1");
}

TEST_F(GameTest, ThePressesThatAreWrongOnACircle) {
    window.clock = At(12, 34, 56, 789);  // box at (134, 75)
    game.NovhraClick();
    game.Timer1Timer();
    struct Press {
        const char* what;
        int x, y;
    };
    for (const Press& p : {Press{"the rim", 146, 75}, Press{"a corner of the box", 134, 75},
                           Press{"just past the box", 159, 87}, Press{"off the board", -1, 80},
                           Press{"far below the picture", 146, 5000}}) {
        const int before = game.Pocty().PocetChybnych;
        game.PlochaMouseDown(p.x, p.y);
        EXPECT_EQ(game.Pocty().PocetChybnych, before + 1) << p.what;
    }
    EXPECT_EQ(game.Pocty().PocetChytenych, 0);
    EXPECT_EQ(board().Pixels(146, 87), clRed) << "a wrong click leaves the circle where it is";
}

TEST_F(GameTest, TheTwentiethTickStopsTheGameAndItsCircleStays) {
    game.NovhraClick();
    for (int tick = 1; tick <= 19; ++tick) {
        window.clock = At(10, 0, tick, 0);
        game.Timer1Timer();
        ASSERT_TRUE(window.timerOn) << "tick " << tick;
    }
    window.clock = At(10, 0, 20, 0);
    game.Timer1Timer();
    EXPECT_FALSE(window.timerOn);
    EXPECT_EQ(game.Pocty().PocetKruhov, 20);
    const auto centre = circleCentre();
    ASSERT_TRUE(centre);
    game.PlochaMouseDown(centre->first, centre->second);
    EXPECT_EQ(window.label2, "1");
    game.PlochaMouseDown(centre->first, centre->second);
    EXPECT_EQ(window.label4, "1");
}

TEST_F(GameTest, EveryTickShowsExactlyOneCircleWhollyOnTheBoard) {
    game.NovhraClick();
    for (std::uint32_t clock = 0; clock < At(24, 0, 0, 0); clock += 86'399'999 / 97) {
        window.clock = clock;
        game.Timer1Timer();
        const auto painted = PaintedOn(board(), 300, 303);
        ASSERT_TRUE(painted.box) << "clock " << clock;
        ASSERT_EQ(painted.box->Width(), kCircleSize) << "clock " << clock;
        ASSERT_EQ(painted.box->Height(), kCircleSize) << "clock " << clock;
        ASSERT_LE(painted.box->Right, 300 - 1);
        ASSERT_LE(painted.box->Bottom, 303 - 1);
        ASSERT_GT(painted.pixels, 400);
    }
}

TEST_F(GameTest, ANewGameWhileRunningZeroesTheCountsButKeepsTheTimersPeriodAndTheCircle) {
    game.NovhraClick();
    game.Timer1Timer();
    game.PlochaMouseDown(0, 0);
    game.Timer1Timer();
    const auto centre = circleCentre();
    window.label2 = "7";
    ASSERT_EQ(window.timerStarts, 1);
    game.NovhraClick();
    EXPECT_EQ(window.timerStarts, 1) << "the running timer is not started again";
    EXPECT_TRUE(window.timerOn);
    EXPECT_EQ(window.label2, "0");
    EXPECT_EQ(window.label4, "0");
    EXPECT_EQ(game.Pocty().PocetKruhov, 0);
    EXPECT_EQ(game.Pocty().PocetChybnych, 0);
    EXPECT_EQ(circleCentre(), centre) << "the board keeps its circle until the next tick";
}

TEST_F(GameTest, ANewGameAfterAnIdleSpellSwitchesTheTimerOn) {
    game.prerusitClick();
    ASSERT_FALSE(window.timerOn);
    game.NovhraClick();
    EXPECT_TRUE(window.timerOn);
    EXPECT_EQ(window.timerStarts, 1);
}

TEST_F(GameTest, InterruptStopsTheTimerAndShowsTheMessageRunningOrNot) {
    game.NovhraClick();
    game.Timer1Timer();
    game.PlochaMouseDown(1, 1);
    game.prerusitClick();
    EXPECT_FALSE(window.timerOn);
    game.prerusitClick();  // idle: the message comes again
    ASSERT_EQ(window.messages.size(), 2u);
    for (const auto& message : window.messages) {
        EXPECT_EQ(message.text, "Hra bola uspešne ukončená!\n\rVývojový kolektív");
        EXPECT_NE(message.text.find("!\x0A\x0DV"), std::string::npos) << "line feed first, then carriage return";
        EXPECT_EQ(message.caption, "Koniec Hry");
        EXPECT_EQ(message.flags, 0x40u);
    }
    EXPECT_EQ(window.label4, "1") << "the counts stay on screen";
    EXPECT_EQ(game.Pocty().PocetKruhov, 1);
}

TEST_F(GameTest, PressesCountWhetherAGameRunsOrNotAndShowPlainDecimals) {
    for (int i = 1; i <= 1234; ++i) game.PlochaMouseDown(i % 300, 5);
    EXPECT_EQ(window.label4, "1234");
    game.NovhraClick();
    for (int i = 1; i <= 10; ++i) game.PlochaMouseDown(7, 7);
    EXPECT_EQ(window.label4, "10");
}

}  // namespace
}  // namespace klikolov
