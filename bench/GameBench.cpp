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
    std::vector<TColor> pixels(static_cast<std::size_t>(kOuterWidth) * kOuterHeight, clWhite);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            std::fill_n(pixels.data() + static_cast<std::size_t>(y) * kOuterWidth, kSide, clWhite);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainFill);

// The wipe of a tick: the board shows one circle, which the wipe removes.
void BM_WipeWithCircle(benchmark::State& state) {
    TBitmap picture(kOuterWidth, kOuterHeight);
    TCanvas& canvas = picture.Canvas();
    for (auto _ : state) {
        state.PauseTiming();
        canvas.Brush.Color = clRed;
        canvas.Ellipse(333, 444, 358, 469);
        state.ResumeTiming();
        canvas.Brush.Color = clWhite;
        canvas.FillRect({0, 0, kSide, kSide});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WipeWithCircle);

// The worst wipe there is: every pixel of the board differs from white.
void BM_WipeAllChanged(benchmark::State& state) {
    TBitmap picture(kOuterWidth, kOuterHeight);
    TCanvas& canvas = picture.Canvas();
    TColor color = clWhite;
    for (auto _ : state) {
        color = color == clWhite ? clRed : clWhite;
        canvas.Brush.Color = color;
        canvas.FillRect({0, 0, kSide, kSide});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WipeAllChanged);

void BM_Circle(benchmark::State& state) {
    TBitmap picture(kOuterWidth, kOuterHeight);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush.Color = clRed;
    int x = 0;
    for (auto _ : state) {
        x = (x + 37) % (kSide - 25);
        canvas.Ellipse(x, 600 - x / 2, x + 25, 625 - x / 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Circle);

// A whole tick of the rules on the expert board: wipe, place, draw, count.
void BM_Tick(benchmark::State& state) {
    testing::FakeWindow window;
    Game game(window);
    game.FormCreate();
    game.ExpertClick();
    for (auto _ : state) {
        window.clock += 1000;
        game.NovhraClick();
        game.Timer1Timer();
    }
}
BENCHMARK(BM_Tick);

void BM_Press(benchmark::State& state) {
    testing::FakeWindow window;
    Game game(window);
    game.FormCreate();
    game.ExpertClick();
    int x = 0;
    for (auto _ : state) {
        x = (x + 13) % kSide;
        game.PlochaMouseDown(x, kSide - 1 - x);  // all wrong clicks: the pixel test and the count
    }
}
BENCHMARK(BM_Press);

}  // namespace

BENCHMARK_MAIN();
