// The rules of Klikolov!: starting a game, the ticks, the presses on the board, the levels.
#pragma once

#include "Board.h"
#include "Graphics.h"
#include "Levels.h"
#include "Random.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace klikolov {

inline constexpr int kCircleSize = 25;       // the box a circle is drawn in
inline constexpr int kCirclesPerGame = 20;   // the tick that draws this many stops the game
inline constexpr int kTickMilliseconds = 1000;
inline constexpr int kBoardWidth = 300;      // the board before any level is chosen
inline constexpr int kBoardHeight = 303;

// The end-of-game message. Its two lines are joined by a line feed followed by a carriage return;
// the window shows them as two lines.
inline constexpr std::string_view kEndText = "Hra bola uspešne ukončená!\n\rVývojový kolektív";
inline constexpr std::string_view kEndCaption = "Koniec Hry";

// The main window as the rules see it. The game never touches a window, a timer or a clock in
// any other way, so every rule runs without a display.
class GameWindow {
public:
    virtual ~GameWindow() = default;

    // The caught count and the wrong-click count as the count row shows them. The text is only
    // lent for the call: a window keeps a copy of it.
    virtual void showCaught(std::string_view text) = 0;
    virtual void showWrongClicks(std::string_view text) = 0;
    // The tick timer. Switching it on while it runs keeps its period; off stops further ticks.
    virtual void setTicking(bool ticking) = 0;
    // A modal information box with an OK button; returns when it is answered.
    virtual void showMessage(std::string_view text, std::string_view caption) = 0;
    // The UTC time of day in milliseconds, read from the window's clock.
    virtual std::uint32_t millisecondsOfDay() = 0;

    // The window's outer size, frame included.
    virtual int outerWidth() const = 0;
    virtual int outerHeight() const = 0;
    virtual void setOuterWidth(int width) = 0;
    virtual void setOuterHeight(int height) = 0;
    // Puts the row of captions and counts at this distance from the top of the client area.
    virtual void placeCountRow(int top) = 0;
};

struct Counts {
    std::int32_t caught = 0;        // circles caught this game
    std::int32_t wrongClicks = 0;   // presses beside the circle this game
    std::int32_t circlesDrawn = 0;  // circles drawn this game
};

// One game's state and its rules, attached to one main window.
class Game {
public:
    explicit Game(GameWindow& window) : window_(window) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Once, as the window opens.
    void start();
    // "Nová hra": zeroes the counts and starts the ticks.
    void newGame();
    // One beat of the timer: the board is wiped and the circle jumps to a new random place.
    void tick();
    // A press of any mouse button at board pixel (x, y): a catch on the circle's red, else a
    // wrong click.
    void press(int x, int y);
    // "Prerušiť": stops the ticks and says the game is over.
    void interrupt();

    void setLevel(Level level);
    // Gives the board a fresh white picture as large as the window's outer size.
    void fitBoardToWindow();

    const Counts& counts() const { return counts_; }
    Board& board() { return board_; }
    const Board& board() const { return board_; }
    // The surface every rule draws on and reads the pixel test from. It is always the current
    // picture's: asked of the board at each use and never kept, since fitBoardToWindow replaces
    // the picture.
    Canvas& canvas() { return board_.canvas(); }

private:
    void wipe();
    void resetCounts();
    // A count's decimal text, written into countText_: a press builds no string of its own.
    std::string_view countText(std::int32_t count);

    GameWindow& window_;
    Board board_{kBoardWidth, kBoardHeight};
    Counts counts_;
    RandomSource random_;
    std::array<char, 11> countText_{};  // "-2147483648", the longest a count can read
};

}  // namespace klikolov
