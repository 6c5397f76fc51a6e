// The game's facts the whole-program tests expect: titles, sizes, places, the period, the menus, and
// what its board and circle look like on the screen. Declared here once, independent of the game's
// own constants, so that a change of the game's shows as a failing test.
#pragma once

#include "Geometry.h"
#include "Ink.h"
#include "ScreenImage.h"
#include "WaitUntil.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

// A deadline for what the game does at once, generous for a busy machine and a sanitizer build.
inline constexpr Milliseconds kSoon{5000};
// How long a program may take to show its first window: the game on a desktop; the game under a
// sanitizer or a tracer; a Windows program under Wine, which sets up its services in a prefix at
// the first start there.
inline constexpr Milliseconds kStartUp{15000};
inline constexpr Milliseconds kSlowStartUp{30000};
inline constexpr Milliseconds kWineStartUp{60000};
// How often a wait that must see nothing happen looks: whatever changes on the screen stays changed.
inline constexpr Milliseconds kQuietPoll{25};

inline constexpr const char* kMainTitle = "Klikolov!";
inline constexpr const char* kAboutTitle = "O hre";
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

// Where a window manager that keeps the game's places puts the main window's frame.
inline constexpr Point kMainFrame{191, 0};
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

// A pure red pixel of the board near the middle of the red, if there is red.
std::optional<Point> RedPoint(const Image& board);
// The smallest rectangle holding all the red, if there is red.
std::optional<Rect> RedBounds(const Image& board);
// What is wrong with the circle on the board, or "" if it is a disc of pure red in a one-pixel
// outline of pure black, 25 pixels across, on white.
std::string CircleFault(const Image& board);

}  // namespace klikolov::testkit
