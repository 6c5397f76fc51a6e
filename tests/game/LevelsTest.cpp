// Changing the level: the window, the board and its picture change size; the game goes on.
#include "Board.h"
#include "FakeWindow.h"
#include "Game.h"

#include <gtest/gtest.h>

#include <string>

namespace klikolov {
namespace {

using testing::AllWhite;
using testing::At;
using testing::FakeWindow;

class LevelTest : public ::testing::TestWithParam<LevelId> {};

TEST_P(LevelTest, ResizesEverythingAndLeavesTheGameAlone) {
    const Level& level = LevelOf(GetParam());
    const int S = level.boardSide;
    FakeWindow window;
    Game game(window);
    game.FormCreate();
    game.NovhraClick();
    game.Timer1Timer();
    game.PlochaMouseDown(299, 302);
    const Counts before = game.Pocty();

    game.SetLevel(level);

    EXPECT_EQ(window.height, level.outerHeight);
    EXPECT_EQ(window.width, level.outerWidth);
    EXPECT_EQ(window.width, S + 8);
    EXPECT_EQ(window.height, S + 72);
    EXPECT_EQ(game.Plocha().Width(), S);
    EXPECT_EQ(game.Plocha().Height(), S);
    EXPECT_EQ(window.labelTops, (std::array<int, 4>{S + 4, S + 4, S + 4, S + 4}));
    const TBitmap* picture = game.Plocha().Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), level.outerWidth);
    EXPECT_EQ(picture->Height(), level.outerHeight);
    EXPECT_TRUE(AllWhite(*picture));

    EXPECT_TRUE(window.timerOn);
    EXPECT_EQ(game.Pocty().PocetKruhov, before.PocetKruhov);
    EXPECT_EQ(game.Pocty().PocetChybnych, before.PocetChybnych);

    game.PlochaMouseDown(S / 2, S / 2);
    EXPECT_EQ(game.Pocty().PocetChybnych, before.PocetChybnych + 1) << "no circle until the next tick";

    // The next ticks land anywhere in 0 ... S - 26 and nowhere else.
    int farthest = 0;
    for (std::uint32_t clock = 0; clock < At(24, 0, 0, 0); clock += 86'399'999 / 500) {
        window.clock = clock;
        game.Timer1Timer();
        const auto circle = testing::PaintedOn(game.Plocha()).box;
        ASSERT_TRUE(circle) << "clock " << clock;
        const int right = circle->Right - 1;
        const int bottom = circle->Bottom - 1;
        ASSERT_GE(right, kCircleSize - 1);
        ASSERT_LE(right, S - 2);
        ASSERT_LE(bottom, S - 2);
        farthest = std::max({farthest, right, bottom});
    }
    EXPECT_GT(farthest, S - 12) << "circles reach far across the board";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelTest,
                         ::testing::Values(LevelId::Zaciatocnik, LevelId::Pokrocily, LevelId::Expert),
                         [](const auto& p) { return "Board" + std::to_string(LevelOf(p.param).boardSide); });

TEST(Level, ChoosingTheLevelInForceStillWipesTheBoard) {
    FakeWindow window;
    Game game(window);
    game.FormCreate();
    game.ExpertClick();
    game.NovhraClick();
    game.Timer1Timer();
    game.ExpertClick();
    EXPECT_TRUE(AllWhite(game.Plocha()));
}

TEST(Level, TheNamedHandlersPickTheirRowOfTheTable) {
    FakeWindow window;
    Game game(window);
    game.FormCreate();
    game.PokrocilyClick();
    EXPECT_EQ(game.Plocha().Width(), 500);
    EXPECT_EQ(window.width, 508);
    game.ZaciatocnikClick();
    EXPECT_EQ(game.Plocha().Width(), 300);
    EXPECT_EQ(window.height, 372);
    game.ExpertClick();
    EXPECT_EQ(game.Plocha().Height(), 700);
    EXPECT_EQ(window.labelTops[3], 704);
}

}  // namespace
}  // namespace klikolov
