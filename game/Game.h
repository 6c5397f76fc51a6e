// The rules of Klikolov!: starting a game, the ticks, the presses on the board, the levels.
#pragma once

#include "Graphics.h"
#include "Image.h"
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
inline constexpr unsigned kInformationIcon = 0x40;  // a message box flag: the information icon

enum class CountLabel { Label1 = 1, Label2, Label3, Label4 };

// The main window as the rules see it. The game never touches a window, a timer or a clock in
// any other way, so every rule runs without a display.
class GameWindow {
public:
    virtual ~GameWindow() = default;

    // The caught count (Label2) and the wrong-click count (Label4). The text is only lent for the
    // call: a window keeps a copy of it.
    virtual void SetLabel2Caption(std::string_view text) = 0;
    virtual void SetLabel4Caption(std::string_view text) = 0;
    // Switching on a timer that already runs keeps its period; off stops further ticks.
    virtual bool Timer1Enabled() const = 0;
    virtual void SetTimer1Enabled(bool enabled) = 0;
    // A modal message box with an OK button; returns when it is answered.
    virtual void ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
    // The UTC time of day in milliseconds.
    virtual std::uint32_t MillisecondsOfDay() = 0;

    // The window's outer size, frame included.
    virtual int OuterWidth() const = 0;
    virtual int OuterHeight() const = 0;
    virtual void SetOuterWidth(int width) = 0;
    virtual void SetOuterHeight(int height) = 0;
    virtual void SetLabelTop(CountLabel label, int top) = 0;
};

struct Counts {
    std::int32_t PocetChytenych = 0;  // circles caught this game
    std::int32_t PocetChybnych = 0;   // wrong clicks this game
    std::int32_t PocetKruhov = 0;     // circles drawn this game
};

// One game's state and its rules, attached to one main window.
class Game {
public:
    explicit Game(GameWindow& window) : window_(window) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void FormCreate();
    void NovhraClick();
    void Timer1Timer();
    // A press of any mouse button at board pixel (X, Y).
    void PlochaMouseDown(int X, int Y);
    void prerusitClick();

    void ZaciatocnikClick() { SetLevel(LevelOf(LevelId::Zaciatocnik)); }
    void PokrocilyClick() { SetLevel(LevelOf(LevelId::Pokrocily)); }
    void ExpertClick() { SetLevel(LevelOf(LevelId::Expert)); }
    void SetLevel(const Level& level);
    // Gives the board a fresh white picture as large as the window's outer size.
    void Zvacsi();

    const Counts& Pocty() const { return counts_; }
    TImage& Plocha() { return plocha_; }
    const TImage& Plocha() const { return plocha_; }
    // The surface every rule draws on and reads the pixel test from. It is always the current
    // picture's: asked of the board at each use and never kept, since Zvacsi replaces the picture.
    TCanvas& Platno() { return plocha_.Canvas(); }

private:
    void Wipe();
    void ResetCounts();
    // A count's decimal text, written into countText_: a press builds no string of its own.
    std::string_view CountText(std::int32_t count);

    GameWindow& window_;
    TImage plocha_{kBoardWidth, kBoardHeight};
    Counts counts_;
    RandomSource random_;
    std::array<char, 11> countText_{};  // "-2147483648", the longest a count can read
};

}  // namespace klikolov
