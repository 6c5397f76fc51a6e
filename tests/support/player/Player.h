// A player at the real game on any desktop: finds its main window and board by what the desktop
// and the screen show, presses, types and chooses from its menus, and waits for what it sees.
#pragma once

#include "Desktop.h"
#include "GameFacts.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    Image CaptureCount(int left);
    void PressOnBoard(Point p) { desktop_.Click(OnBoard(p)); }

    // Presses the menu's title on the menu bar and then the item, as a player does.
    ::testing::AssertionResult Choose(Menu menu, int item);

private:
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
