// The real game on a table of desktops: a bare X server, openbox and xfwm4 on X, headless sway and
// KDE Plasma's KWin (natively on Wayland), GNOME Shell (through its X server, as a player's GNOME
// session starts it) and Wine (Klikolov.exe from the player's zip on a bare X server), played with
// real input through the desktop and read back from its screen: an opaque board, the exact circle,
// catches and wrong clicks, the end-of-game box, a level, its desktop identity, every way of ending,
// keyboard shortcuts after any way of activating the main window, an information window chosen
// again. Each check is written once, for every desktop; what only one desktop tells stays beside.
#include "BrowserDesktop.h"
#include "Desktop.h"
#include "GnomeSession.h"
#include "KWinSession.h"
#include "ScreenOnFailure.h"
#include "Player.h"
#include "SwaySession.h"
#include "WineDesktop.h"
#include "XDesktop.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using klikolov::testkit::kCaughtCountLeft;
using klikolov::testkit::kEndBoxTitle;
using klikolov::testkit::kMainTitle;
using klikolov::testkit::kAboutTitle;
using klikolov::testkit::kStartBoard;
using klikolov::testkit::kWrongCountLeft;
using klikolov::testkit::Menu;
using klikolov::testkit::Player;
using klikolov::testkit::Clock;
using klikolov::testkit::Desktop;
using klikolov::testkit::GnomeSession;
using klikolov::testkit::Image;
using klikolov::testkit::KWinSession;
using klikolov::testkit::KWinWindow;
using klikolov::testkit::Point;
using klikolov::testkit::Rect;
using klikolov::testkit::Rgb;
using klikolov::testkit::Size;
using klikolov::testkit::View;
using klikolov::testkit::WaitUntil;
using klikolov::testkit::SwaySession;
using klikolov::testkit::kAuthorTitle;

using klikolov::testkit::kSoon;  // the deadline for what the game does at once
// A tick is a second after the one before, or after the new game; this long proves none came.
constexpr auto kLongerThanATick = 1200ms;
constexpr Rgb kDesktop = 0x2050A0;  // the desktop behind the game: no colour the game paints
constexpr int kExpertSide = klikolov::testkit::kLevelSides[2];

// A row of the table: the desktop and the program played on it: the game of this build, under Wine
// Klikolov.exe from the player's zip (ctest names it in KLIKOLOV_WINDOWS_EXE), or the browser game's page.
struct DesktopRow {
    const char* name;
    std::unique_ptr<Desktop> (*start)();
    std::filesystem::path (*program)();
};

void PrintTo(const DesktopRow& row, std::ostream* out) { *out << row.name; }

std::filesystem::path LinuxGame() { return KLIKOLOV_BINARY; }
std::filesystem::path WebPage() { return KLIKOLOV_WEB_PAGE; }
std::filesystem::path WindowsGame() {
    const char* exe = std::getenv("KLIKOLOV_WINDOWS_EXE");
    if (!exe) throw std::runtime_error("KLIKOLOV_WINDOWS_EXE is not set: ctest sets it (label windows)");
    return exe;
}

const DesktopRow kDesktops[] = {
    {"xvfb", []() -> std::unique_ptr<Desktop> { return std::make_unique<klikolov::testkit::XDesktop>(); }, LinuxGame},
    {"openbox", []() -> std::unique_ptr<Desktop> { return std::make_unique<klikolov::testkit::XDesktop>("openbox"); },
     LinuxGame},
    {"xfwm4", []() -> std::unique_ptr<Desktop> { return std::make_unique<klikolov::testkit::XDesktop>("xfwm4"); },
     LinuxGame},
    {"sway", []() -> std::unique_ptr<Desktop> { return std::make_unique<SwaySession>(Size{1280, 1024}, kDesktop); },
     LinuxGame},
    {"kwin", []() -> std::unique_ptr<Desktop> { return std::make_unique<KWinSession>(Size{1280, 1024}, kDesktop); },
     LinuxGame},
    {"gnome", []() -> std::unique_ptr<Desktop> { return std::make_unique<GnomeSession>(Size{1280, 1024}); }, LinuxGame},
    {"wine", []() -> std::unique_ptr<Desktop> { return klikolov::testkit::WineDesktop::FromEnvironment(); },
     WindowsGame},
    {"chromium", []() -> std::unique_ptr<Desktop> { return std::make_unique<klikolov::testkit::BrowserDesktop>(); },
     WebPage},
};

class DesktopTest : public ::testing::TestWithParam<DesktopRow> {
protected:
    void SetUp() override {
        desktop_ = GetParam().start();
        kwin_ = dynamic_cast<KWinSession*>(desktop_.get());
        screen_.emplace(*desktop_);
        player_ = std::make_unique<Player>(*desktop_);
    }

    ::testing::AssertionResult StartGame() { return player_->StartGame(GetParam().program()); }

    // Nothing of the desktop shows through the main window, where the desktop can tell it: by the
    // window's own pixels with their opacity, or by a background the game never paints.
    ::testing::AssertionResult Opaque() {
        const auto main = desktop_->FindView(kMainTitle);
        if (!main) return ::testing::AssertionFailure() << "the main window is gone";
        if (const auto opaque = desktop_->Opaque(*main)) {
            if (!*opaque) return ::testing::AssertionFailure() << "see-through pixels";
        } else if (const auto background = desktop_->Background(); background && player_->CaptureBoard().Any(*background)) {
            return ::testing::AssertionFailure() << "the desktop shows through the board";
        }
        return ::testing::AssertionSuccess();
    }

    // Waits until the window is the compositor's active window.
    ::testing::AssertionResult BecomesActive(const std::string& title) {
        std::optional<View> view;
        if (WaitUntil([&] { return (view = desktop_->FindView(title)) && view->focused; }, kSoon, 20ms))
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        if (view) return failure << klikolov::testkit::Describe(*view);
        return failure << "no window \"" << title << '"';
    }

    // Opens "O hre" from the menu and waits until it is active and shows itself painted: the same
    // text in the same place twice in a row. Qt takes a window's activation a round trip after the
    // compositor gives it; keys sent in between would still count for the main window. A desktop may
    // put it where the game asks, over the main window: then the player drags it to the screen's
    // bottom-left corner, out of the way.
    ::testing::AssertionResult OpenAbout() { return OpenInformationWindow(klikolov::testkit::kAboutItem, kAboutTitle); }
    // The same for either item of "Pomoc".
    ::testing::AssertionResult OpenInformationWindow(int item, const std::string& title) {
        if (auto chosen = player_->Choose(Menu::Help, item); !chosen) return chosen;
        if (auto active = BecomesActive(title); !active) return active;
        if (auto shown = player_->WaitUntilShown(title); !shown) return shown;
        const Rect frame = desktop_->FindView(title).value_or(View{}).frame;
        if (!frame.Intersects(player_->Main().content)) return ::testing::AssertionSuccess();
        // A desktop may still be placing the new window: the player drags it again until it is out
        // of the way.
        const Point corner{0, desktop_->OutputSize().height - frame.height};
        if (!WaitUntil(
                [&] {
                    desktop_->Move(title, corner);
                    const auto view = desktop_->FindView(title);
                    return view && !view->frame.Intersects(player_->Main().content);
                },
                kSoon, 100ms))
            return ::testing::AssertionFailure() << '"' << title << "\" stays over the main window";
        if (auto active = BecomesActive(title); !active) return active;
        return player_->WaitUntilShown(title);
    }

    bool CircleShown() { return klikolov::testkit::RedBounds(player_->CaptureBoard()).has_value(); }

    std::unique_ptr<Desktop> desktop_;
    KWinSession* kwin_ = nullptr;  // the same desktop, for KWin's extras
    std::optional<klikolov::testkit::ScreenOnFailure> screen_;
    std::unique_ptr<Player> player_;
};

TEST_P(DesktopTest, AnOpaqueBoardOverTheDesktopPlayedWithRealPressesAndKeys) {
    ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
    const View main = player_->Main();
    EXPECT_EQ(main.content.width, kStartBoard.width);
    EXPECT_TRUE(player_->CaptureBoard().All(klikolov::testkit::kScreenWhite));
    const Image below = desktop_->Capture({main.content.x, player_->OnBoard({0, kStartBoard.height}).y, kStartBoard.width, 1});
    EXPECT_FALSE(below.All(klikolov::testkit::kScreenWhite)) << "the board reaches past y=302";

    // Both counts read "0": the same digit in the same font looks the same pixel for pixel.
    const Image caughtZero = player_->CaptureCount(kCaughtCountLeft);
    const Image wrongZero = player_->CaptureCount(kWrongCountLeft);
    EXPECT_FALSE(caughtZero.All(caughtZero.Pixel(0, 0))) << "the caught count shows nothing";
    EXPECT_EQ(caughtZero, wrongZero) << "both counts start at 0";
    EXPECT_FALSE(WaitUntil([&] { return CircleShown(); }, kLongerThanATick, klikolov::testkit::kQuietPoll))
        << "a circle appeared without a game";

    // The first circle comes a tick after Ctrl+N.
    desktop_->KeyChord({KEY_LEFTCTRL, KEY_N});
    const auto started = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return CircleShown(); }, 3000ms, 10ms)) << "no circle after Ctrl+N";
    EXPECT_GE(Clock::now() - started, 800ms) << "the first circle came before its tick";

    // Ctrl+P: the end-of-game box blocks presses until it is answered; the circle stays.
    desktop_->KeyChord({KEY_LEFTCTRL, KEY_P});
    ASSERT_TRUE(desktop_->WaitForView(kEndBoxTitle, kSoon)) << "no end-of-game box";
    player_->PressOnBoard({20, 280});
    // A desktop that knows nothing of modality (sway) raises the pressed main window over the box;
    // the player brings the box back to the front and answers it. The answer comes after the press:
    // once the box has gone, the press has been dealt with.
    desktop_->Activate(kEndBoxTitle);
    ASSERT_TRUE(BecomesActive(kEndBoxTitle));
    desktop_->KeyChord({KEY_ENTER});
    ASSERT_TRUE(WaitUntil([&] { return !desktop_->FindView(kEndBoxTitle); }, kSoon, 20ms)) << "the box stayed";
    // The counts are read once the desktop has stopped dimming the main window (GNOME 48 dims it
    // while a modal box of it waits): a counted press never reads as "0" again.
    EXPECT_TRUE(WaitUntil([&] { return player_->CaptureCount(kWrongCountLeft) == wrongZero; }, kSoon, 20ms))
        << "a press counted while the box was open";
    EXPECT_EQ(player_->CaptureCount(kCaughtCountLeft), caughtZero) << "a press counted while the box was open";

    // The circle: exactly red inside, black around, on white; nothing of the desktop shows through.
    // (The desktop may still be fading the box out over the board.)
    Image board;
    const auto onlyTheCircle = [&] {
        board = player_->CaptureBoard();
        return std::ranges::all_of(board.Pixels(), [](Rgb pixel) {
            return pixel == klikolov::testkit::kScreenWhite || pixel == klikolov::testkit::kScreenRed || pixel == klikolov::testkit::kScreenBlack;
        });
    };
    WaitUntil(onlyTheCircle, kSoon, 50ms);
    const auto red = klikolov::testkit::RedBounds(board);
    ASSERT_TRUE(red) << "the circle is gone";
    EXPECT_EQ(klikolov::testkit::CircleFault(board), "");
    EXPECT_TRUE(Opaque());
    for (Rgb pixel : board.Pixels())
        ASSERT_TRUE(pixel == klikolov::testkit::kScreenWhite || pixel == klikolov::testkit::kScreenRed || pixel == klikolov::testkit::kScreenBlack)
            << std::hex << pixel << " on the board";
    const Point centre = red->Centre();
    EXPECT_EQ(board.Pixel(centre), klikolov::testkit::kScreenRed);
    EXPECT_EQ(board.Pixel(centre.x, red->y - 1), klikolov::testkit::kScreenBlack) << "the disc has a black outline";
    EXPECT_EQ(board.Pixel(centre.x, red->y + red->height), klikolov::testkit::kScreenBlack);

    // A press on it is a catch and wipes it; a press on white is a wrong click.
    player_->PressOnBoard(centre);
    EXPECT_TRUE(WaitUntil([&] { return player_->CaptureBoard().All(klikolov::testkit::kScreenWhite); }, kSoon, 10ms))
        << "the caught circle stayed";
    ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(kCaughtCountLeft) != caughtZero; }, kSoon, 10ms))
        << "the catch was not counted";
    const Image one = player_->CaptureCount(kCaughtCountLeft);
    EXPECT_EQ(player_->CaptureCount(kWrongCountLeft), wrongZero);
    player_->PressOnBoard({centre.x < 150 ? 250 : 40, 20});
    EXPECT_TRUE(WaitUntil([&] { return player_->CaptureCount(kWrongCountLeft) == one; }, kSoon, 10ms))
        << "a press on white is no wrong click";
}

// Docks find the game's entry by the window's app id, or an X client's by its window class.
TEST_P(DesktopTest, TheWindowNamesItsDesktopEntry) {
    if (!desktop_->HasDesktopEntries()) GTEST_SKIP() << "this desktop matches no window to a desktop entry";
    ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
    const View main = player_->Main();
    EXPECT_EQ(main.appId, main.x11 ? klikolov::testkit::EntryWindowClass(KLIKOLOV_DESKTOP_ENTRY)
                                   : std::filesystem::path(KLIKOLOV_DESKTOP_ENTRY).stem().string());
}

TEST_P(DesktopTest, ExpertGivesA700By700Board) {
    ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
    ASSERT_TRUE(player_->Choose(Menu::Level, 2));  // "Expert"
    ASSERT_TRUE(WaitUntil([&] { return player_->ReadMain() && player_->Main().content.width == kExpertSide; }, kSoon,
                          20ms))
        << "the window is " << player_->Main().content << " after Expert";
    // The compositor keeps the window's corner where it was: the grown window is moved back onto the screen.
    desktop_->Centre(kMainTitle);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return player_->ReadMain() &&
                   player_->Main().content.y + player_->Main().content.height <= desktop_->OutputSize().height;
        },
        kSoon, 20ms));
    player_->SetBoard({kExpertSide, kExpertSide});
    EXPECT_TRUE(WaitUntil([&] { return player_->Settled() && player_->CaptureBoard().All(klikolov::testkit::kScreenWhite); }, kSoon,
                          20ms));
    const Rect content = player_->Main().content;
    const Image below = desktop_->Capture({content.x, player_->OnBoard({0, kExpertSide}).y, kExpertSide, 1});
    EXPECT_FALSE(below.All(klikolov::testkit::kScreenWhite)) << "the board reaches past y=699";
    EXPECT_EQ(content.width, kExpertSide) << "the window fits the board";
}

// Ctrl+X, "Koniec" and the close box (with "O hre" and "Autor" open) each end the process, every
// time. KLIKOLOV_EXIT_RUNS sets how many times in all (three by default); the figures are printed.
TEST_P(DesktopTest, EveryWayOfEndingEndsTheProcessEveryTime) {
    const char* setting = std::getenv("KLIKOLOV_EXIT_RUNS");
    const int runs = setting ? std::max(1, std::atoi(setting)) : 3;
    std::vector<double> seconds;
    int hung = 0;
    for (int run = 0; run < runs; ++run) {
        const int way = run % 3;
        SCOPED_TRACE(way == 0 ? "Ctrl+X" : way == 1 ? "Koniec" : "close box");
        // The compositor forgets the last game's window a moment after the game has gone: until it
        // has, that window would be taken for the new game's.
        ASSERT_TRUE(WaitUntil([&] { return !desktop_->FindView(kMainTitle); }, kSoon, 20ms));
        ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
        const auto asked = Clock::now();
        if (way == 0) {
            desktop_->KeyChord({KEY_LEFTCTRL, KEY_X});
        } else if (way == 1) {
            ASSERT_TRUE(player_->Choose(Menu::Game, klikolov::testkit::kExitItem));
        } else {
            // The close box ends the game whatever other windows of it are open.
            ASSERT_TRUE(OpenInformationWindow(klikolov::testkit::kAboutItem, kAboutTitle));
            ASSERT_TRUE(OpenInformationWindow(klikolov::testkit::kAuthorItem, kAuthorTitle));
            desktop_->Close(kMainTitle);
        }
        const auto status = desktop_->WaitForExit(10000ms);
        if (!status) {
            ++hung;
            ADD_FAILURE() << "run " << run << ": the game still runs 10 s after it was asked to end, its window "
                          << (desktop_->FindView(kMainTitle) ? "still there" : "gone");
            desktop_->CaptureScreen().WritePpm(::testing::TempDir() + "klikolov-hung-" + std::to_string(run) + ".ppm");
            desktop_->EndProgram();
            continue;
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - asked).count());
        EXPECT_TRUE(status->Exited() && status->Code() == 0) << status->Describe();
    }
    std::sort(seconds.begin(), seconds.end());
    if (!seconds.empty())
        std::cout << "ending under " << GetParam().name << ": " << runs << " runs, " << hung
                  << " hung; time to exit median " << seconds[seconds.size() / 2] * 1000 << " ms, worst "
                  << seconds.back() * 1000 << " ms\n";
}

// The keyboard shortcuts belong to the main window: they work whenever it is active, however it
// became active, and do nothing while "O hre" is. A press straight on the main window's menu bar
// while "O hre" is active activates the main window and opens a menu at once; the shortcuts must
// work after the item is chosen. (Where the open menu holds the keyboard focus itself, as with Qt
// on X under GNOME and the window managers, and under KWin 6, the focus comes back to the main
// window as the menu closes and Qt activates it then: of this table, only sway and KWin 5 show a
// main window left inactive after such a menu.)
TEST_P(DesktopTest, ShortcutsWorkAfterTheMainWindowIsActivatedThroughItsMenu) {
    for (const klikolov::testkit::MenuChoice& c : klikolov::testkit::kChoicesFromAnotherWindow) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WaitUntil([&] { return !desktop_->FindView(kMainTitle); }, kSoon, 20ms));
        ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
        const Image wrongZero = player_->CaptureCount(kWrongCountLeft);
        player_->PressOnBoard({150, 150});
        ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(kWrongCountLeft) != wrongZero; }, kSoon, 10ms));
        const Image wrongOne = player_->CaptureCount(kWrongCountLeft);

        // With "O hre" active, Ctrl+N is not the game's: the wrong click stays counted. The Return
        // after it closes "O hre" (its OK button has the focus): once it is gone, Ctrl+N has been
        // dealt with.
        ASSERT_TRUE(OpenAbout());
        desktop_->KeyChord({KEY_LEFTCTRL, KEY_N});
        desktop_->KeyChord({KEY_ENTER});
        ASSERT_TRUE(WaitUntil([&] { return !desktop_->FindView(kAboutTitle); }, kSoon, 20ms))
            << "Return did not reach \"O hre\"";
        EXPECT_EQ(player_->CaptureCount(kWrongCountLeft), wrongOne) << "Ctrl+N started a game from \"O hre\"";

        // "O hre" again, active; then straight to the main window's menu.
        ASSERT_TRUE(OpenAbout());
        ASSERT_TRUE(player_->Choose(c.menu, c.item));
        ASSERT_TRUE(BecomesActive(kMainTitle));
        if (c.menu == Menu::Level) {
            ASSERT_TRUE(WaitUntil([&] { return player_->ReadMain() && player_->Main().content.width == kExpertSide; },
                                  kSoon, 20ms));
            desktop_->Centre(kMainTitle);
            player_->SetBoard({kExpertSide, kExpertSide});
            ASSERT_TRUE(WaitUntil([&] { return player_->Settled(); }, kSoon, 20ms));
        } else {
            // "Nová hra" started a game already: its counts are back at 0. A press beside the circle
            // counts a wrong click again, for Ctrl+N to forget.
            ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(kWrongCountLeft) == wrongZero; }, kSoon, 10ms));
            const Image board = player_->CaptureBoard();
            player_->PressOnBoard(board.Pixel(5, 5) == klikolov::testkit::kScreenRed ? Point{290, 290} : Point{5, 5});
            ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(kWrongCountLeft) == wrongOne; }, kSoon, 10ms));
        }

        // Ctrl+N starts a game: the wrong click is forgotten and a circle comes.
        desktop_->KeyChord({KEY_LEFTCTRL, KEY_N});
        EXPECT_TRUE(WaitUntil([&] { return player_->CaptureCount(kWrongCountLeft) == wrongZero; }, kSoon, 10ms))
            << "Ctrl+N did nothing";
        EXPECT_TRUE(WaitUntil([&] { return CircleShown(); }, 3000ms, 10ms)) << "no circle after Ctrl+N";
        // Ctrl+P ends it.
        desktop_->KeyChord({KEY_LEFTCTRL, KEY_P});
        EXPECT_TRUE(desktop_->WaitForView(kEndBoxTitle, kSoon)) << "Ctrl+P did nothing";
        desktop_->EndProgram();
    }
}

// "O hre" behind the main window, chosen again from the menu, comes to the front and takes the focus.
TEST_P(DesktopTest, AnInformationWindowChosenAgainComesToTheFrontAndIsActive) {
    ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
    ASSERT_TRUE(OpenAbout());
    // The player moves both to the middle of the screen: "O hre" lies over the middle of the board.
    desktop_->Centre(kMainTitle);
    desktop_->Centre(kAboutTitle);
    ASSERT_TRUE(WaitUntil([&] { return player_->Settled(); }, kSoon, 20ms));
    ASSERT_TRUE(player_->WaitUntilShown(kAboutTitle));
    // As it looks in front.
    const Rect about = desktop_->FindView(kAboutTitle).value_or(View{}).content;
    const Image inFront = desktop_->Capture(about);

    // A press on the main window's board puts the main window in front: it counts a wrong click.
    const Image wrongZero = player_->CaptureCount(kWrongCountLeft);
    Point behind = player_->OnBoard({5, 150});
    for (const Point p : {Point{5, 150}, Point{295, 150}, Point{150, 290}, Point{150, 5}})
        if (!about.Contains(player_->OnBoard(p))) behind = player_->OnBoard(p);
    desktop_->Click(behind);
    ASSERT_TRUE(BecomesActive(kMainTitle));
    ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(kWrongCountLeft) != wrongZero; }, kSoon, 10ms));
    ASSERT_TRUE(WaitUntil([&] { return desktop_->Capture(about) != inFront; }, kSoon, 20ms))
        << "the main window did not come over \"O hre\"";

    // Chosen again, it shows itself whole, wherever the compositor puts it this time.
    ASSERT_TRUE(player_->Choose(Menu::Help, klikolov::testkit::kAboutItem));
    EXPECT_TRUE(BecomesActive(kAboutTitle)) << "\"O hre\" chosen again did not become active";
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto view = desktop_->FindView(kAboutTitle);
            return view && desktop_->Capture(view->content) == inFront;
        },
        kSoon, 20ms))
        << "\"O hre\" chosen again is not in front";
    // Where the desktop tells its stacking order, it stacks "O hre" topmost.
    const auto views = desktop_->Views();
    const auto front = std::max_element(views.begin(), views.end(),
                                        [](const View& a, const View& b) { return a.stacking < b.stacking; });
    ASSERT_NE(front, views.end());
    if (front->stacking >= 0) {
        EXPECT_EQ(front->title, kAboutTitle) << "\"" << front->title << "\" is stacked topmost";
    }
}

TEST_P(DesktopTest, CtrlXEndsTheProcessWithinTwoSeconds) {
    ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
    const auto asked = Clock::now();
    desktop_->KeyChord({KEY_LEFTCTRL, KEY_X});
    const auto status = desktop_->WaitForExit(2000ms);
    ASSERT_TRUE(status) << "the game still runs 2 s after Ctrl+X";
    EXPECT_TRUE(status->Exited() && status->Code() == 0) << status->Describe();
    std::cout << "Ctrl+X under " << GetParam().name << ": ended after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count() << " ms\n";
}

// Each test is named after its desktop.
std::string DesktopName(const ::testing::TestParamInfo<DesktopRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopTest, ::testing::ValuesIn(kDesktops), DesktopName);

// What only KWin tells: its frame around the window, a dialog's parent, the stacking order.
using KWinGameTest = DesktopTest;

TEST_P(KWinGameTest, TheWindowHasKWinsFrameWithItsTitle) {
    ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
    const auto main = kwin_->FindWindow(kMainTitle);
    ASSERT_TRUE(main);
    const Rect frame = main->frame;
    const Rect content = main->content;
    EXPECT_TRUE(frame.Contains({content.x, content.y}) &&
                frame.Contains({content.x + content.width - 1, content.y + content.height - 1}))
        << "frame " << frame << ", client " << content;
    EXPECT_GT(content.y - frame.y, 10) << "a title bar above the client";
    // KWin draws the title in its title bar.
    const Image titleBar = desktop_->Capture({frame.x, frame.y, frame.width, content.y - frame.y});
    EXPECT_FALSE(klikolov::testkit::InkRuns(titleBar, true, 3).empty()) << "no title in the title bar";
    EXPECT_TRUE(main->focused);
}

TEST_P(KWinGameTest, TheEndBoxBelongsToTheMainWindowBlocksTheBoardAndClosesWithOk) {
    ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
    const Image wrongZero = player_->CaptureCount(kWrongCountLeft);
    desktop_->KeyChord({KEY_LEFTCTRL, KEY_P});
    ASSERT_TRUE(desktop_->WaitForView(kEndBoxTitle, kSoon)) << "no end-of-game box";
    const auto box = kwin_->FindWindow(kEndBoxTitle);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->transientFor, kMainTitle);

    // A press on the board does nothing while the box waits; KWin keeps the box over its window.
    player_->PressOnBoard({20, 280});
    std::optional<KWinWindow> answer;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto main = kwin_->FindWindow(kMainTitle);
            answer = kwin_->FindWindow(kEndBoxTitle);
            return main && answer && answer->stacking > main->stacking;
        },
        kSoon, 20ms))
        << "the box is not in front of the main window";
    // Its OK button is its lowest line of text.
    const Image shown = desktop_->Capture(answer->content);
    const auto lines = klikolov::testkit::InkRuns(shown, false, 2);
    ASSERT_FALSE(lines.empty());
    const int okY = (lines.back().first + lines.back().second) / 2;
    const auto columns = klikolov::testkit::InkRuns(shown.Crop({0, lines.back().first, shown.Width(),
                                                       lines.back().second - lines.back().first + 1}),
                                           true, 8);
    ASSERT_FALSE(columns.empty());
    desktop_->Click({answer->content.x + (columns.front().first + columns.back().second) / 2, answer->content.y + okY});
    ASSERT_TRUE(WaitUntil([&] { return !desktop_->FindView(kEndBoxTitle); }, kSoon, 20ms)) << "OK did not close it";
    EXPECT_EQ(player_->CaptureCount(kWrongCountLeft), wrongZero) << "a press counted while the box was open";
    // Answered, the board takes presses again.
    player_->PressOnBoard({20, 280});
    EXPECT_TRUE(WaitUntil([&] { return player_->CaptureCount(kWrongCountLeft) != wrongZero; }, kSoon, 10ms));
}

// The game's windows have one size each, which only the level menu changes: none can be maximised
// or resized by a user, whichever way KWin offers.
TEST_P(KWinGameTest, NoWindowOfTheGameCanBeMaximisedOrResized) {
    enum class Way { Maximise, NewFrame, TitleBarDoubleClick };
    struct Case {
        const char* what;
        const char* title;
        int item;  // in the "Pomoc" menu; -1 for the main window
        Size client;
        Way way;
    };
    const Size infoClient{klikolov::testkit::kInfoWindow.width, klikolov::testkit::kInfoWindow.height};
    const Case cases[] = {
        {"the main window, KWin's maximise", kMainTitle, -1, {300, 328}, Way::Maximise},
        {"the main window, a new frame", kMainTitle, -1, {300, 328}, Way::NewFrame},
        {"the main window, a double-click on its title bar", kMainTitle, -1, {300, 328}, Way::TitleBarDoubleClick},
        {"\"O hre\", KWin's maximise", kAboutTitle, klikolov::testkit::kAboutItem, infoClient, Way::Maximise},
        {"\"O hre\", a new frame", kAboutTitle, klikolov::testkit::kAboutItem, infoClient, Way::NewFrame},
        {"\"O hre\", a double-click on its title bar", kAboutTitle, klikolov::testkit::kAboutItem, infoClient,
         Way::TitleBarDoubleClick},
        {"\"Autor\", KWin's maximise", kAuthorTitle, klikolov::testkit::kAuthorItem, infoClient, Way::Maximise},
        {"\"Autor\", a new frame", kAuthorTitle, klikolov::testkit::kAuthorItem, infoClient, Way::NewFrame},
        {"\"Autor\", a double-click on its title bar", kAuthorTitle, klikolov::testkit::kAuthorItem, infoClient,
         Way::TitleBarDoubleClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WaitUntil([&] { return !desktop_->FindView(kMainTitle); }, kSoon, 20ms));
        ASSERT_TRUE(StartGame()) << desktop_->ProgramOutput();
        if (c.item >= 0) {
            ASSERT_TRUE(player_->Choose(Menu::Help, c.item));
            ASSERT_TRUE(BecomesActive(c.title));
            ASSERT_TRUE(player_->WaitUntilShown(c.title));
        }
        const auto before = kwin_->FindWindow(c.title);
        ASSERT_TRUE(before);
        // The main window's client area lies below its menu bar.
        const int menuBar = c.item < 0 ? player_->OnBoard({0, 0}).y - before->content.y : 0;
        EXPECT_EQ(before->content.width, c.client.width);
        EXPECT_EQ(before->content.height - menuBar, c.client.height);
        switch (c.way) {
        case Way::Maximise:
            kwin_->Maximise(c.title);
            break;
        case Way::NewFrame:
            kwin_->SetFrame(c.title, {before->frame.x, before->frame.y, before->frame.width + 200,
                                      before->frame.height + 150});
            break;
        case Way::TitleBarDoubleClick:
            kwin_->DoubleClick({before->frame.x + before->frame.width / 4, (before->frame.y + before->content.y) / 2});
            break;
        }
        // The window would change within a moment: it keeps its place and size all that time.
        std::optional<KWinWindow> after;
        EXPECT_FALSE(WaitUntil(
            [&] {
                after = kwin_->FindWindow(c.title);
                return !after || after->frame != before->frame || after->content != before->content;
            },
            klikolov::testkit::kSoon / 5, 50ms))
            << "frame " << before->frame << " and client " << before->content << " became "
            << (after ? after->frame : Rect{}) << " and " << (after ? after->content : Rect{});
        desktop_->EndProgram();
    }
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinGameTest, ::testing::Values(kDesktops[4]), DesktopName);

}  // namespace
