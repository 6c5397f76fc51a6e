// A player at the real game on any desktop: finds its main window and board by what the desktop
// and the screen show, presses, types and chooses from its menus, and waits for what it sees.
#pragma once

#include "Desktop.h"
#include "GameFacts.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

class Player {
public:
    explicit Player(Desktop& desktop) : desktop_(desktop) {}

    // Starts the game and waits until its main window shows the white board under its menu bar, for
    // as long as the desktop may take to start a program.
    ::testing::AssertionResult StartGame(const std::filesystem::path& program);
    // The same for a game the desktop has launched already.
    ::testing::AssertionResult FindGame(Milliseconds timeout);

    // Reads the main window's place and where its board begins; true once both are as they were at
    // the last reading. Qt may draw its own decoration on the window's surface until the compositor
    // offers its own, and a compositor may move a window once after it appears.
    bool Settled();
    // The main window as last read.
    const View& Main() const { return main_; }
    // Reads the main window again; false if it is gone.
    bool ReadMain();

    Size Board() const { return board_; }
    void SetBoard(Size board) { board_ = board; }
    // Board coordinates to the screen's.
    Point OnBoard(Point p) const { return {main_.content.x + p.x, main_.content.y + boardTop_ + p.y}; }
    Image CaptureBoard();
    // The part of the board in this rectangle of board coordinates.
    Image CaptureBoard(Rect part);
    Image CaptureCount(int left);
    Image CaptureCount(Count count) { return CaptureCount(count == Count::Caught ? kCaughtCountLeft : kWrongCountLeft); }
    // Presses and releases the button (BTN_LEFT, BTN_RIGHT ...) at a board point.
    void PressOnBoard(Point p, int button = BTN_LEFT) { desktop_.Click(OnBoard(p), button); }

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
    bool Changed(const BoardWatch& watch) { return CaptureBoard(watch.area) != watch.shown; }
    // Waits until the part of the board (board coordinates) is all white.
    bool WaitForWhite(Rect part, Milliseconds timeout);

    // Waits until the window shows itself painted: some text, the same in the same place twice in
    // a row (a window is shown a moment before it has painted, and a desktop may still move it).
    ::testing::AssertionResult WaitUntilShown(const std::string& title);

    // Presses the menu's title on the menu bar and then the item, as a player does.
    ::testing::AssertionResult Choose(Menu menu, int item);
    // Presses the menu's title and waits until the menu has dropped down with its items.
    ::testing::AssertionResult OpenMenu(Menu menu);
    // Makes the window the active one, as the desktop lets a player, and presses the keys there
    // (KEY_LEFTCTRL, KEY_N ...).
    void KeysTo(const std::string& title, const std::vector<int>& chord);
    // Chooses the "Pomoc" item and waits for its window to show itself painted.
    ::testing::AssertionResult OpenInfoWindow(int item);
    // Presses the OK button of an information window and waits for it to go.
    ::testing::AssertionResult CloseInfoWindow(const std::string& title);
    // The middle of the lowest line of ink in the window, in screen coordinates: a message box's
    // OK button.
    std::optional<Point> LowestInk(const std::string& title);

private:
    // Opens the menu: where its items show, and their lines of text, top to bottom.
    ::testing::AssertionResult DropDown(Menu menu, Rect* area, std::vector<std::pair<int, int>>* lines);

    Desktop& desktop_;
    View main_;
    int boardTop_ = 0;
    Size board_ = kStartBoard;
    // The menu bar's titles, left and right, as last seen in ink.
    std::vector<std::pair<int, int>> menuTitles_;
};

// What a window of the game is called, for test messages.
std::string Describe(const View& view);

}  // namespace klikolov::testkit
