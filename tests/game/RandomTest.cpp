// Where the circle lands: the clock-seeded generator, and X drawn before Y.
#include "FakeWindow.h"
#include "Game.h"
#include "Random.h"

#include <gtest/gtest.h>

namespace klikolov {
namespace {

using testkit::At;

struct Placement {
    std::uint32_t clock;
    int width, height;
    int x, y;
};

TEST(RandomSource, ThePlacesFollowFromTheClockAlone) {
    for (const Placement& p : {Placement{At(0, 0, 0, 0), 300, 303, 0, 8},
                               Placement{At(12, 34, 56, 789), 300, 303, 134, 75},
                               Placement{At(7, 5, 3, 1), 500, 500, 295, 153},
                               Placement{At(23, 59, 59, 999), 700, 700, 488, 671}}) {
        RandomSource random;
        random.reseed(p.clock);
        const int x = random.next(p.width - kCircleSize);
        const int y = random.next(p.height - kCircleSize);
        EXPECT_EQ(x, p.x) << "clock " << p.clock;
        EXPECT_EQ(y, p.y) << "clock " << p.clock;
    }
}

TEST(RandomSource, StaysInRange) {
    RandomSource random;
    random.reseed(At(23, 59, 59, 999));
    for (int i = 0; i < 10000; ++i) {
        const int n = 1 + i % 700;
        const int value = random.next(n);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, n);
    }
}

TEST(RandomSource, ATickDrawsXFirstThenY) {
    // At 12:34:56.789 on the first board the box's top-left is (134, 75); drawn the other way
    // round it would not be.
    testkit::FakeWindow window;
    window.clock = At(12, 34, 56, 789);
    Game game(window);
    game.start();
    game.tick();
    const Canvas& canvas = game.canvas();
    EXPECT_EQ(canvas.pixel(134 + 12, 75), kBlack);       // top of the rim
    EXPECT_EQ(canvas.pixel(134 + 12, 75 + 12), kRed);    // centre
    EXPECT_EQ(canvas.pixel(134 + 12, 74), kWhite);
    EXPECT_EQ(canvas.pixel(134 + 12, 75 + 25), kWhite);
}

}  // namespace
}  // namespace klikolov
