// The real game under a headless GNOME Shell, as a player's GNOME session starts it: through the
// shell's X server (XWayland), in the frame the shell draws, played with the shell's virtual pointer
// and keyboard and read back from its screenshots: the frame of every window, an opaque board,
// catches and wrong clicks, the end-of-game box, "O hre" chosen again, Expert, shortcuts after the
// information window, its desktop identity, its end.
#include "GnomeSession.h"
#include "Player.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using klikolov::play::kCaughtCountLeft;
using klikolov::play::kCountArea;
using klikolov::play::kCountRowGap;
using klikolov::play::kAuthorTitle;
using klikolov::play::kEndBoxTitle;
using klikolov::play::kMainTitle;
using klikolov::play::kOHreTitle;
using klikolov::play::kSoon;  // the deadline for what the game does at once
using klikolov::play::kStartBoard;
using klikolov::play::kWrongCountLeft;
using klikolov::play::Menu;
using xsession::Clock;
using xsession::GnomeSession;
using xsession::Image;
using xsession::Point;
using xsession::Rect;
using xsession::Rgb;
using xsession::ShellWindow;
using xsession::Size;
using xsession::WaitUntil;

constexpr auto kStartUp = 15000ms;
constexpr int kExpertSide = 700;
constexpr auto kExitDeadline = 2000ms;

// Where the board lies in a picture of the main window: the first white block at least as wide as
// the smallest board and taller than any title bar (a title bar may be white too) or ended by the
// circle, from the first of its rows that is white that wide to the last.
std::optional<Rect> FindBoard(const Image& window) {
    constexpr int kTallerThanATitleBar = 40;
    for (int y = 0; y < window.Height(); ++y) {
        int run = 0;
        for (int x = 0; x < window.Width(); ++x) {
            run = window.Pixel(x, y) == xsession::kWhite ? run + 1 : 0;
            if (run < kStartBoard.width) continue;
            int right = x;
            while (right + 1 < window.Width() && window.Pixel(right + 1, y) == xsession::kWhite) ++right;
            const int left = x - run + 1;
            int bottom = y;
            while (bottom + 1 < window.Height() &&
                   window.Crop({left, bottom + 1, right - left + 1, 1}).All(xsession::kWhite))
                ++bottom;
            // A circle near the board's top ends its white early: its outline, then its red.
            const int below = bottom + 1;
            const bool circleBelow =
                below < window.Height() &&
                std::ranges::any_of(
                    window.Crop({left, below, right - left + 1, std::min(6, window.Height() - below)}).Pixels(),
                    [](Rgb p) { return p == xsession::kRed; });
            if (bottom - y + 1 < kTallerThanATitleBar && !circleBelow) {
                y = bottom;
                break;
            }
            return Rect{left, y, right - left + 1, bottom - y + 1};
        }
    }
    return std::nullopt;
}

class GnomeGameTest : public ::testing::Test {
protected:
    void SetUp() override { session_ = std::make_unique<GnomeSession>(Size{1280, 1024}); }

    void TearDown() override {
        if (!session_ || !HasFailure()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string file = ::testing::TempDir() + "klikolov-gnome-" + info->name() + ".png";
        if (session_->SaveScreen(file)) std::cerr << "the screen is saved as " << file << '\n';
        std::cerr << "the game's output:\n" << session_->ProgramOutput() << '\n';
    }

    // Starts the game and waits until its main window shows the white board under its menu bar.
    ::testing::AssertionResult StartGame() {
        // As a player starts it: the platform is the game's own choice.
        session_->Launch(KLIKOLOV_BINARY, {{"QT_QPA_PLATFORM", ""}});
        const auto window = session_->WaitForWindow(kMainTitle, kStartUp);
        if (!window) return ::testing::AssertionFailure() << "no window titled " << kMainTitle << " appeared";
        main_ = *window;
        if (!WaitUntil([&] { return Settled(); }, kStartUp, 50ms))
            return ::testing::AssertionFailure() << "the main window shows no white board";
        return ::testing::AssertionSuccess();
    }

    // Reads the window's place and where its board begins; true once both are as they were at the
    // last reading. The shell moves a new window once after it appears, so nothing is taken from one
    // reading alone. The board's height is the level's: a circle may interrupt its white.
    bool Settled() {
        const ShellWindow before = main_;
        const Rect boardBefore = board_;
        const auto now = session_->FindWindow(kMainTitle);
        if (!now || now->frame.width <= 0) return false;
        main_ = *now;
        const auto board = FindBoard(session_->Capture(main_.frame));
        if (!board) return false;
        board_ = {board->x, board->y, board->width, board->width == kStartBoard.width ? kStartBoard.height : board->width};
        return board_ == boardBefore && main_.frame == before.frame;
    }

    // The white board's height as the screen shows it now.
    int WhiteBoardHeight() { return FindBoard(session_->Capture(main_.frame)).value_or(Rect{}).height; }

    // A point of the board on the screen, from a fresh reading of where the window is: the shell may
    // move a new window after two readings agreed.
    Point OnBoard(Point p) {
        if (const auto now = session_->FindWindow(kMainTitle)) main_ = *now;
        return {main_.frame.x + board_.x + p.x, main_.frame.y + board_.y + p.y};
    }
    Image CaptureBoard() {
        const Point at = OnBoard({0, 0});
        return session_->Capture({at.x, at.y, board_.width, board_.height});
    }
    Image CaptureCount(int left) {
        const Point at = OnBoard({left, board_.width + kCountRowGap});
        return session_->Capture({at.x, at.y, kCountArea.width, kCountArea.height});
    }
    void PressOnBoard(Point p) { session_->Click(OnBoard(p)); }

    // The lines of ink above the board, top to bottom: Qt's title bar and the menu bar.
    std::vector<std::pair<int, int>> LinesAboveBoard() {
        return xsession::InkRuns(session_->Capture({main_.frame.x, main_.frame.y, main_.frame.width, board_.y}), false, 2);
    }

    // The menu dropped down from the main window, if one is open.
    std::optional<ShellWindow> OpenMenu() {
        for (const ShellWindow& window : session_->Windows())
            if (window.menu && window.pid == session_->ProgramPid()) return window;
        return std::nullopt;
    }

    // Presses the menu's title on the menu bar and then the item, both with the pointer.
    ::testing::AssertionResult Choose(Menu menu, int item) {
        const int items = klikolov::play::ItemCount(menu);
        // A press aimed at the menu bar is made from a settled reading of the window, and made again
        // from a fresh one if no menu dropped down.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<std::pair<int, int>> titles;
            int barMiddle = 0;
            if (!WaitUntil(
                    [&] {
                        if (!Settled()) return false;
                        const auto lines = LinesAboveBoard();
                        if (lines.empty()) return false;
                        const auto [top, bottom] = lines.back();
                        barMiddle = (top + bottom) / 2;
                        titles = xsession::InkRuns(
                            session_->Capture({main_.frame.x, main_.frame.y + top, main_.frame.width, bottom - top + 1}),
                            true, 6);
                        return titles.size() == static_cast<std::size_t>(klikolov::play::kMenuCount);
                    },
                    kSoon, 50ms))
                return ::testing::AssertionFailure() << "the menu bar shows " << titles.size() << " titles";
            const auto& title = titles[static_cast<std::size_t>(menu)];
            session_->Click({main_.frame.x + (title.first + title.second) / 2, main_.frame.y + barMiddle});
            // The menu is there once it shows a line of ink for each item (the separator is none).
            std::optional<ShellWindow> popup;
            std::vector<std::pair<int, int>> lines;
            const bool shown = WaitUntil(
                [&] {
                    popup = OpenMenu();
                    if (!popup) return false;
                    const Rect inside{popup->frame.x + 3, popup->frame.y + 3, popup->frame.width - 6,
                                      popup->frame.height - 6};
                    lines = xsession::InkRuns(session_->Capture(inside), false, 3);
                    return lines.size() == static_cast<std::size_t>(items);
                },
                2000ms, 20ms);
            if (!shown) continue;
            const auto& line = lines[static_cast<std::size_t>(item)];
            session_->Click({popup->frame.x + popup->frame.width / 2, popup->frame.y + 3 + (line.first + line.second) / 2});
            if (!WaitUntil([&] { return !OpenMenu(); }, kSoon, 20ms))
                return ::testing::AssertionFailure() << "the menu stayed open";
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the menu did not drop down";
    }

    // Waits until the shell reports the window focused: a press or a choice has arrived.
    ::testing::AssertionResult WaitForFocus(const std::string& title) {
        if (WaitUntil([&] { return session_->FindWindow(title).value_or(ShellWindow{}).focused; }, kSoon, 20ms))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "\"" << title << "\" never got the focus; the pointer is at "
                                                     << session_->Eval("global.get_pointer()") << ", the windows:";
        for (const ShellWindow& window : session_->Windows())
            failure << " \"" << window.title << "\" " << window.frame << (window.focused ? " focused" : "");
        return failure;
    }

    // The window has the frame a fixed window has under GNOME, as the shell reports it and as it
    // draws it: drawn by the shell (not the program), offering neither maximising nor resizing in
    // its buttons, keys or window menu, minimising where the game's border has a minimise box, and
    // its title bar holding the whole title and at most the close and minimise boxes.
    ::testing::AssertionResult HasAFixedShellFrame(const std::string& title, bool minimisable) {
        const auto window = session_->WaitForWindow(title, kSoon);
        if (!window) return ::testing::AssertionFailure() << "no window \"" << title << "\"";
        auto failure = ::testing::AssertionFailure() << "\"" << title << "\":";
        bool failed = false;
        const auto expect = [&](bool holds, const char* what) {
            if (!holds) failure << ' ' << what << ';';
            failed = failed || !holds;
        };
        expect(window->x11 && !window->clientDecorated, "the program draws its own title bar");
        expect(!window->canMaximise, "the shell offers to maximise it");
        expect(!window->resizable, "the shell offers to resize it");
        expect(window->canMinimise == minimisable, minimisable ? "the shell offers no minimising" : "it can be minimised");
        const int titleBar = window->client.y - window->frame.y;
        expect(titleBar > 0, "the frame has no title bar above the window");
        if (titleBar > 0) {
            // Inside its rounded corners, where the desktop shows; a space between two words of the
            // title is narrower than the gap between the title and a button.
            constexpr int kCorner = 12;
            std::vector<std::pair<int, int>> marks;
            // The title's ink and then the buttons': the close box and, where GNOME's button layout
            // has it (Debian 13's does), the minimise box; no room for a third. A title cut short is
            // no wider than a button. The shell may draw the frame a moment after it shows it.
            const bool whole = WaitUntil(
                [&] {
                    marks = xsession::InkRuns(session_->Capture({window->frame.x + kCorner, window->frame.y,
                                                                 window->frame.width - 2 * kCorner, titleBar}),
                                              true, 12);
                    if (marks.size() != 2 && marks.size() != 3) return false;
                    return std::all_of(marks.begin() + 1, marks.end(), [&](const auto& button) {
                        return marks[0].second - marks[0].first > 2 * (button.second - button.first);
                    });
                },
                kSoon, 50ms);
            expect(whole, "its title bar holds more than the whole title and two buttons");
            if (!whole) failure << " the title bar's marks: " << ::testing::PrintToString(marks);
        }
        if (failed) return failure;
        return ::testing::AssertionSuccess();
    }

    // Asks for the window to be maximised in each way GNOME has, and says whether it stayed as it
    // was: the shell's own request (what its keys, menus and title bars do), and a double-click on
    // the title bar Qt draws (GNOME's style maximises on it).
    ::testing::AssertionResult StaysAsItWas(const std::string& title) {
        const auto before = session_->WaitForWindow(title, kSoon);
        if (!before) return ::testing::AssertionFailure() << "no window \"" << title << "\"";
        const auto asItWas = [&] {
            const auto now = session_->FindWindow(title);
            return now && !now->maximised && now->frame.width == before->frame.width &&
                   now->frame.height == before->frame.height;
        };
        const auto changed = [&] { return !asItWas(); };
        session_->Eval("global.display.list_all_windows().find(w => w.get_title() === '" + title +
                       "').maximize(imports.gi.Meta.MaximizeFlags.BOTH); true");
        if (!WaitUntil(asItWas, kSoon, 20ms))
            return ::testing::AssertionFailure() << "maximised by the shell, \"" << title << "\" is "
                                                 << session_->FindWindow(title).value_or(ShellWindow{}).frame
                                                 << ", it was " << before->frame;
        const Point titleBar{before->frame.x + before->frame.width / 2, before->frame.y + 12};
        session_->Click(titleBar);
        session_->Click(titleBar);
        // A title bar that maximises does so at once; one that does not leaves nothing to wait for.
        WaitUntil(changed, 1000ms, 20ms);
        if (!WaitUntil(asItWas, kSoon, 20ms))
            return ::testing::AssertionFailure() << "after a double-click on its title bar, \"" << title << "\" is "
                                                 << session_->FindWindow(title).value_or(ShellWindow{}).frame
                                                 << ", it was " << before->frame;
        return ::testing::AssertionSuccess();
    }

    // Drags the window out of the main window's way, to the screen's far corner.
    void MoveToCorner(const std::string& title) {
        const Rect frame = session_->FindWindow(title).value_or(ShellWindow{}).frame;
        session_->MoveWindow(title, {session_->OutputSize().width - frame.width, session_->OutputSize().height - frame.height});
    }

    std::unique_ptr<GnomeSession> session_;
    ShellWindow main_;
    Rect board_;
};

TEST_F(GnomeGameTest, AnOpaqueBoardInTheShellsFramePlayedWithRealPressesAndKeys) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    // Docks find the game's entry by the window's class; the shell's title bar and the menu bar
    // lie above the board.
    EXPECT_TRUE(main_.x11) << "the game is no client of the shell's X server";
    EXPECT_EQ(main_.appId, klikolov::play::EntryWindowClass(KLIKOLOV_DESKTOP_ENTRY));
    EXPECT_EQ(board_.width, kStartBoard.width);
    EXPECT_EQ(WhiteBoardHeight(), kStartBoard.height);
    EXPECT_GE(LinesAboveBoard().size(), 2u) << "no title bar above the menu bar";

    const Image caughtZero = CaptureCount(kCaughtCountLeft);
    const Image wrongZero = CaptureCount(kWrongCountLeft);
    EXPECT_EQ(caughtZero, wrongZero) << "both counts start at 0";

    session_->KeyChord({KEY_LEFTCTRL, KEY_N});
    ASSERT_TRUE(WaitUntil([&] { return klikolov::play::RedBounds(CaptureBoard()).has_value(); }, 3000ms, 10ms))
        << "no circle after Ctrl+N";

    // Ctrl+P: the end-of-game box belongs to the main window and blocks presses on the board until
    // it is answered; the circle stays.
    session_->KeyChord({KEY_LEFTCTRL, KEY_P});
    const auto box = session_->WaitForWindow(kEndBoxTitle, kSoon);
    ASSERT_TRUE(box) << "no end-of-game box";
    EXPECT_EQ(box->transientFor, kMainTitle);
    ASSERT_TRUE(WaitForFocus(kEndBoxTitle));
    PressOnBoard({20, 280});
    if (session_->FindWindow(kEndBoxTitle).value_or(ShellWindow{}).modal) {
        // Qt 6.8 tells the shell the box is modal: the box keeps the focus. The press has arrived
        // once the pointer has moved on after it.
        session_->MoveTo(OnBoard({22, 282}));
        EXPECT_TRUE(session_->FindWindow(kEndBoxTitle).value_or(ShellWindow{}).focused);
    } else {
        // The press arrived: the shell hands the pressed main window the focus (it knows nothing of
        // Qt's modality).
        ASSERT_TRUE(WaitForFocus(kMainTitle));
    }
    // The box stays in front of the window it belongs to; its OK button is its lowest line of ink.
    const auto shown = session_->FindWindow(kEndBoxTitle);
    ASSERT_TRUE(shown);
    const Image picture = session_->Capture(shown->frame);
    const auto rows = xsession::InkRuns(picture, false, 2);
    ASSERT_FALSE(rows.empty());
    const auto columns =
        xsession::InkRuns(picture.Crop({0, rows.back().first, picture.Width(), rows.back().second - rows.back().first + 1}),
                          true, picture.Width());
    ASSERT_EQ(columns.size(), 1u);
    session_->Click({shown->frame.x + (columns[0].first + columns[0].second) / 2,
                     shown->frame.y + (rows.back().first + rows.back().second) / 2});
    ASSERT_TRUE(WaitUntil([&] { return !session_->FindWindow(kEndBoxTitle); }, kSoon, 20ms)) << "OK did not close the box";
    // The counts are read once the box has gone: GNOME 48 dims a window while a modal box of it waits.
    EXPECT_TRUE(WaitUntil([&] { return CaptureCount(kWrongCountLeft) == wrongZero; }, kSoon, 20ms))
        << "a press counted while the box was open";
    EXPECT_EQ(CaptureCount(kCaughtCountLeft), caughtZero) << "a press counted while the box was open";

    // The circle: exactly red inside, black around, on white; nothing of the desktop shows through.
    // (The shell may still be fading the box out over the board.)
    Image board;
    ASSERT_TRUE(WaitUntil([&] { return Settled() && klikolov::play::RedBounds(board = CaptureBoard()).has_value(); },
                          kSoon, 50ms))
        << "the circle is gone";
    const auto red = klikolov::play::RedBounds(board);
    ASSERT_TRUE(red);
    for (Rgb pixel : board.Pixels())
        ASSERT_TRUE(pixel == xsession::kWhite || pixel == xsession::kRed || pixel == xsession::kBlack)
            << std::hex << pixel << " on the board";
    const Point centre = red->Centre();
    EXPECT_EQ(board.Pixel(centre), xsession::kRed);
    EXPECT_EQ(board.Pixel(centre.x, red->y - 1), xsession::kBlack) << "the disc has a black outline";
    EXPECT_EQ(board.Pixel(centre.x, red->y + red->height), xsession::kBlack);

    // A press on it is a catch and wipes it; a press on white is a wrong click.
    PressOnBoard(centre);
    EXPECT_TRUE(WaitUntil([&] { return CaptureBoard().All(xsession::kWhite); }, kSoon, 10ms))
        << "the caught circle stayed";
    ASSERT_TRUE(WaitUntil([&] { return CaptureCount(kCaughtCountLeft) != caughtZero; }, kSoon, 10ms))
        << "the catch was not counted";
    const Image one = CaptureCount(kCaughtCountLeft);
    EXPECT_EQ(CaptureCount(kWrongCountLeft), wrongZero);
    PressOnBoard({centre.x < 150 ? 250 : 40, 20});
    EXPECT_TRUE(WaitUntil([&] { return CaptureCount(kWrongCountLeft) == one; }, kSoon, 10ms))
        << "a press on white is no wrong click";
}

// No window of the game can be maximised or resized, whoever asks, and each shows its whole title:
// the main window, "O hre", "Autor" and the end-of-game box keep the frame and the size the game
// gives them.
TEST_F(GnomeGameTest, NoWindowOfTheGameCanBeMaximisedOrResizedAndEachShowsItsWholeTitle) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    ASSERT_TRUE(WaitForFocus(kMainTitle));
    EXPECT_TRUE(HasAFixedShellFrame(kMainTitle, true));
    EXPECT_TRUE(StaysAsItWas(kMainTitle));
    for (const auto& [item, title] : {std::pair{klikolov::play::kAboutItem, kOHreTitle},
                                      std::pair{klikolov::play::kAuthorItem, kAuthorTitle}}) {
        ASSERT_TRUE(Choose(Menu::Help, item));
        ASSERT_TRUE(WaitForFocus(title));
        EXPECT_TRUE(HasAFixedShellFrame(title, true));
        EXPECT_TRUE(StaysAsItWas(title));
        MoveToCorner(title);
    }
    ASSERT_TRUE(WaitForFocus(kAuthorTitle));
    // The box comes from the main window's shortcut.
    PressOnBoard({20, 20});
    ASSERT_TRUE(WaitForFocus(kMainTitle));
    session_->KeyChord({KEY_LEFTCTRL, KEY_P});
    ASSERT_TRUE(WaitForFocus(kEndBoxTitle));
    EXPECT_TRUE(HasAFixedShellFrame(kEndBoxTitle, false));
    EXPECT_TRUE(StaysAsItWas(kEndBoxTitle));
}

// "O hre", open but behind the main window, chosen again from the menu comes to the front and takes
// the focus: the shell raises a window only when the program asks with the player's input.
TEST_F(GnomeGameTest, OHreChosenAgainComesToTheFrontAndIsActive) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    ASSERT_TRUE(Choose(Menu::Help, klikolov::play::kAboutItem));
    ASSERT_TRUE(session_->WaitForWindow(kOHreTitle, kSoon));
    ASSERT_TRUE(WaitForFocus(kOHreTitle));

    // The player drags it over the board and presses the main window, which comes over it.
    // (The board's place is the one read before: the window over it hides where it begins.)
    const Point over{main_.frame.x + 40, main_.frame.y + board_.y + 60};
    session_->MoveWindow(kOHreTitle, over);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const Rect frame = session_->FindWindow(kOHreTitle).value_or(ShellWindow{}).frame;
            return frame.x == over.x && frame.y == over.y;
        },
        kSoon, 20ms));
    PressOnBoard({board_.width - 20, 20});
    const auto behind = [&] {
        const auto about = session_->FindWindow(kOHreTitle);
        const auto main = session_->FindWindow(kMainTitle);
        return about && main && main->focused && main->stackPosition > about->stackPosition;
    };
    ASSERT_TRUE(WaitUntil(behind, kSoon, 20ms)) << "the main window did not come over \"O hre\"";

    ASSERT_TRUE(Choose(Menu::Help, klikolov::play::kAboutItem));
    const auto inFront = [&] {
        const auto about = session_->FindWindow(kOHreTitle);
        const auto main = session_->FindWindow(kMainTitle);
        return about && main && about->focused && about->stackPosition > main->stackPosition;
    };
    EXPECT_TRUE(WaitUntil(inFront, kSoon, 20ms)) << "\"O hre\" stayed behind the main window";
    // And the screen shows it, once the shell has drawn it where it now stands: its text, not the
    // white board.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto about = session_->FindWindow(kOHreTitle);
            return about && !xsession::InkRuns(session_->Capture(about->frame), false, 2).empty();
        },
        kSoon, 20ms))
        << "\"O hre\" is in front but not drawn";
}

// Opening "O hre" and then pressing straight on the main window's "Úroveň" title to choose Expert
// leaves the game's shortcuts working; Expert grows the window around a 700 × 700 board; Ctrl+X
// ends the game at once.
TEST_F(GnomeGameTest, ExpertAfterOHreGrowsTheBoardAndLeavesTheShortcutsWorking) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    ASSERT_TRUE(Choose(Menu::Help, klikolov::play::kAboutItem));
    ASSERT_TRUE(WaitForFocus(kOHreTitle));
    // The shell puts it where the game asks, over the board; the player drags it aside, keeping
    // the focus there.
    MoveToCorner(kOHreTitle);
    ASSERT_TRUE(WaitForFocus(kOHreTitle));

    ASSERT_TRUE(Choose(Menu::Level, 2));  // "Expert"
    // The window grows from where the shell put it, which may take it past the screen's bottom edge
    // (GNOME 48 leaves it there): the player drags it up to the top, under the shell's top bar.
    ASSERT_TRUE(WaitUntil([&] { return session_->FindWindow(kMainTitle).value_or(ShellWindow{}).frame.width >= kExpertSide; },
                          kSoon, 20ms));
    session_->MoveWindow(kMainTitle, {0, std::stoi(session_->Eval("global.workspace_manager.get_active_workspace()"
                                                                  ".get_work_area_all_monitors().y"))});
    ASSERT_TRUE(WaitUntil([&] { return Settled() && board_.width == kExpertSide; }, kSoon, 50ms))
        << "the board is " << board_ << " after Expert";
    EXPECT_EQ(WhiteBoardHeight(), kExpertSide) << "the board reaches past y=699, or ends before it";
    ASSERT_TRUE(WaitForFocus(kMainTitle));

    session_->KeyChord({KEY_LEFTCTRL, KEY_N});
    EXPECT_TRUE(WaitUntil([&] { return klikolov::play::RedBounds(CaptureBoard()).has_value(); }, 3000ms, 10ms))
        << "Ctrl+N started no game";
    session_->KeyChord({KEY_LEFTCTRL, KEY_P});
    ASSERT_TRUE(session_->WaitForWindow(kEndBoxTitle, kSoon)) << "Ctrl+P did not end the game";
    ASSERT_TRUE(WaitForFocus(kEndBoxTitle));
    session_->KeyChord({KEY_ENTER});
    ASSERT_TRUE(WaitUntil([&] { return !session_->FindWindow(kEndBoxTitle); }, kSoon, 20ms)) << "the box stayed";
    ASSERT_TRUE(WaitForFocus(kMainTitle));

    const auto asked = Clock::now();
    session_->KeyChord({KEY_LEFTCTRL, KEY_X});
    const auto status = session_->WaitForExit(kExitDeadline);
    ASSERT_TRUE(status) << "the game still runs 2 s after Ctrl+X";
    EXPECT_TRUE(status->Exited() && status->Code() == 0) << status->Describe();
    std::cout << "Ctrl+X under GNOME: the process ended after "
              << std::chrono::duration<double, std::milli>(Clock::now() - asked).count() << " ms\n";
}

}  // namespace
