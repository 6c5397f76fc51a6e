// What one tick and one press cost on the largest board, beside a plain fill of the same pixels.
#include "FakeWindow.h"
#include "Game.h"
#include "Graphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace klikolov;

constexpr int kSide = 700;           // the expert board
constexpr int kOuterWidth = 708;     // and the picture the level gives it
constexpr int kOuterHeight = 772;

// The floor: filling 700 x 700 pixels of a 708-wide picture with white, row by row.
void BM_PlainFill(benchmark::State& state) {
    std::vector<Color> pixels(static_cast<std::size_t>(kOuterWidth) * kOuterHeight, kWhite);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            std::fill_n(pixels.data() + static_cast<std::size_t>(y) * kOuterWidth, kSide, kWhite);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainFill);

// The wipe of a tick: the board shows one circle, which the wipe removes.
void BM_WipeWithCircle(benchmark::State& state) {
    Bitmap picture(kOuterWidth, kOuterHeight);
    Canvas& canvas = picture.canvas();
    for (auto _ : state) {
        state.PauseTiming();
        canvas.brush.color = kRed;
        canvas.drawEllipse(333, 444, 358, 469);
        state.ResumeTiming();
        canvas.brush.color = kWhite;
        canvas.fillRect({0, 0, kSide, kSide});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WipeWithCircle);

// The worst wipe there is: every pixel of the board differs from white.
void BM_WipeAllChanged(benchmark::State& state) {
    Bitmap picture(kOuterWidth, kOuterHeight);
    Canvas& canvas = picture.canvas();
    Color color = kWhite;
    for (auto _ : state) {
        color = color == kWhite ? kRed : kWhite;
        canvas.brush.color = color;
        canvas.fillRect({0, 0, kSide, kSide});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WipeAllChanged);

void BM_Circle(benchmark::State& state) {
    Bitmap picture(kOuterWidth, kOuterHeight);
    Canvas& canvas = picture.canvas();
    canvas.brush.color = kRed;
    int x = 0;
    for (auto _ : state) {
        x = (x + 37) % (kSide - 25);
        canvas.drawEllipse(x, 600 - x / 2, x + 25, 625 - x / 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Circle);

// A whole tick of the rules on the expert board: wipe, place, draw, count.
void BM_Tick(benchmark::State& state) {
    testkit::FakeWindow window;
    Game game(window);
    game.start();
    game.setLevel(Level::Expert);
    for (auto _ : state) {
        window.clock += 1000;
        game.newGame();
        game.tick();
    }
}
BENCHMARK(BM_Tick);

// The rules' share of a press, with no window behind them: not how soon a press reaches the screen,
// which klikolov_figures measures through the X server (its press figure).
void BM_PressRulesOnly(benchmark::State& state) {
    testkit::FakeWindow window;
    Game game(window);
    game.start();
    game.setLevel(Level::Expert);
    int x = 0;
    for (auto _ : state) {
        x = (x + 13) % kSide;
        game.press(x, kSide - 1 - x);  // all wrong clicks: the pixel test and the count
    }
}
BENCHMARK(BM_PressRulesOnly);

}  // namespace

BENCHMARK_MAIN();
