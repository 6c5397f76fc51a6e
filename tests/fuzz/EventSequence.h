// Plays a string of bytes as window events against one game and checks the rules after every event.
#pragma once

#include "FakeWindow.h"
#include "Game.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace klikolov::fuzz {

// A press reaches this far past every side of the board: the windowing system delivers presses
// outside it while another button is held.
inline constexpr int kPressMargin = 8;
// A press near the last circle reaches this far past its box on every side.
inline constexpr int kCircleMargin = 2;

enum class Side : std::uint8_t { Left, Right, Top, Bottom };

// Writes events as the bytes the player reads; for seed inputs and for tests.
class Events {
public:
    Events& NewGame();
    // The timer's period passes, and a little more when the tick is late (0 ... 89 ms); the tick
    // itself reads the clock as it was.
    Events& Tick(int lateMilliseconds = 0);
    // A press at board pixel (x, y), for -kPressMargin <= x < width + kPressMargin, y likewise.
    Events& Press(int x, int y);
    // A press at (dx, dy) from the top-left corner of the box the last circle was drawn in
    // (the origin before any), for -kCircleMargin <= dx, dy < kCircleSize + kCircleMargin.
    Events& PressOnCircle(int dx, int dy);
    // A press on the side's outermost line of the board moved `out` pixels outwards (-1 ... 6:
    // -1 is one line inside, 1 just outside), at `along` on that line (-1 ... its length).
    Events& PressAtEdge(Side side, int out, int along);
    Events& Interrupt();
    Events& ChooseLevel(Level level);
    // The game's fitBoardToWindow on its own (a level change ends with it): the board gets a fresh
    // picture, whatever else is going on.
    Events& FitBoard();
    // Sets the clock; the player takes the reading modulo one day.
    Events& Clock(std::uint32_t millisecondsOfDay);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    void Put(std::uint8_t byte) { bytes_.push_back(byte); }
    void Put16(int value);

    std::vector<std::uint8_t> bytes_;
};

// What a play went through, so that a test can tell it reached the places worth checking.
struct Tally {
    long events = 0;
    long ticks = 0;
    long ticksWhileStopped = 0;    // ticks the stopped timer did not deliver
    long ticksAtSameClock = 0;     // ticks that saw the clock reading of the tick before
    long catches = 0;
    long wrongClicks = 0;
    long wrongOnCircle = 0;        // wrong clicks inside a shown circle's box (its rim or corners)
    long pressesOffBoard = 0;
    long gamesFinished = 0;        // twentieth ticks
    long interrupts = 0;
    long levelChanges = 0;
    long levelChangesOverCircle = 0;
    long fitBoardOverCircle = 0;   // fresh pictures while a circle is shown

    Tally& operator+=(const Tally& other);
};

// One window and its game, created as the program creates them, played event by event.
// Every broken rule prints what went wrong and at which event, then aborts.
class EventSequence {
public:
    EventSequence();
    EventSequence(const EventSequence&) = delete;
    EventSequence& operator=(const EventSequence&) = delete;

    // Reads the bytes as events and plays them one after another; a cut-short event reads zeros.
    void Play(std::span<const std::uint8_t> bytes);

    const Game& game() const { return game_; }
    const klikolov::testkit::FakeWindow& window() const { return window_; }
    // The box of the circle the board shows, if it shows one.
    const std::optional<Rect>& Circle() const { return circle_; }
    const Tally& tally() const { return tally_; }

private:
    enum class Kind { NewGame, Interrupt, ChooseLevel, FitBoard, Quiet, Tick, Press };  // Quiet: nothing reaches the game
    struct Before {
        Counts counts;
        bool timerOn;
        std::size_t messages;
    };
    // The event being played, kept in pieces and put into words only when a rule breaks.
    struct Played {
        const char* what = "the window's creation";
        std::string_view name = {};
        int arguments = 0;
        long long a = 0, b = 0;
        std::string Describe() const;
    };

    void NewGame();
    bool Tick();  // false when the stopped timer delivers nothing
    void Press(int x, int y);
    void Interrupt();
    void ChangeLevel(Level id);
    void FitBoard();
    void CheckAlways(const Before& before, Kind kind);
    void CheckOneCircleOnBoard();
    void CheckBoardWhite(const char* why);
    void CheckCircleUntouched(const char* why);
    void Check(bool ok, const char* rule) const;
    int BoardWidth() const { return game_.board().width(); }
    int BoardHeight() const { return game_.board().height(); }

    klikolov::testkit::FakeWindow window_;
    Game game_{window_};
    long pressesThisGame_ = 0;
    std::optional<Rect> circle_;    // shown now
    Rect lastCircle_{};             // the last one drawn, shown or not
    struct TickSeen {
        std::uint32_t clock;
        int width, height;
        Rect circle;
    };
    std::optional<TickSeen> lastTick_;
    Tally tally_;
    long eventIndex_ = -1;
    std::size_t eventOffset_ = 0;  // where the event starts in the input
    Played event_;
};

// Plays the bytes on a freshly created window and game.
void PlayEventSequence(std::span<const std::uint8_t> bytes);

}  // namespace klikolov::fuzz
