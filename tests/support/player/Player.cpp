// A player at the real game on any desktop.
#include "Player.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

namespace klikolov::testkit {

namespace {

using namespace std::chrono_literals;

// A menu's items stand this far apart at most, and its text this far below the menu bar at most.
constexpr Size kMenuArea{160, 120};
// A circle stays on the board for a second unless caught: reading the whole board this often misses none.
constexpr auto kBoardPoll = 10ms;

}  // namespace

::testing::AssertionResult Player::StartGame(const std::filesystem::path& program) {
    desktop_.Launch(program);
    return FindGame(desktop_.StartUpTimeout());
}

::testing::AssertionResult Player::FindGame(Milliseconds timeout) {
    const auto view = desktop_.WaitForView(kMainTitle, timeout);
    if (!view) return ::testing::AssertionFailure() << "no window titled " << kMainTitle << " appeared";
    main_ = *view;
    boardTop_ = 0;
    board_ = kStartBoard;
    menuTitles_.clear();
    // Painted, and where the compositor put it: the same place twice in a row.
    if (!WaitUntil([&] { return Settled(); }, timeout, 50ms))
        return ::testing::AssertionFailure() << "the main window shows no white board";
    return ::testing::AssertionSuccess();
}

bool Player::ReadMain() {
    const auto now = desktop_.FindView(kMainTitle);
    if (now) main_ = *now;
    return now.has_value();
}

bool Player::Settled() {
    const View before = main_;
    const int topBefore = boardTop_;
    ReadMain();
    const Image window = desktop_.Capture(main_.content);
    // The board begins where a run of rows showing nothing but its white, red and black begins, as
    // tall as no menu bar has: the menu bar has text and may have white rows of its own under it
    // (Windows' style), then a line or another colour. Another window may stand over the board's
    // middle. A window not yet painted shows no such run below its top.
    constexpr int kBoardRows = 20;
    const auto boardRow = [&](int y) {
        for (int x = 0; x < window.Width(); ++x)
            if (const Rgb p = window.Pixel(x, y); p != kScreenWhite && p != kScreenRed && p != kScreenBlack) return false;
        return true;
    };
    boardTop_ = 0;
    for (int y = 1, run = 0; y < window.Height() && boardTop_ == 0; ++y) {
        run = boardRow(y) ? run + 1 : 0;
        if (run == kBoardRows && !boardRow(y - run)) boardTop_ = y - run + 1;
    }
    return boardTop_ != 0 && boardTop_ == topBefore && main_.content == before.content;
}

Image Player::CaptureBoard() {
    const Point at = OnBoard({0, 0});
    return desktop_.Capture({at.x, at.y, board_.width, board_.height});
}

Image Player::CaptureBoard(Rect part) {
    const Point at = OnBoard({part.x, part.y});
    return desktop_.Capture({at.x, at.y, part.width, part.height});
}

std::optional<Rect> Player::WaitForCircle(Milliseconds timeout) {
    std::optional<Rect> red;
    WaitUntil([&] { return (red = RedBounds(CaptureBoard())).has_value(); }, timeout, kBoardPoll);
    return red;
}

Player::BoardWatch Player::WatchBoard() {
    const Image board = CaptureBoard();
    Rect area{0, 0, board_.width, board_.height};
    if (const auto red = RedBounds(board)) {
        // The red and the black rim around it.
        const int left = std::max(0, red->x - 1), top = std::max(0, red->y - 1);
        area = {left, top, std::min(board_.width, red->x + red->width + 1) - left,
                std::min(board_.height, red->y + red->height + 1) - top};
    }
    return {area, board.Crop(area)};
}

bool Player::WaitForWhite(Rect part, Milliseconds timeout) {
    return WaitUntil([&] { return CaptureBoard(part).All(kScreenWhite); }, timeout);
}

::testing::AssertionResult Player::OpenInfoWindow(int item) {
    if (auto chosen = Choose(Menu::Help, item); !chosen) return chosen;
    const char* title = item == kAboutItem ? kAboutTitle : kAuthorTitle;
    if (!desktop_.WaitForView(title, kSoon)) return ::testing::AssertionFailure() << "no window titled \"" << title << '"';
    return WaitUntilShown(title);
}

::testing::AssertionResult Player::CloseInfoWindow(const std::string& title) {
    // The player brings it to the front first: another window of the game may stand over it.
    desktop_.Activate(title);
    const auto view = desktop_.FindView(title);
    if (!view) return ::testing::AssertionFailure() << "no window titled \"" << title << '"';
    desktop_.Click({view->content.x + kInfoOkButton.x, view->content.y + kInfoOkButton.y});
    if (!WaitUntil([&] { return !desktop_.FindView(title); }, kSoon))
        return ::testing::AssertionFailure() << "OK did not close \"" << title << '"';
    return ::testing::AssertionSuccess();
}

std::optional<Point> Player::LowestInk(const std::string& title) {
    const auto view = desktop_.FindView(title);
    if (!view) return std::nullopt;
    const Image image = desktop_.Capture(view->content);
    const auto rows = InkRuns(image, false, 2);
    if (rows.empty()) return std::nullopt;
    const auto [top, bottom] = rows.back();
    const auto columns = InkRuns(image.Crop(Rect{0, top, image.Width(), bottom - top + 1}), true, image.Width());
    if (columns.empty()) return std::nullopt;
    return Point{view->content.x + (columns.front().first + columns.front().second) / 2, view->content.y + (top + bottom) / 2};
}

Image Player::CaptureCount(int left) {
    const Point at = OnBoard({left, board_.width + kCountRowGap});
    return desktop_.Capture({at.x, at.y, kCountArea.width, kCountArea.height});
}

::testing::AssertionResult Player::WaitUntilShown(const std::string& title) {
    Rect place;
    Image shown;
    if (WaitUntil(
            [&] {
                const auto view = desktop_.FindView(title);
                if (!view) return false;
                const Image now = desktop_.Capture(view->content);
                const bool same = view->content == place && now == shown && !InkRuns(now, false, 2).empty();
                place = view->content;
                shown = now;
                return same;
            },
            kSoon, 50ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << title << "\" did not settle";
}

::testing::AssertionResult Player::DropDown(Menu menu, Rect* area, std::vector<std::pair<int, int>>* lines) {
    // Just after it maps a window, the compositor may still move it (its decoration is settled a
    // moment later): a press aimed at the menu bar can then land on the board. The window's place
    // and its menu bar are read until they agree twice in a row, and a press that opened nothing is
    // made again from a fresh reading.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<std::pair<int, int>> titles;
        if (!WaitUntil(
                [&] {
                    if (!Settled()) return false;
                    titles = klikolov::testkit::InkRuns(
                        desktop_.Capture({main_.content.x, main_.content.y, main_.content.width, boardTop_}), true, 6);
                    if (titles.size() == kMenuCount) {
                        menuTitles_ = titles;
                        return true;
                    }
                    // Windows' style greys the titles of an inactive window: a player presses
                    // where they stood.
                    if (titles.empty() && menuTitles_.size() == kMenuCount) titles = menuTitles_;
                    return titles.size() == kMenuCount;
                },
                kSoon, 50ms))
            return ::testing::AssertionFailure() << "the menu bar shows " << titles.size() << " titles";
        const auto& title = titles[static_cast<std::size_t>(menu)];
        desktop_.Click({main_.content.x + (title.first + title.second) / 2, main_.content.y + boardTop_ / 2});
        // The menu has dropped down once it shows its items, one line of text for each: where the
        // desktop says it is, or on the white board under its title.
        const Point under = OnBoard({title.first, 0});
        const Rect belowTheTitle{under.x, under.y, kMenuArea.width, kMenuArea.height};
        // It has painted itself once it shows the same twice in a row.
        Image before;
        if (WaitUntil(
                [&] {
                    *area = desktop_.MenuArea().value_or(belowTheTitle);
                    const Image shown = desktop_.Capture(*area);
                    *lines = klikolov::testkit::InkRuns(shown, false, 4);
                    const bool same = shown == before;
                    before = shown;
                    return same && static_cast<int>(lines->size()) == ItemCount(menu);
                },
                2000ms, 10ms))
            return ::testing::AssertionSuccess();
        // Whatever did open is closed again before the next try.
        if (!lines->empty()) desktop_.KeyChord({KEY_ESC});
    }
    return ::testing::AssertionFailure() << "the menu did not drop down";
}

::testing::AssertionResult Player::OpenMenu(Menu menu) {
    Rect area;
    std::vector<std::pair<int, int>> lines;
    return DropDown(menu, &area, &lines);
}

::testing::AssertionResult Player::Choose(Menu menu, int item) {
    Rect area;
    std::vector<std::pair<int, int>> lines;
    if (auto open = DropDown(menu, &area, &lines); !open) return open;
    const auto& line = lines[static_cast<std::size_t>(item)];
    desktop_.Click({area.x + 20, area.y + (line.first + line.second) / 2});
    return ::testing::AssertionSuccess();
}

void Player::KeysTo(const std::string& title, const std::vector<int>& chord) {
    desktop_.Activate(title);
    desktop_.KeyChord(chord);
}

std::string Describe(const View& view) {
    std::ostringstream out;
    out << '"' << view.title << "\" " << view.content << (view.focused ? ", active" : ", not active");
    return out.str();
}

}  // namespace klikolov::testkit
