// Changing the level: the window, the board and its picture change size; the game goes on.
#include "Painted.h"
#include "FakeWindow.h"
#include "Game.h"

#include <gtest/gtest.h>

#include <string>

namespace klikolov {
namespace {

using testkit::AllWhite;
using testkit::At;
using testkit::FakeWindow;

// The fixture holds no state: it only carries the level, and each run builds its own window and
// game.
class LevelTest : public ::testing::TestWithParam<Level> {};

TEST_P(LevelTest, ResizesEverythingAndLeavesTheGameAlone) {
    const LevelLayout& level = layoutOf(GetParam());
    const int S = level.boardSide;
    FakeWindow window;
    Game game(window);
    game.start();
    game.newGame();
    game.tick();
    // On the 300 by 303 starting board this is the corner pixel. A circle's last column is at most
    // 298, so the press is a wrong click wherever the tick drew.
    game.press(299, 302);
    const Counts before = game.counts();

    game.setLevel(GetParam());

    EXPECT_EQ(window.height, level.outerHeight);
    EXPECT_EQ(window.width, level.outerWidth);
    // With a side of 300 the window is 308 by 372 and the count row starts at 304.
    EXPECT_EQ(window.width, S + 8);
    EXPECT_EQ(window.height, S + 72);
    EXPECT_EQ(game.board().width(), S);
    EXPECT_EQ(game.board().height(), S);
    EXPECT_EQ(window.countRowTop, S + 4);
    const Bitmap* picture = game.board().picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), level.outerWidth);
    EXPECT_EQ(picture->height(), level.outerHeight);
    EXPECT_TRUE(AllWhite(*picture));

    EXPECT_TRUE(window.timerOn);
    EXPECT_EQ(game.counts().circlesDrawn, before.circlesDrawn);
    EXPECT_EQ(game.counts().wrongClicks, before.wrongClicks);

    // The level change wiped the circle, so even the centre is white and the press must count as
    // wrong.
    game.press(S / 2, S / 2);
    EXPECT_EQ(game.counts().wrongClicks, before.wrongClicks + 1) << "no circle until the next tick";

    // The next ticks land anywhere in 0 ... S - 26 and nowhere else.
    int farthest = 0;
    // The step is 172,799 ms, which spreads about 500 seeds over the whole day.
    for (std::uint32_t clock = 0; clock < At(24, 0, 0, 0); clock += 86'399'999 / 500) {
        window.clock = clock;
        game.tick();
        const auto circle = testkit::PaintedOn(game.board()).box;
        ASSERT_TRUE(circle) << "clock " << clock;
        // The box's right and bottom edges are exclusive, so one less is the last painted pixel.
        const int right = circle->right - 1;
        const int bottom = circle->bottom - 1;
        ASSERT_GE(right, kCircleSize - 1);
        // The left edge is at most S - 26 and the circle is 25 wide: for 300, 274 + 24 = 298.
        ASSERT_LE(right, S - 2);
        ASSERT_LE(bottom, S - 2);
        farthest = std::max({farthest, right, bottom});
    }
    EXPECT_GT(farthest, S - 12) << "circles reach far across the board";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelTest,
                         ::testing::Values(Level::Beginner, Level::Advanced, Level::Expert),
                         [](const auto& p) { return "Board" + std::to_string(layoutOf(p.param).boardSide); });

TEST(LevelLayout, ChoosingTheLevelInForceStillWipesTheBoard) {
    FakeWindow window;
    Game game(window);
    game.start();
    game.setLevel(Level::Expert);
    game.newGame();
    game.tick();
    // The tick has just drawn a circle, so only this repeated call can leave the board white.
    game.setLevel(Level::Expert);
    EXPECT_TRUE(AllWhite(game.board()));
}

TEST(LevelLayout, TheNamedHandlersPickTheirRowOfTheTable) {
    FakeWindow window;
    Game game(window);
    game.start();
    game.setLevel(Level::Advanced);
    EXPECT_EQ(game.board().width(), 500);
    EXPECT_EQ(window.width, 508);
    // The board also starts 300 wide, so Beginner proves something only after Advanced.
    game.setLevel(Level::Beginner);
    EXPECT_EQ(game.board().width(), 300);
    EXPECT_EQ(window.height, 372);
    game.setLevel(Level::Expert);
    EXPECT_EQ(game.board().height(), 700);
    EXPECT_EQ(window.countRowTop, 704);
}

}  // namespace
}  // namespace klikolov
