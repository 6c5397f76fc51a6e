// Klikolov.exe, the Windows build from the player's zip, played under Wine on its own X server: Wine
// shows Windows' windows as X windows, so real X keys and presses reach the game and its pixels can
// be read back. scripts/windows-test.sh sets KLIKOLOV_WINDOWS_EXE, KLIKOLOV_WINE, KLIKOLOV_WINESERVER
// and a private WINEPREFIX.
#include "XPlayer.h"
#include "XSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace klikolov::testkit;
using klikolov::testkit::Clock;
using klikolov::testkit::WaitUntil;

// Wine starts a program in a few seconds, but the first start in a new prefix sets up its services.
constexpr auto kStartUp = 60s;

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A white spot of the board well away from whatever red is on it.
Point AwayFromTheRed(const Image& board) {
    const auto red = RedBounds(board);
    return red && red->x < board.Width() / 2 ? Point{board.Width() - 20, board.Height() - 20} : Point{20, 20};
}

// Whether a window that stands over the board has painted itself: it shows text, and a colour the
// board never has (the board is white, red and black only; a box has its grey button row). Until
// then the screen there still shows the board, circle and all.
bool PaintedOverTheBoard(XSession& session, XWindowId window) {
    const auto info = session.Info(window);
    if (!info || !info->mapped) return false;
    const Image image = session.Capture(window, {0, 0, info->geometry.width, info->geometry.height});
    bool ownColour = false;
    for (int y = 0; y < image.Height() && !ownColour; ++y)
        for (int x = 0; x < image.Width() && !ownColour; ++x) {
            const Rgb p = image.Pixel(x, y);
            ownColour = p != klikolov::testkit::kScreenWhite && p != klikolov::testkit::kScreenRed && p != klikolov::testkit::kScreenBlack;
        }
    return ownColour && !InkRuns(image, true, 0).empty();
}

// Ends this Wine prefix's server and every Windows program it serves, and waits until they are gone.
void EndWine() {
    const std::string wineserver = Setting("KLIKOLOV_WINESERVER");
    if (wineserver.empty()) return;
    const std::string quoted = "'" + wineserver + "'";
    if (std::system((quoted + " -k 2>/dev/null; " + quoted + " -w").c_str()) != 0)
        std::cerr << "wineserver -k did not succeed\n";
}

// Saves the screen as a PPM picture in $KLIKOLOV_SCREENSHOTS, when set, for looking at the game.
void SaveScreen(XSession& session, const std::string& name) {
    const std::string folder = Setting("KLIKOLOV_SCREENSHOTS");
    if (!folder.empty()) session.CaptureScreen().WritePpm(std::filesystem::path(folder) / (name + ".ppm"));
}

// When each of the first `count` circles of a game appeared, in ms after Ctrl+N.
std::vector<double> TickTimes(XPlayer& player, int count) {
    player.Keys({XK_Control_L, XK_n});
    const auto started = Clock::now();
    std::vector<double> times;
    std::optional<Rect> last;
    WaitUntil(
        [&] {
            const auto red = RedBounds(player.CaptureBoard());
            if (red && red != last) {
                times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                last = red;
            }
            return static_cast<int>(times.size()) == count;
        },
        std::chrono::milliseconds(1000 * count + 3000), 3ms);
    return times;
}

void PrintTicks(const std::string& name, const std::vector<double>& times) {
    if (times.empty()) {
        std::printf("%-30s no circle appeared\n", name.c_str());
        return;
    }
    double worst = 0;
    for (std::size_t i = 0; i < times.size(); ++i)
        worst = std::max(worst, std::abs(times[i] - static_cast<double>(i + 1) * 1000));
    const double period =
        times.size() > 1 ? (times.back() - times.front()) / static_cast<double>(times.size() - 1) : NAN;
    std::printf("%-30s %2zu ticks: first circle %7.1f ms, mean period %7.1f ms, worst off the 1-s beat %6.1f ms\n",
                name.c_str(), times.size(), times.front(), period, worst);
}

// One run of Klikolov.exe under Wine on its own X server, its main window found.
class WineGame : public ::testing::Test {
protected:
    void SetUp() override {
        // Run without Wine and the Windows build there is nothing to play: that fails, so that a run
        // that did nothing is never taken for a pass.
        if (Setting("KLIKOLOV_WINDOWS_EXE").empty() || Setting("KLIKOLOV_WINE").empty())
            FAIL() << "KLIKOLOV_WINDOWS_EXE and KLIKOLOV_WINE are not set: scripts/windows-test.sh sets them up "
                      "and runs this program";
        session_ = std::make_unique<XSession>(Size{1280, 1024});
        session_->Launch(Setting("KLIKOLOV_WINE"), {Setting("KLIKOLOV_WINDOWS_EXE")});
        player_ = std::make_unique<XPlayer>(*session_);
        ASSERT_TRUE(player_->FindTheGame(kStartUp)) << session_->ProgramOutput();
    }

    void TearDown() override {
        if (session_ && HasFailure()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string file = ::testing::TempDir() + "klikolov-wine-" + info->name() + ".ppm";
            if (session_->CaptureScreen().WritePpm(file)) std::cerr << "the screen is saved as " << file << '\n';
            std::cerr << "Wine's output:\n" << session_->ProgramOutput() << '\n';
        }
        // Wine's helper processes hold on to this X server: end them before it goes.
        EndWine();
        player_.reset();
        session_.reset();
    }

    void PressOnBoard(Point p) { session_->Click(player_->ToRoot(p)); }
    std::optional<Rect> WaitForCircle(Milliseconds timeout) {
        std::optional<Rect> red;
        WaitUntil([&] { return (red = RedBounds(player_->CaptureBoard())).has_value(); }, timeout, 2ms);
        return red;
    }

    std::unique_ptr<XSession> session_;
    std::unique_ptr<XPlayer> player_;
};

TEST_F(WineGame, ShowsAWhite300By303BoardUnderTheMenuBarAndBothCountsAtZero) {
    SaveScreen(*session_, "start");
    EXPECT_EQ(session_->Geometry(player_->Main()).width, kStartBoard.width);
    EXPECT_TRUE(player_->CaptureBoard().All(klikolov::testkit::kScreenWhite));
    EXPECT_FALSE(player_->CaptureBoard({0, kStartBoard.height, kStartBoard.width, 1}).All(klikolov::testkit::kScreenWhite))
        << "the board reaches past y=302";
    const Image caught = player_->CaptureCount(Count::Caught);
    EXPECT_FALSE(caught.All(caught.Pixel(0, 0))) << "the caught count shows nothing";
    EXPECT_EQ(caught, player_->CaptureCount(Count::WrongClicks)) << "the two counts do not read the same";
}

TEST_F(WineGame, CtrlNGivesARedCircleAPressCatchesItAndAPressOnWhiteIsAWrongClick) {
    const Image caughtZero = player_->CaptureCount(Count::Caught);
    const Image wrongZero = player_->CaptureCount(Count::WrongClicks);

    player_->Keys({XK_Control_L, XK_n});
    const auto started = Clock::now();
    ASSERT_TRUE(WaitForCircle(3000ms)) << "no circle within 3 s of Ctrl+N";
    EXPECT_GE(Clock::now() - started, 800ms) << "the first circle came before its tick";
    const Image board = player_->CaptureBoard();
    SaveScreen(*session_, "circle");
    EXPECT_EQ(CircleFault(board), "");

    const auto centre = RedPoint(board);
    ASSERT_TRUE(centre);
    PressOnBoard(*centre);
    EXPECT_TRUE(WaitUntil([&] { return player_->CaptureBoard().All(klikolov::testkit::kScreenWhite); }, kSoon))
        << "the caught circle stayed on the board";
    ASSERT_TRUE(WaitUntil([&] { return player_->CaptureCount(Count::Caught) != caughtZero; }, kSoon))
        << "the caught count did not change";
    const Image caughtOne = player_->CaptureCount(Count::Caught);
    EXPECT_EQ(player_->CaptureCount(Count::WrongClicks), wrongZero) << "a catch counted as a wrong click";

    PressOnBoard(AwayFromTheRed(player_->CaptureBoard()));
    EXPECT_TRUE(WaitUntil([&] { return player_->CaptureCount(Count::WrongClicks) == caughtOne; }, kSoon))
        << "the wrong-click count does not read as the caught count's \"1\"";
    EXPECT_EQ(player_->CaptureCount(Count::Caught), caughtOne) << "a wrong click changed the caught count";
}

TEST_F(WineGame, CtrlPShowsKoniecHryAndTheBoardTakesNoPressUntilItIsAnswered) {
    player_->Keys({XK_Control_L, XK_n});
    ASSERT_TRUE(WaitForCircle(3000ms)) << "no circle within 3 s of Ctrl+N";
    const Image wrongZero = player_->CaptureCount(Count::WrongClicks);

    player_->Keys({XK_Control_L, XK_p});
    const auto box = session_->WaitForWindow(kEndBoxTitle, kSoon);
    ASSERT_TRUE(box) << "no message box titled " << kEndBoxTitle;
    ASSERT_TRUE(WaitUntil([&] { return PaintedOverTheBoard(*session_, *box); }, kSoon)) << "the message box never showed";
    SaveScreen(*session_, "koniec-hry");
    // The box stands over the board, and Windows redraws it when a press on the blocked window
    // activates it: what must not change is the circle (no tick, no catch) and the counts.
    const Image board = player_->CaptureBoard();
    const auto circle = RedBounds(board);
    PressOnBoard(AwayFromTheRed(board));
    EXPECT_FALSE(WaitUntil(
        [&] {
            return RedBounds(player_->CaptureBoard()) != circle ||
                   player_->CaptureCount(Count::WrongClicks) != wrongZero;
        },
        1500ms, 5ms))
        << "the board changed while the game was interrupted";

    player_->KeysTo(*box, {XK_Return});
    EXPECT_TRUE(WaitUntil([&] { return !session_->IsMapped(*box); }, kSoon)) << "OK did not close the box";
    PressOnBoard(AwayFromTheRed(player_->CaptureBoard()));
    EXPECT_TRUE(WaitUntil([&] { return player_->CaptureCount(Count::WrongClicks) != wrongZero; }, kSoon))
        << "the board takes no press after the box was answered";
}

TEST_F(WineGame, ExpertGivesA700By700BoardAndOHreOpens) {
    constexpr int kExpert = 2;
    ASSERT_TRUE(player_->Choose(Menu::Level, kExpert));
    player_->SetBoard({700, 700});
    EXPECT_TRUE(WaitUntil(
        [&] {
            return session_->Geometry(player_->Main()).width == 700 && player_->CaptureBoard().All(klikolov::testkit::kScreenWhite) &&
                   !player_->CaptureBoard({0, 700, 700, 1}).All(klikolov::testkit::kScreenWhite);
        },
        kSoon))
        << "the board is no white 700 x 700 square; the window is " << session_->Geometry(player_->Main());

    ASSERT_TRUE(player_->Choose(Menu::Help, kAboutItem));
    const auto info = session_->WaitForWindow(kAboutTitle, kSoon);
    ASSERT_TRUE(info) << "no window titled " << kAboutTitle;
    EXPECT_TRUE(WaitUntil([&] { return player_->Painted(*info); }, kSoon)) << "the window never showed";
    SaveScreen(*session_, "expert-and-o-hre");
}

TEST_F(WineGame, CtrlXEndsTheProgram) {
    player_->Keys({XK_Control_L, XK_x});
    const auto exit = session_->WaitForExit(10s);
    ASSERT_TRUE(exit) << "the program is still running";
    EXPECT_TRUE(exit->Exited() && exit->Code() == 0) << "the program " << exit->Describe();
}

// The tick schedule under Wine beside the native program's, printed for the record and not judged:
// Wine's timers and a shared machine both move it.
TEST_F(WineGame, TickFiguresBesideTheNativeProgram) {
    constexpr int kTicks = 8;
    const auto wine = TickTimes(*player_, kTicks);
    EndWine();

    XSession native(Size{1280, 1024});
    native.Launch(KLIKOLOV_BINARY, {}, {{"QT_QPA_PLATFORM", "xcb"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
    XPlayer nativePlayer(native);
    ASSERT_TRUE(nativePlayer.FindTheGame(10s)) << native.ProgramOutput();
    const auto own = TickTimes(nativePlayer, kTicks);

    PrintTicks("ticks, native program (xcb)", own);
    PrintTicks("ticks, Klikolov.exe under Wine", wine);
    EXPECT_EQ(wine.size(), static_cast<std::size_t>(kTicks)) << "Wine showed fewer circles than ticks";
}

}  // namespace
