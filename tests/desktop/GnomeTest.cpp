// What only GNOME Shell shows of the real game, beside the desktops' shared checks (DesktopTest.cpp),
// as a player's GNOME session starts it: through the shell's X server (XWayland), in the frame the
// shell draws: the title bar above the menu bar, the end-of-game box belonging to the main window
// and keeping the focus where the shell knows it modal, and no window that can be maximised or
// resized, each showing its whole title.
#include "GnomeSession.h"
#include "ScreenOnFailure.h"
#include "Player.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using klikolov::testkit::kAuthorTitle;
using klikolov::testkit::kEndBoxTitle;
using klikolov::testkit::kMainTitle;
using klikolov::testkit::kAboutTitle;
using klikolov::testkit::kSoon;  // the deadline for what the game does at once
using klikolov::testkit::Menu;
using klikolov::testkit::Player;
using klikolov::testkit::GnomeSession;
using klikolov::testkit::Image;
using klikolov::testkit::Point;
using klikolov::testkit::Rect;
using klikolov::testkit::ShellWindow;
using klikolov::testkit::Size;
using klikolov::testkit::WaitUntil;

class GnomeGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<GnomeSession>(Size{1280, 1024});
        screen_.emplace(*session_);
        player_ = std::make_unique<Player>(*session_);
    }

    ::testing::AssertionResult StartGame() { return player_->StartGame(KLIKOLOV_BINARY); }

    // The lines of ink in the frame above the board, top to bottom: the shell's title bar and the menu bar.
    std::vector<std::pair<int, int>> LinesAboveBoard() {
        const Rect frame = session_->FindWindow(kMainTitle).value_or(ShellWindow{}).frame;
        return klikolov::testkit::InkRuns(session_->Capture({frame.x, frame.y, frame.width, player_->OnBoard({0, 0}).y - frame.y}),
                                 false, 2);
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
                    marks = klikolov::testkit::InkRuns(session_->Capture({window->frame.x + kCorner, window->frame.y,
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
        std::optional<ShellWindow> now;
        const auto asItWas = [&] {
            now = session_->FindWindow(title);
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
        // The request may also have moved the window, as large as it was (GNOME 43 takes it to the
        // work area's corner, or leaves it): the double-click goes to its title bar where the shell
        // shows it now. (Aimed where it was, it reached the board beneath.)
        if (!WaitUntil([&] { return asItWas() && now->shownInPlace; }, kSoon, 20ms))
            return ::testing::AssertionFailure() << '"' << title << "\" is not shown where it is, " << now.value_or(ShellWindow{}).frame;
        const Point titleBar{now->frame.x + now->frame.width / 2, now->frame.y + 12};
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
    std::optional<klikolov::testkit::ScreenOnFailure> screen_;
    std::unique_ptr<Player> player_;
};

TEST_F(GnomeGameTest, TheGameIsAnXClientInTheShellsFrameAndItsEndBoxBelongsToTheMainWindow) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    EXPECT_TRUE(player_->Main().x11) << "the game is no client of the shell's X server";
    EXPECT_GE(LinesAboveBoard().size(), 2u) << "no title bar above the menu bar";

    // Ctrl+P: the end-of-game box belongs to the main window.
    session_->KeyChord({KEY_LEFTCTRL, KEY_N});
    session_->KeyChord({KEY_LEFTCTRL, KEY_P});
    const auto box = session_->WaitForWindow(kEndBoxTitle, kSoon);
    ASSERT_TRUE(box) << "no end-of-game box";
    EXPECT_EQ(box->transientFor, kMainTitle);
    ASSERT_TRUE(WaitForFocus(kEndBoxTitle));
    player_->PressOnBoard({20, 280});
    if (session_->FindWindow(kEndBoxTitle).value_or(ShellWindow{}).modal) {
        // Qt 6.8 tells the shell the box is modal: the box keeps the focus. The press has arrived
        // once the pointer has moved on after it.
        session_->MoveTo(player_->OnBoard({22, 282}));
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
    const auto rows = klikolov::testkit::InkRuns(picture, false, 2);
    ASSERT_FALSE(rows.empty());
    const auto columns =
        klikolov::testkit::InkRuns(picture.Crop({0, rows.back().first, picture.Width(), rows.back().second - rows.back().first + 1}),
                          true, picture.Width());
    ASSERT_EQ(columns.size(), 1u);
    session_->Click({shown->frame.x + (columns[0].first + columns[0].second) / 2,
                     shown->frame.y + (rows.back().first + rows.back().second) / 2});
    EXPECT_TRUE(WaitUntil([&] { return !session_->FindWindow(kEndBoxTitle); }, kSoon, 20ms)) << "OK did not close the box";
}

// No window of the game can be maximised or resized, whoever asks, and each shows its whole title:
// the main window, "O hre", "Autor" and the end-of-game box keep the frame and the size the game
// gives them.
TEST_F(GnomeGameTest, NoWindowOfTheGameCanBeMaximisedOrResizedAndEachShowsItsWholeTitle) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    ASSERT_TRUE(WaitForFocus(kMainTitle));
    EXPECT_TRUE(HasAFixedShellFrame(kMainTitle, true));
    EXPECT_TRUE(StaysAsItWas(kMainTitle));
    for (const auto& [item, title] : {std::pair{klikolov::testkit::kAboutItem, kAboutTitle},
                                      std::pair{klikolov::testkit::kAuthorItem, kAuthorTitle}}) {
        ASSERT_TRUE(player_->Choose(Menu::Help, item));
        ASSERT_TRUE(WaitForFocus(title));
        EXPECT_TRUE(HasAFixedShellFrame(title, true));
        EXPECT_TRUE(StaysAsItWas(title));
        MoveToCorner(title);
    }
    ASSERT_TRUE(WaitForFocus(kAuthorTitle));
    // The box comes from the main window's shortcut.
    player_->PressOnBoard({20, 20});
    ASSERT_TRUE(WaitForFocus(kMainTitle));
    session_->KeyChord({KEY_LEFTCTRL, KEY_P});
    ASSERT_TRUE(WaitForFocus(kEndBoxTitle));
    EXPECT_TRUE(HasAFixedShellFrame(kEndBoxTitle, false));
    EXPECT_TRUE(StaysAsItWas(kEndBoxTitle));
}

}  // namespace
