// Writes the seed inputs of the event fuzzer into a directory: fuzz_corpus DIRECTORY.
#include "EventSequence.h"
#include "FakeWindow.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace klikolov;
using fuzz::Events;
using fuzz::Side;
using testkit::At;

namespace {

// Builds eight scripted games as byte strings and writes each to its own file. Every builder
// chains calls on an Events object, which appends the event's bytes and returns itself, so the
// order of the calls is the order of play. Clock comes before Tick wherever the reading matters,
// because a tick places its circle by the clock. PressOnCircle aims at the box of the last circle
// drawn, even one already gone, so the same call can be a catch or a wrong click.
constexpr int kMiddle = kCircleSize / 2;

Events FullGameAllCaught() {
    Events e;
    e.NewGame();
    for (int second = 1; second <= kCirclesPerGame; ++second)
        e.Clock(At(10, 0, second, 0)).Tick().PressOnCircle(kMiddle, kMiddle);
    // The twentieth circle is already caught, so this press finds white where it stood and is a
    // wrong click.
    return e.Tick().PressOnCircle(kMiddle, kMiddle);  // the stopped game draws nothing more
}

Events FullGameWithMisses() {
    Events e;
    e.NewGame();
    for (int second = 1; second <= kCirclesPerGame; ++second) {
        // The clock runs backwards here, from 23:59:58.999 down. The corner and the top rim of the
        // box both miss.
        e.Clock(At(23, 59, 59 - second, 999)).Tick().PressOnCircle(0, 0).PressOnCircle(kMiddle, 0);
        // On even seconds the first press catches and the second hits the wiped board; on odd ones
        // the circle stays for the next tick to replace.
        if (second % 2 == 0) e.PressOnCircle(kMiddle, kMiddle).PressOnCircle(kMiddle, kMiddle);
    }
    return e.NewGame().Tick().PressOnCircle(kMiddle, kMiddle);
}

Events LevelsMidGame() {
    Events e;
    e.NewGame().Clock(At(8, 15, 0, 0)).Tick().ChooseLevel(Level::Expert).Tick().PressOnCircle(kMiddle, kMiddle);
    // The press after the change aims at the circle's place on the old 700-wide board, which is
    // now white or off the 500-wide one.
    e.Tick().ChooseLevel(Level::Advanced).PressOnCircle(kMiddle, kMiddle).Clock(At(8, 15, 1, 0)).Tick();
    e.ChooseLevel(Level::Beginner).Tick().PressOnCircle(kMiddle, kMiddle).ChooseLevel(Level::Beginner).Tick();
    return e.ChooseLevel(Level::Expert).Tick().Tick().PressOnCircle(kMiddle, kMiddle);
}

// The game's fitBoardToWindow on its own, before any game, over a shown circle and after a level change.
Events FitBoardMidGame() {
    Events e;
    e.FitBoard().NewGame().Clock(At(9, 30, 0, 0)).Tick().FitBoard().PressOnCircle(kMiddle, kMiddle).Tick();
    e.PressOnCircle(kMiddle, kMiddle).Tick().ChooseLevel(Level::Advanced).FitBoard().Tick();
    return e.PressOnCircle(kMiddle, kMiddle).Interrupt().FitBoard().Tick();
}

Events Edges() {
    Events e;
    e.NewGame().Tick();
    // The level is chosen at the end of a round, so the presses meet the start board, then
    // Beginner, Advanced and Expert; the last choice gets only a tick.
    for (auto level : {Level::Beginner, Level::Advanced, Level::Expert, Level::Beginner}) {
        for (Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom})
            for (int out : {-1, 0, 1, 6})
                for (int along : {-1, 0, 150, 299, 300}) e.PressAtEdge(side, out, along);
        // -8 and 307 are the outermost columns a press can reach on a 300-wide board; on the wider
        // ones 307 is inside.
        e.Press(-fuzz::kPressMargin, -fuzz::kPressMargin).Press(300 + 7, 300 + 7).ChooseLevel(level).Tick();
    }
    return e;
}

Events InterruptAndRestart() {
    Events e;
    e.NewGame();
    for (int i = 0; i < 5; ++i) e.Tick();
    e.Interrupt().Tick().Tick().PressOnCircle(kMiddle, kMiddle).NewGame().Tick().Tick().NewGame().Tick();
    return e.Interrupt().Interrupt().NewGame();
}

Events ClockExtremes() {
    Events e;
    // The second Clock(0) makes two ticks read the same time. 0xFFFFFFFF, taken modulo a day, is
    // 61,367,295 ms, or 17:02:47.295.
    e.NewGame().Clock(0).Tick().Clock(0).Tick().Clock(86'399'999).Tick(89).Tick().Clock(0xFFFFFFFF).Tick();
    return e.Clock(86'400'000).Tick().PressOnCircle(kMiddle, kMiddle);
}

Events PressesBeforeAnyGame() {
    Events e;
    // With no circle drawn yet, PressOnCircle counts from the origin.
    e.Press(150, 150).PressOnCircle(kMiddle, kMiddle).PressAtEdge(Side::Bottom, 1, 10).Interrupt();
    return e.ChooseLevel(Level::Advanced).Press(499, 499).Tick().Press(-1, 250);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_corpus DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    const std::vector<std::pair<const char*, Events>> seeds{
        {"full-game-all-caught", FullGameAllCaught()},
        {"full-game-with-misses", FullGameWithMisses()},
        {"levels-mid-game", LevelsMidGame()},
        {"fit-board-mid-game", FitBoardMidGame()},
        {"edges", Edges()},
        {"interrupt-and-restart", InterruptAndRestart()},
        {"clock-extremes", ClockExtremes()},
        {"presses-before-any-game", PressesBeforeAnyGame()},
    };
    for (const auto& [name, events] : seeds) {
        // Binary mode keeps a byte of 10 from being turned into a line ending on platforms that
        // translate them.
        std::ofstream out(directory / name, std::ios::binary);
        const auto& bytes = events.Bytes();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
