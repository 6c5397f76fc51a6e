// The real game as a Wayland client of a headless sway, played with the compositor's own virtual
// pointer and keyboard and read back from the compositor's screen: an opaque board over a coloured
// desktop, catches and wrong clicks, the end-of-game box, a level, its desktop identity, its end.
#include "Player.h"
#include "WaylandSession.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
using klikolov::play::kEndBoxTitle;
using klikolov::play::kMainTitle;
using klikolov::play::kOHreTitle;
using klikolov::play::kStartBoard;
using klikolov::play::kWrongCountLeft;
using xsession::Clock;
using xsession::Image;
using xsession::Point;
using xsession::Rect;
using xsession::Rgb;
using xsession::Size;
using xsession::View;
using xsession::WaitUntil;
using xsession::WaylandSession;

using klikolov::play::kSoon;  // the deadline for what the game does at once
constexpr auto kStartUp = 15000ms;
constexpr Rgb kDesktop = 0x2050A0;  // no colour the game paints
constexpr int kExpertSide = 700;

class WaylandGameTest : public ::testing::Test {
protected:
    void SetUp() override { session_ = std::make_unique<WaylandSession>(Size{1280, 1024}, kDesktop); }

    void TearDown() override {
        if (!session_ || !HasFailure()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string file = ::testing::TempDir() + "klikolov-wayland-" + info->name() + ".ppm";
        if (session_->CaptureScreen().WritePpm(file)) std::cerr << "the screen is saved as " << file << '\n';
        std::cerr << "the game's output:\n" << session_->ProgramOutput() << '\n';
    }

    // Starts the game and waits until its main window shows the white board under its menu bar.
    ::testing::AssertionResult StartGame() {
        session_->Launch(KLIKOLOV_BINARY, {{"QT_QPA_PLATFORM", "wayland"}});
        const auto view = session_->WaitForView(kMainTitle, kStartUp);
        if (!view) return ::testing::AssertionFailure() << "no window titled " << kMainTitle << " appeared";
        main_ = *view;
        // Painted, and where the compositor put it: the same place twice in a row.
        const bool painted = WaitUntil([&] { return Settled(); }, kStartUp, 50ms);
        if (!painted) return ::testing::AssertionFailure() << "the main window shows no white board";
        return ::testing::AssertionSuccess();
    }

    // Reads the window's place and where its board begins; true once both are as they were at the
    // last reading. Qt may draw its own decoration on the window's surface until the compositor
    // offers its own, so the board's top within the surface can change after the window appears.
    bool Settled() {
        const View before = main_;
        const int topBefore = boardTop_;
        if (const auto now = session_->FindView(kMainTitle)) main_ = *now;
        const Image window = session_->Capture(main_.content);
        boardTop_ = 0;
        for (int y = 1; y + kStartBoard.height <= window.Height() && boardTop_ == 0; ++y)
            if (window.Crop({0, y, window.Width(), 1}).All(xsession::kWhite) &&
                !window.Crop({0, y - 1, window.Width(), 1}).All(xsession::kWhite))
                boardTop_ = y;
        return boardTop_ != 0 && boardTop_ == topBefore && main_.content == before.content;
    }

    Point OnBoard(Point p) const { return {main_.content.x + p.x, main_.content.y + boardTop_ + p.y}; }
    Image CaptureBoard() {
        const Point at = OnBoard({0, 0});
        return session_->Capture({at.x, at.y, board_.width, board_.height});
    }
    Image CaptureCount(int left) {
        const Point at = OnBoard({left, board_.width + kCountRowGap});
        return session_->Capture({at.x, at.y, kCountArea.width, kCountArea.height});
    }
    void PressOnBoard(Point p) { session_->Click(OnBoard(p)); }

    // Presses the menu's title on the menu bar, then chooses its last item with the keyboard.
    ::testing::AssertionResult ChooseLastItem(int menu) { return ChooseWithKey(menu, KEY_UP); }
    // ... or its first.
    ::testing::AssertionResult ChooseFirstItem(int menu) { return ChooseWithKey(menu, KEY_DOWN); }

    // Presses the menu's title, then the key that selects an item, then Enter.
    ::testing::AssertionResult ChooseWithKey(int menu, int key) {
        // Just after it maps a window, the compositor may still move it (its decoration is settled a
        // moment later): a press aimed at the menu bar can then land on the board. The window's place
        // and its menu bar are read until they agree twice in a row, and a press that opened nothing
        // is made again from a fresh reading.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<std::pair<int, int>> titles;
            if (!WaitUntil(
                    [&] {
                        if (!Settled()) return false;
                        titles = xsession::InkRuns(
                            session_->Capture({main_.content.x, main_.content.y, main_.content.width, boardTop_}),
                            true, 6);
                        return titles.size() == 3;
                    },
                    kSoon, 50ms))
                return ::testing::AssertionFailure() << "the menu bar shows " << titles.size() << " titles";
            const auto& title = titles[static_cast<std::size_t>(menu)];
            session_->Click({main_.content.x + (title.first + title.second) / 2, main_.content.y + boardTop_ / 2});
            // The menu has dropped down once the white board under its title is covered by its items.
            const Point under = OnBoard({title.first, 0});
            if (WaitUntil([&] { return !session_->Capture({under.x, under.y, 100, 40}).All(xsession::kWhite); },
                          2000ms, 10ms)) {
                session_->KeyChord({key});
                session_->KeyChord({KEY_ENTER});
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "the menu did not drop down";
    }

    std::unique_ptr<WaylandSession> session_;
    View main_;
    int boardTop_ = 0;
    Size board_ = kStartBoard;
};

TEST_F(WaylandGameTest, AnOpaqueBoardOverTheDesktopPlayedWithRealPressesAndKeys) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    EXPECT_EQ(main_.content.width, kStartBoard.width);
    EXPECT_TRUE(CaptureBoard().All(xsession::kWhite));
    const Image below = session_->Capture({main_.content.x, OnBoard({0, kStartBoard.height}).y, kStartBoard.width, 1});
    EXPECT_FALSE(below.All(xsession::kWhite)) << "the board reaches past y=302";

    const Image caughtZero = CaptureCount(kCaughtCountLeft);
    const Image wrongZero = CaptureCount(kWrongCountLeft);
    EXPECT_EQ(caughtZero, wrongZero) << "both counts start at 0";

    session_->KeyChord({KEY_LEFTCTRL, KEY_N});
    ASSERT_TRUE(WaitUntil([&] { return klikolov::play::RedBounds(CaptureBoard()).has_value(); }, 3000ms, 10ms))
        << "no circle after Ctrl+N";

    // Ctrl+P: the end-of-game box blocks presses until it is answered; the circle stays.
    session_->KeyChord({KEY_LEFTCTRL, KEY_P});
    ASSERT_TRUE(session_->WaitForView(kEndBoxTitle, kSoon)) << "no end-of-game box";
    PressOnBoard({20, 280});
    // sway raised the pressed main window over the box (no Wayland compositor knows of modality);
    // the player brings the box back to the front and answers it.
    session_->Command(std::string("[title=\"") + kEndBoxTitle + "\"] focus");
    ASSERT_TRUE(WaitUntil([&] { return session_->FindView(kEndBoxTitle).value_or(View{}).focused; }, kSoon, 20ms));
    session_->KeyChord({KEY_ENTER});
    ASSERT_TRUE(WaitUntil([&] { return !session_->FindView(kEndBoxTitle); }, kSoon, 20ms)) << "the box stayed";
    // The key that closed the box reached the game after the press, over the same connection: the
    // game has handled the press, and must not have counted it (a count painted late still shows
    // in the wrong-click count checked after the catch below).
    EXPECT_EQ(CaptureCount(kWrongCountLeft), wrongZero) << "a press counted while the box was open";
    EXPECT_EQ(CaptureCount(kCaughtCountLeft), caughtZero) << "a press counted while the box was open";

    // The circle: exactly red inside, black around, on white; nothing of the desktop shows through.
    const Image board = CaptureBoard();
    const auto red = klikolov::play::RedBounds(board);
    ASSERT_TRUE(red) << "the circle is gone";
    EXPECT_FALSE(board.Any(kDesktop)) << "the desktop shows through the board";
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

TEST_F(WaylandGameTest, ExpertGivesA700By700BoardAndTheWindowNamesItsDesktopEntry) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    // Docks find the game's entry by the window's app id.
    EXPECT_EQ(main_.appId + ".desktop", std::filesystem::path(KLIKOLOV_DESKTOP_ENTRY).filename().string());

    ASSERT_TRUE(ChooseLastItem(1));  // "Úroveň", "Expert"
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (const auto now = session_->FindView(kMainTitle)) main_ = *now;
            return main_.content.width == kExpertSide;
        },
        kSoon, 20ms))
        << "the window is " << main_.content << " after Expert";
    // The compositor keeps the window's corner where it was: the grown window is moved back onto the screen.
    session_->Command("[pid=" + std::to_string(main_.pid) + "] move position center");
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (const auto now = session_->FindView(kMainTitle)) main_ = *now;
            return main_.content.y + main_.content.height <= session_->OutputSize().height;
        },
        kSoon, 20ms));
    board_ = {kExpertSide, kExpertSide};
    EXPECT_TRUE(WaitUntil([&] { return CaptureBoard().All(xsession::kWhite); }, kSoon, 20ms));
    const Image below = session_->Capture({main_.content.x, OnBoard({0, kExpertSide}).y, kExpertSide, 1});
    EXPECT_FALSE(below.All(xsession::kWhite)) << "the board reaches past y=699";
}

// "O hre", open but behind the main window, chosen again from the menu comes to the front and takes
// the focus.
TEST_F(WaylandGameTest, OHreChosenAgainComesToTheFrontAndIsActive) {
    ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
    const auto focused = [&](const char* title) {
        return WaitUntil([&] { return session_->FindView(title).value_or(View{}).focused; }, kSoon, 20ms);
    };
    ASSERT_TRUE(ChooseFirstItem(2));  // "Pomoc", "O hre"
    ASSERT_TRUE(focused(kOHreTitle)) << "\"O hre\" did not open active";
    const auto about = session_->FindView(kOHreTitle);
    ASSERT_TRUE(about);
    // sway centres both windows, "O hre" over the board; a press on the board beside it brings the
    // main window over it.
    ASSERT_TRUE(about->content.x > OnBoard({40, 0}).x) << "\"O hre\" covers the board's left edge";
    PressOnBoard({20, kStartBoard.height / 2});
    ASSERT_TRUE(focused(kMainTitle)) << "the press on the board did not arrive";
    ASSERT_TRUE(WaitUntil([&] { return session_->Capture(about->content).All(xsession::kWhite); }, kSoon, 20ms))
        << "the main window did not come over \"O hre\"";

    ASSERT_TRUE(ChooseFirstItem(2));
    EXPECT_TRUE(focused(kOHreTitle)) << "\"O hre\" chosen again is not active";
    EXPECT_TRUE(WaitUntil([&] { return !xsession::InkRuns(session_->Capture(about->content), false, 2).empty(); },
                          kSoon, 20ms))
        << "\"O hre\" chosen again stayed behind the main window";
}

// Ctrl+X, "Koniec" and the close box each end the process, every time. KLIKOLOV_EXIT_RUNS sets how
// many times in all (three by default); the figures are printed.
TEST_F(WaylandGameTest, EveryWayOfEndingEndsTheProcessEveryTime) {
    const char* setting = std::getenv("KLIKOLOV_EXIT_RUNS");
    const int runs = setting ? std::max(1, std::atoi(setting)) : 3;
    std::vector<double> seconds;
    int hung = 0;
    for (int run = 0; run < runs; ++run) {
        const int way = run % 3;
        SCOPED_TRACE(way == 0 ? "Ctrl+X" : way == 1 ? "Koniec" : "close box");
        // The compositor forgets the last game's window a moment after the game has gone: until it
        // has, that window would be taken for the new game's.
        ASSERT_TRUE(WaitUntil([&] { return !session_->FindView(kMainTitle); }, kSoon, 20ms));
        ASSERT_TRUE(StartGame()) << session_->ProgramOutput();
        const auto asked = Clock::now();
        if (way == 0) {
            session_->KeyChord({KEY_LEFTCTRL, KEY_X});
        } else if (way == 1) {
            ASSERT_TRUE(ChooseLastItem(0));  // "Hra", "Koniec"
        } else {
            session_->Command("[pid=" + std::to_string(main_.pid) + "] kill");
        }
        const auto status = session_->WaitForExit(10000ms);
        if (!status) {
            ++hung;
            ADD_FAILURE() << "run " << run << ": the game still runs 10 s after it was asked to end, its window "
                          << (session_->FindView(kMainTitle) ? "still there" : "gone");
            session_->CaptureScreen().WritePpm(::testing::TempDir() + "klikolov-hung-" + std::to_string(run) + ".ppm");
            session_->EndProgram();
            continue;
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - asked).count());
        EXPECT_TRUE(status->Exited() && status->Code() == 0) << status->Describe();
    }
    std::sort(seconds.begin(), seconds.end());
    if (!seconds.empty())
        std::cout << "ending under sway: " << runs << " runs, " << hung << " hung; time to exit median "
                  << seconds[seconds.size() / 2] * 1000 << " ms, worst " << seconds.back() * 1000 << " ms\n";
}

}  // namespace
