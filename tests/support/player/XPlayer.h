// A player at the real game on its own bare X server, window by window: finds its windows, reads its board
// and counts, presses and chooses. The Wine, installer and monkey tests, and the bare server's and the
// window managers' extras, play with it; the desktops' shared checks play with Player.
#pragma once

#include "GameFacts.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {


class XPlayer {
public:
    explicit XPlayer(XSession& session) : session_(session) {}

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

}  // namespace klikolov::testkit
