// A player at the real game on its own X server: finds its windows, reads its board and counts, presses and chooses.
#pragma once

#include "XSession.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::play {

using xsession::Image;
using xsession::Milliseconds;
using xsession::Point;
using xsession::Rect;
using xsession::Rgb;
using xsession::Size;
using xsession::WindowInfo;
using xsession::XSession;

// A deadline for what the game does at once, generous for a busy machine and a sanitizer build.
inline constexpr Milliseconds kSoon{5000};
// How often a wait that must see nothing happen looks: whatever changes on the screen stays changed.
inline constexpr Milliseconds kQuietPoll{25};

inline constexpr const char* kMainTitle = "Klikolov!";
inline constexpr const char* kOHreTitle = "O hre";
inline constexpr const char* kAuthorTitle = "Autor";
inline constexpr const char* kEndBoxTitle = "Koniec Hry";

// The board before any level is chosen; a level makes it a square of its side.
inline constexpr Size kStartBoard{300, 303};
// The board's side on each level, in the order of the "Úroveň" menu's items.
inline constexpr std::array<int, 3> kLevelSides{300, 500, 700};
// A game: a circle a second, twenty circles, each in a box this many pixels square.
inline constexpr Milliseconds kTick{1000};
inline constexpr int kCirclesPerGame = 20;
inline constexpr int kCircleSide = 25;
// The count row sits 4 pixels below the board's side; the counts stand at these lefts.
inline constexpr int kCountRowGap = 4;
inline constexpr int kCaughtCountLeft = 97;
inline constexpr int kWrongCountLeft = 288;
// What is looked at of a count: the window ends 12 pixels right of the wrong-click count on the
// smallest board, so that much of each count, two digits.
inline constexpr Size kCountArea{12, 14};

// The information windows: fixed in place and size, with their OK button along the bottom.
inline constexpr Rect kInfoWindow{275, 100, 142, 123};
inline constexpr Point kInfoOkButton{75, 110};

// The menu bar's menus, left to right, and their items (the separator of "Hra" is no item).
enum class Menu { Game, Level, Help };  // "Hra", "Úroveň", "Pomoc"
inline constexpr int kMenuCount = 3;
constexpr int ItemCount(Menu menu) { return menu == Menu::Help ? 2 : 3; }
inline constexpr int kNewGameItem = 0;
inline constexpr int kInterruptItem = 1;
inline constexpr int kExitItem = 2;
inline constexpr int kAboutItem = 0;
inline constexpr int kAuthorItem = 1;

// Items a player may choose straight from the main window's menu bar while another window of the
// game is active; the main window's shortcuts must work after each.
struct MenuChoice {
    const char* what;
    Menu menu;
    int item;
};
inline constexpr MenuChoice kChoicesFromAnotherWindow[] = {{"Úroveň, Expert", Menu::Level, 2},
                                                          {"Hra, Nová hra", Menu::Game, kNewGameItem}};

enum class Count { Caught, WrongClicks };

// The environment the game is started with on a test's X server: Qt on X, and no session bus whatever
// the desktop running the tests has, so that every run plays the same program. `extra` adds or
// replaces variables.
std::vector<std::pair<std::string, std::string>> GameEnvironment(
    const std::vector<std::pair<std::string, std::string>>& extra = {});

// The StartupWMClass of the desktop entry at `entry`: docks match the game's X window to the entry
// by it ("" if the entry has none).
std::string EntryWindowClass(const std::string& entry);

using xsession::InkRuns;
using xsession::IsInk;
// A pure red pixel of the board near the middle of the red, if there is red.
std::optional<Point> RedPoint(const Image& board);
// The smallest rectangle holding all the red, if there is red.
std::optional<Rect> RedBounds(const Image& board);
// What is wrong with the circle on the board, or "" if it is a disc of pure red in a one-pixel
// outline of pure black, 25 pixels across, on white.
std::string CircleFault(const Image& board);

class Player {
public:
    explicit Player(XSession& session) : session_(session) {}

    // Waits for the main window to show its white board; remembers where the board starts.
    ::testing::AssertionResult FindTheGame(Milliseconds timeout);

    XWindowId Main() const { return main_; }
    // Where the board's top-left corner is in the main window: under the menu bar.
    Point BoardOrigin() const { return origin_; }
    Size Board() const { return board_; }
    void SetBoard(Size board) { board_ = board; }
    int CountRowTop() const { return board_.width + kCountRowGap; }

    // Client-area (board) coordinates to the screen's.
    Point ToRoot(Point onBoard);
    Image CaptureBoard();
    // The part of the board in this rectangle of board coordinates.
    Image CaptureBoard(Rect part);
    Image CaptureCount(Count count);
    // Presses and releases the button at a board point.
    void Press(Point onBoard, int button = 1);

    // Waits for a circle on the board; its red, in board coordinates. The whole board is read, as a
    // circle may come anywhere, but not more often than the circle could be missed.
    std::optional<Rect> WaitForCircle(Milliseconds timeout);
    // What of the board changes first when anything does, and what it shows now: a tick or a catch
    // wipes the circle on the board, so with a circle there only its box is read; on a white board a
    // circle may come anywhere.
    struct BoardWatch {
        Rect area;
        Image shown;
    };
    BoardWatch WatchBoard();
    bool Changed(const BoardWatch& watch);
    // Waits until the part of the board (board coordinates) is all white.
    bool WaitForWhite(Rect part, Milliseconds timeout);

    // Gives the main window the keyboard and sends the chord, e.g. {XK_Control_L, XK_n}.
    void Keys(const std::vector<XKeySym>& chord) { KeysTo(main_, chord); }
    // Gives the window the keyboard, waits until it keeps it (TakeFocus), and sends the chord.
    void KeysTo(XWindowId window, const std::vector<XKeySym>& chord);
    // Waits until the window has the keyboard focus and keeps it after the game has read all that
    // came before: the game hands the focus on by itself when its windows change (a box opens or
    // closes, a press lands on a window the box blocks), and a key sent before that goes to the
    // window it leaves. For a desktop whose window manager gives the focus.
    ::testing::AssertionResult WaitForFocus(XWindowId window);
    // The same where nobody else gives it: gives it to the window, again if the game moves it away.
    ::testing::AssertionResult TakeFocus(XWindowId window);

    // Presses the menu's title on the menu bar and waits for it to drop down and show its items.
    std::optional<WindowInfo> OpenMenu(Menu menu);
    // Opens the menu with real presses and presses the item.
    ::testing::AssertionResult Choose(Menu menu, int item);
    // Closes the open menu with Escape.
    ::testing::AssertionResult Escape(const WindowInfo& menu);
    // Chooses the "Pomoc" item and waits for its window to show itself painted.
    ::testing::AssertionResult OpenInfoWindow(int item, XWindowId* window);
    // Presses the OK button of an information window and waits for it to go.
    ::testing::AssertionResult CloseInfoWindow(XWindowId window);

    // Whether the window has painted itself: its corners show the game's window colour and it
    // shows some text (a window is mapped a moment before it is painted).
    bool Painted(XWindowId window);
    // The middle of the lowest line of ink in the window: the OK button of a message box.
    std::optional<Point> LowestInk(XWindowId window);

private:
    // The runs of ink along the menu bar, left to right.
    std::vector<std::pair<int, int>> MenuTitles();
    // Whether the window has the focus, and still has it once the game has answered a ping.
    bool KeepsFocus(XWindowId window);

    XSession& session_;
    XWindowId main_ = 0;
    Point origin_;  // the board's top-left corner in the main window
    Size board_ = kStartBoard;
    Rgb windowColour_ = 0;
    // Where the menu bar's titles stand, left and right, as the game first shows them: a bar
    // showing just these is painted and has no title lit.
    std::vector<std::pair<int, int>> menuTitles_;
};

}  // namespace klikolov::play
