// A player at the real game: its windows and pixels found on the X server, its menus opened with real presses.
#include "XPlayer.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace klikolov::testkit {

namespace {

using namespace std::chrono_literals;
using klikolov::testkit::WaitUntil;

constexpr int kMenuFrame = 3;   // a drop-down's frame, left out when its lines are looked for
constexpr int kTitleGap = 6;    // the least gap between two titles on the menu bar
// A circle stays on the board for a second unless caught: reading the whole board this often misses none.
constexpr auto kBoardPoll = 10ms;

}  // namespace


::testing::AssertionResult XPlayer::FindTheGame(Milliseconds timeout) {
    // The members are filled in order, each resting on those before it: main_ for every capture,
    // origin_ for the height of the menu bar, and then menuTitles_, which is read from that bar.
    // The board's place, the menus and Painted() depend on them, so this has to succeed before the
    // rest is used.
    const auto window = session_.WaitForWindow(kMainTitle, timeout);
    if (!window) return ::testing::AssertionFailure() << "no window titled " << kMainTitle << " appeared";
    main_ = *window;
    // Until the window has painted itself there is no white area under its menu bar.
    std::optional<Point> board;
    if (!WaitUntil([&] { return (board = session_.FindWhiteAreaBelowTop(main_)).has_value(); }, timeout))
        return ::testing::AssertionFailure() << "the main window shows no white board";
    origin_ = *board;
    const Rect g = session_.Geometry(main_);
    // The bottom right pixel is read once the white board shows, and is the colour Painted() later
    // expects in the corners of the game's other windows.
    windowColour_ = session_.PixelAt(main_, {g.width - 1, g.height - 1});
    // OpenMenu() compares later readings with this one for exact equality and takes its click
    // positions from it.
    menuTitles_ = MenuTitles();
    if (menuTitles_.size() != kMenuCount)
        return ::testing::AssertionFailure() << "the menu bar shows " << menuTitles_.size() << " titles";
    return ::testing::AssertionSuccess();
}

// Two shifts: origin_ takes the board point into the main window, and the session takes that to
// the screen. With origin_ {0, 22}, board point {5, 7} is {5, 29} in the window.
Point XPlayer::ToRoot(Point onBoard) { return session_.ToRoot(main_, {origin_.x + onBoard.x, origin_.y + onBoard.y}); }

Image XPlayer::CaptureBoard() { return CaptureBoard(Rect{0, 0, board_.width, board_.height}); }

Image XPlayer::CaptureBoard(Rect part) {
    const Point at = ToRoot({part.x, part.y});
    return session_.Capture(Rect{at.x, at.y, part.width, part.height});
}

Image XPlayer::CaptureCount(Count count) {
    const Point at = ToRoot({count == Count::Caught ? kCaughtCountLeft : kWrongCountLeft, CountRowTop()});
    return session_.Capture(Rect{at.x, at.y, kCountArea.width, kCountArea.height});
}

void XPlayer::Press(Point onBoard, int button) { session_.Click(ToRoot(onBoard), button); }

std::optional<Rect> XPlayer::WaitForCircle(Milliseconds timeout) {
    std::optional<Rect> red;
    // Each reading replaces the last in red, so when the time runs out without a circle the result
    // is empty.
    WaitUntil([&] { return (red = RedBounds(CaptureBoard())).has_value(); }, timeout, kBoardPoll);
    return red;
}

XPlayer::BoardWatch XPlayer::WatchBoard() {
    const Image board = CaptureBoard();
    Rect area{0, 0, board_.width, board_.height};
    if (const auto red = RedBounds(board)) {
        // The red and the black rim around it.
        const int left = std::max(0, red->x - 1), top = std::max(0, red->y - 1);
        // One pixel is added on each side and cut off at the board's edges, so the crop below
        // stays inside the capture. Red at x 50, 20 wide, gives left 49 and width 71 - 49 = 22; at
        // x 0 and 10 wide, left stays 0 and the width is 11.
        area = {left, top, std::min(board_.width, red->x + red->width + 1) - left,
                std::min(board_.height, red->y + red->height + 1) - top};
    }
    // Cropped from the capture the circle was found in: a second capture could already show a
    // later state.
    return {area, board.Crop(area)};
}

bool XPlayer::Changed(const BoardWatch& watch) { return CaptureBoard(watch.area) != watch.shown; }

bool XPlayer::WaitForWhite(Rect part, Milliseconds timeout) {
    return WaitUntil([&] { return CaptureBoard(part).All(klikolov::testkit::kScreenWhite); }, timeout);
}

void XPlayer::KeysTo(XWindowId window, const std::vector<XKeySym>& chord) {
    // ADD_FAILURE marks the test as failed but does not stop it, so the chord is sent in either
    // case.
    if (const auto focused = TakeFocus(window); !focused) ADD_FAILURE() << focused.message();
    session_.KeyChord(chord);
}

bool XPlayer::KeepsFocus(XWindowId window) {
    // The focus is checked on both sides of the ping: by the time the ping is answered, a
    // hand-over the game had pending may have taken it away.
    return session_.HasFocus(window) && session_.Ping(window, kSoon) && session_.HasFocus(window);
}

::testing::AssertionResult XPlayer::WaitForFocus(XWindowId window) {
    if (WaitUntil([&] { return KeepsFocus(window); }, kSoon)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "window " << window << " did not keep the keyboard focus";
}

::testing::AssertionResult XPlayer::TakeFocus(XWindowId window) {
    // Runs at every poll, but asks for the focus only while the window lacks it.
    const auto give = [&] {
        if (!session_.HasFocus(window)) session_.Focus(window);
        return KeepsFocus(window);
    };
    if (WaitUntil(give, kSoon)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "window " << window << " did not keep the keyboard focus";
}

std::vector<std::pair<int, int>> XPlayer::MenuTitles() {
    // The strip is origin_.y high, so origin_ must be known before this is called.
    const Image bar = session_.Capture(main_, Rect{0, 0, session_.Geometry(main_).width, origin_.y});
    return InkRuns(bar, true, kTitleGap);
}

std::optional<WindowInfo> XPlayer::OpenMenu(Menu menu) {
    // A window that has just changed size paints its menu bar again a moment later (under xfwm4,
    // a level chosen: the bar's new part still unpainted and a title missing from it), and a press
    // before that can land on another title.
    if (!WaitUntil([&] { return MenuTitles() == menuTitles_; }, kSoon)) return std::nullopt;
    // The menu's enum value is the index here; FindTheGame() has checked that there are kMenuCount
    // titles.
    const auto& title = menuTitles_[static_cast<std::size_t>(menu)];
    // Listed before the click, since a popup already in the list would not count as new.
    const auto before = session_.TopLevelWindows();
    session_.Click(main_, Point{(title.first + title.second) / 2, origin_.y / 2});
    auto popup = session_.WaitForNewPopup(before, kSoon);
    if (!popup) return std::nullopt;
    // A popup at {50, 60} of 100 by 80 gives {53, 63} and 94 by 74.
    const Rect inside{popup->geometry.x + kMenuFrame, popup->geometry.y + kMenuFrame,
                      popup->geometry.width - 2 * kMenuFrame, popup->geometry.height - 2 * kMenuFrame};
    // Its lines of text appear once it has painted itself.
    if (!WaitUntil(
            [&] {
                return InkRuns(session_.Capture(inside), false, 3).size() == static_cast<std::size_t>(ItemCount(menu));
            },
            kSoon))
        return std::nullopt;
    // The menu is still open here: Choose() closes it by pressing an item, Escape() by the key.
    return popup;
}

::testing::AssertionResult XPlayer::Choose(Menu menu, int item) {
    const auto popup = OpenMenu(menu);
    if (!popup) return ::testing::AssertionFailure() << "the menu did not drop down with its items";
    // The lines found below are counted from the top of this rectangle, not of the popup, so the
    // click has to add inside.y.
    const Rect inside{popup->geometry.x + kMenuFrame, popup->geometry.y + kMenuFrame,
                      popup->geometry.width - 2 * kMenuFrame, popup->geometry.height - 2 * kMenuFrame};
    const auto lines = InkRuns(session_.Capture(inside), false, 3);
    if (lines.size() != static_cast<std::size_t>(ItemCount(menu)))
        return ::testing::AssertionFailure() << "the menu shows " << lines.size() << " items";
    // Items count from 0 at the top, and item must be below ItemCount(menu).
    const auto& line = lines[static_cast<std::size_t>(item)];
    // A line over rows 20 to 31 with inside.y 63 is pressed at 63 + 25 = 88.
    session_.Click(Point{inside.x + inside.width / 2, inside.y + (line.first + line.second) / 2});
    if (!WaitUntil([&] { return !session_.IsMapped(popup->id); }, kSoon))
        return ::testing::AssertionFailure() << "the menu stayed open";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult XPlayer::Escape(const WindowInfo& menu) {
    // Sent without TakeFocus(), unlike KeysTo(), so the focus is not moved while the menu is open.
    session_.KeyChord({XK_Escape});
    if (!WaitUntil([&] { return !session_.IsMapped(menu.id); }, kSoon))
        return ::testing::AssertionFailure() << "Escape did not close the menu";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult XPlayer::OpenInfoWindow(int item, XWindowId* window) {
    const char* title = item == kAboutItem ? kAboutTitle : kAuthorTitle;
    if (auto chosen = Choose(Menu::Help, item); !chosen) return chosen;
    const auto shown = session_.WaitForWindow(title, kSoon);
    if (!shown) return ::testing::AssertionFailure() << "no window titled \"" << title << '"';
    if (!WaitUntil([&] { return Painted(*shown); }, kSoon))
        return ::testing::AssertionFailure() << "the \"" << title << "\" window never showed";
    *window = *shown;
    // The caller's window id is written only on success; after a failure it holds what it held
    // before.
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult XPlayer::CloseInfoWindow(XWindowId window) {
    session_.Click(window, kInfoOkButton);
    if (!WaitUntil([&] { return !session_.IsMapped(window); }, kSoon))
        return ::testing::AssertionFailure() << "OK did not close the window";
    return ::testing::AssertionSuccess();
}

bool XPlayer::Painted(XWindowId window) {
    const auto info = session_.Info(window);
    // A window that is gone or not mapped counts as not painted, so callers can poll this while it
    // comes up.
    if (!info || !info->mapped) return false;
    const Rect g = info->geometry;
    const Image image = session_.Capture(window, {0, 0, g.width, g.height});
    for (Point corner : {Point{0, 0}, Point{g.width - 1, 0}, Point{0, g.height - 1}, Point{g.width - 1, g.height - 1}})
        if (image.Pixel(corner) != windowColour_) return false;
    return !InkRuns(image, true, 0).empty();
}

std::optional<Point> XPlayer::LowestInk(XWindowId window) {
    const auto info = session_.Info(window);
    if (!info) return std::nullopt;
    const Image image = session_.Capture(window, {0, 0, info->geometry.width, info->geometry.height});
    const auto rows = InkRuns(image, false, 2);
    if (rows.empty()) return std::nullopt;
    // Runs come top to bottom, so the last is the lowest.
    const auto [top, bottom] = rows.back();
    const Image line = image.Crop(Rect{0, top, image.Width(), bottom - top + 1});
    // With the whole width as the gap, the line's separate letters join into one run: ink at 40 to
    // 50 and 55 to 60 becomes 40 to 60, with its middle at 50.
    const auto columns = InkRuns(line, true, image.Width());
    if (columns.empty()) return std::nullopt;
    // The crop starts at x 0, so its columns are window columns too; top and bottom come from the
    // uncropped image.
    return session_.ToRoot(window, Point{(columns.front().first + columns.front().second) / 2, (top + bottom) / 2});
}

}  // namespace klikolov::testkit
