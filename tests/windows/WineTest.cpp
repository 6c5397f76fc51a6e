// What only Wine shows of Klikolov.exe, the Windows build from the player's zip, beside the
// desktops' shared checks (the table's Wine row, tests/desktop/DesktopTest.cpp): its tick schedule
// under Wine beside the native program's. ctest sets KLIKOLOV_WINDOWS_EXE, KLIKOLOV_WINE,
// KLIKOLOV_WINESERVER and the shared WINEPREFIX (label windows).
#include "Player.h"
#include "ScreenOnFailure.h"
#include "WineDesktop.h"
#include "XDesktop.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace klikolov::testkit;

// When each of the first `count` circles of a game appeared, in ms after Ctrl+N.
std::vector<double> TickTimes(Desktop& desktop, Player& player, int count) {
    desktop.KeyChord({KEY_LEFTCTRL, KEY_N});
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

// The tick schedule under Wine beside the native program's, printed for the record and not judged:
// Wine's timers and a shared machine both move it.
TEST(WineGame, TickFiguresBesideTheNativeProgram) {
    constexpr int kTicks = 8;
    const char* exe = std::getenv("KLIKOLOV_WINDOWS_EXE");
    ASSERT_TRUE(exe) << "KLIKOLOV_WINDOWS_EXE is not set: ctest sets it (label windows)";
    std::vector<double> wine;
    {
        const auto desktop = WineDesktop::FromEnvironment();
        ScreenOnFailure screen(*desktop);
        Player player(*desktop);
        ASSERT_TRUE(player.StartGame(exe)) << desktop->ProgramOutput();
        wine = TickTimes(*desktop, player, kTicks);
    }

    XDesktop native;
    ScreenOnFailure screen(native);
    Player nativePlayer(native);
    ASSERT_TRUE(nativePlayer.StartGame(KLIKOLOV_BINARY)) << native.ProgramOutput();
    const auto own = TickTimes(native, nativePlayer, kTicks);

    PrintTicks("ticks, native program (xcb)", own);
    PrintTicks("ticks, Klikolov.exe under Wine", wine);
    EXPECT_EQ(wine.size(), static_cast<std::size_t>(kTicks)) << "Wine showed fewer circles than ticks";
}

}  // namespace
