// Whole-program figures of Klikolov!: the real game beside a floor reference on a private Xvfb, measured from outside.
//
// Input is real X input (XTEST); what the game shows is read back from the X server (MIT-SHM reads of the
// root window); times are CLOCK_MONOTONIC. A change seen by a read happened after the start of the read
// before it and before the reply of the read that saw it: each figure is taken at that reply (an upper
// bound) and printed with the worst such window, the polling resolution that bounds it.
//
// Usage: klikolov_figures [--verbose] [--quick | --press] [game floor press-probe]
//   --verbose  a line for every run, tick and press, and the memory lines of /proc, before the table
//   --quick    start-up and memory only, 8 runs each: for trying a change to the game
//   --press    the press figure only (60 presses on the expert board): for comparing two builds of the
//              game, run alternately
#include "Player.h"
#include "XDesktop.h"
#include "Probes.h"
#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using figures::Box;
using figures::NowMs;
using figures::SleepMs;
using klikolov::testkit::Player;
using klikolov::testkit::Process;
using namespace std::chrono_literals;

constexpr int kTicks = 20;
constexpr double kTickMs = 1000;
constexpr int kStartUpRuns = 15;      // of each program, alternating, after one unmeasured run of each
constexpr std::size_t kPressSamples = 60;  // three games: a median that one busy moment cannot move
constexpr std::size_t kPressOnlySamples = 60;
constexpr int kProbeSamples = 200;
constexpr double kIdleMs = 10000;
constexpr int kExpertSide = 700;
constexpr int kExpert = 2;  // the item of "Úroveň"
using klikolov::testkit::kScreenRed;
using klikolov::testkit::kScreenWhite;

// Pauses between reads: close to an expected change, and while nothing is due.
constexpr double kFinePauseMs = 0.2;
constexpr double kCoarsePauseMs = 5.0;
constexpr double kStartUpPauseMs = 0.1;

struct Programs {
    std::filesystem::path game;
    std::filesystem::path floor;
    std::filesystem::path probe;
};

double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest rank: the smallest value with at least p of the samples at or below it.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

double Max(const std::vector<double>& v) { return v.empty() ? NAN : *std::max_element(v.begin(), v.end()); }

// What one read saw: the reply time of the first read that showed the change, and how long before it the
// change may have happened (back to the start of the read before).
struct Sighting {
    bool found = false;
    double at = 0;
    double window = 0;
};

struct TickRun {
    std::vector<double> at;      // circle k+1 appeared this long after Ctrl+N
    std::vector<double> window;  // and its polling resolution
    double FirstDelay() const { return at.empty() ? NAN : at.front(); }
    double MeanPeriod() const {
        return at.size() < 2 ? NAN : (at.back() - at.front()) / static_cast<double>(at.size() - 1);
    }
    double Deviation(std::size_t i) const { return at[i] - static_cast<double>(i + 1) * kTickMs; }
    double WorstDeviation() const {
        double worst = at.empty() ? NAN : 0;
        for (std::size_t i = 0; i < at.size(); ++i) worst = std::max(worst, std::abs(Deviation(i)));
        return worst;
    }
    // The timer's own steadiness: each later circle against the first one's beat, so that what the
    // command took to reach the game drops out.
    double WorstBeatDeviation() const {
        double worst = at.size() < 2 ? NAN : 0;
        for (std::size_t i = 1; i < at.size(); ++i)
            worst = std::max(worst, std::abs(at[i] - at.front() - static_cast<double>(i) * kTickMs));
        return worst;
    }
    double WholeGame() const { return at.size() == kTicks ? at.back() : NAN; }
    // The least-squares slope of the deviations, times the game's length: how far the beat wanders.
    double Drift() const {
        if (at.size() < 2) return NAN;
        const double n = static_cast<double>(at.size());
        double sk = 0, sd = 0, skk = 0, skd = 0;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const double k = static_cast<double>(i + 1);
            const double d = Deviation(i);
            sk += k;
            sd += d;
            skk += k * k;
            skd += k * d;
        }
        const double slope = (n * skd - sk * sd) / (n * skk - sk * sk);
        return slope * (n - 1);
    }
};

struct StartUpRun {
    double ms = NAN;
    double window = NAN;
    long peakKiB = 0;
};

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

class Bench {
public:
    Bench(Programs programs, bool verbose, bool quick)
        : programs_(std::move(programs)),
          verbose_(verbose),
          quick_(quick),
          session_(desktop_.Session()),
          reader_(session_.Reader()) {
        desktop_.PlayEveryProgram();
        desktop_.LeaveFocusToProgram();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    void Run();
    void RunPresses();

private:
    std::unique_ptr<Process> Launch(const std::filesystem::path& program, const std::string& log,
                                    const std::vector<std::string>& arguments = {}) {
        return session_.Start(program, arguments, klikolov::testkit::GameEnvironment(), log);
    }

    // Reads the box until `test` holds or the deadline passes. `since`: when the change could first happen.
    Sighting Watch(const Box& box, const std::function<bool(const std::uint32_t*)>& test, double since,
                   double deadline, const std::function<double(double)>& pause) {
        double previousStart = since;
        for (;;) {
            const double start = NowMs();
            const std::uint32_t* pixels = reader_.Read(box);
            const double end = NowMs();
            if (test(pixels)) return {true, end, end - previousStart};
            previousStart = start;
            if (end > deadline) return {};
            SleepMs(pause(end));
        }
    }
    bool BoardWhite(const Box& box) { return figures::AllOf(reader_.Read(box), box, kScreenWhite); }
    bool WaitWhite(const Box& box, bool white, double timeoutMs) {
        const double deadline = NowMs() + timeoutMs;
        while (BoardWhite(box) != white) {
            if (NowMs() > deadline) return false;
            SleepMs(1);
        }
        return true;
    }

    Box Calibrate(const std::filesystem::path& program, const std::string& log, long& peakKiB);
    StartUpRun TimeStartUp(const std::filesystem::path& program, const std::string& log, const Box& board);
    TickRun Ticks(XWindowId window, const Box& board, bool busy);
    std::vector<Sighting> Presses(XWindowId window, const Box& board, std::size_t wanted);
    XWindowId StartExpertGame(std::unique_ptr<Process>& game, const Box& startBoard);
    void Park() { session_.MoveTo(klikolov::testkit::Point{0, session_.ScreenSize().height - 1}); }
    void NewGame(XWindowId window) {
        session_.Focus(window);
        SleepMs(200);
        session_.KeyChord({XK_Control_L, XK_n});  // flushed and synced: it has reached the server
    }

    // With --verbose: a line about what was just measured, before the table.
    template <typename... Args>
    void Note(const char* format, Args... args) {
        if (!verbose_) return;
        std::printf(format, args...);
        std::printf("\n");
        std::fflush(stdout);
    }

    Programs programs_;
    bool verbose_;
    bool quick_;  // start-up and memory only, a few runs: for trying a change to the game
    // A bare X server; the bench starts and times each program itself.
    klikolov::testkit::XDesktop desktop_;
    klikolov::testkit::XSession& session_;
    klikolov::testkit::ScreenReader& reader_;
};

// Starts the program once, unmeasured, and finds its board: the white area under the menu bar of the
// window at the top. Its peak memory settled at start-up comes back too.
Box Bench::Calibrate(const std::filesystem::path& program, const std::string& log, long& peakKiB) {
    auto process = Launch(program, log);
    Player player(desktop_);
    if (const auto found = player.FindGame(klikolov::testkit::kStartUp); !found)
        Fail(program.filename().string() + ": " + found.message() + "\n" + process->Output());
    const klikolov::testkit::Point at = player.OnBoard({0, 0});
    SleepMs(300);
    peakKiB = figures::PeakRssKiB(process->Pid());
    process->Stop();
    return {at.x, at.y, klikolov::testkit::kStartBoard.width, klikolov::testkit::kStartBoard.height};
}

// From just before the program is started to the first read that shows its whole board white. Each
// poll reads one row across the middle of the board, which keeps the server free for the program
// starting up; a white row is confirmed by reading the whole board (the first picture reaches the
// server in one piece, so the two agree).
StartUpRun Bench::TimeStartUp(const std::filesystem::path& program, const std::string& log, const Box& board) {
    if (!WaitWhite(board, false, 5000)) Fail("the board's place stays white with no program running");
    const Box row{board.x, board.y + board.height / 2, board.width, 1};
    StartUpRun run;
    const double start = NowMs();
    auto process = Launch(program, log);
    double previousStart = start;
    for (;;) {
        const double before = NowMs();
        bool white = figures::AllOf(reader_.Read(row), row, kScreenWhite);
        const double after = NowMs();
        if (white) white = BoardWhite(board);
        if (white) {
            run.ms = after - start;
            run.window = after - previousStart;
            break;
        }
        if (after - start > 10000)
            Fail(program.filename().string() + " painted no white board within 10 s\n" + process->Output());
        previousStart = before;
        SleepMs(kStartUpPauseMs);
    }
    SleepMs(300);  // whatever it does right after showing itself belongs to its start-up memory
    run.peakKiB = figures::PeakRssKiB(process->Pid());
    Note("start-up %s: %.2f ms (window %.2f ms), %s", program.filename().c_str(), run.ms, run.window,
         figures::MemoryLine(process->Pid()).c_str());
    process->Stop();
    return run;
}

// The smallest box holding every pixel of the board that is not white, if there is one.
std::optional<Box> DrawnBox(const std::uint32_t* pixels, const Box& board) {
    const auto drawn = klikolov::testkit::BoundsOf(pixels, {board.width, board.height}, kScreenWhite, false);
    if (!drawn) return std::nullopt;
    return Box{board.x + drawn->x, board.y + drawn->y, drawn->width, drawn->height};
}

// One whole game started with Ctrl+N: when each circle appears, found as a change of the board's pixels.
// A tick wipes the last circle and draws the next in one repaint, so once a circle is on the board only
// its box is read (a small read leaves the server free); with none, the whole board.
TickRun Bench::Ticks(XWindowId window, const Box& board, bool busy) {
    Park();
    std::optional<Box> watched = DrawnBox(reader_.Read(board), board);
    std::vector<std::uint32_t> previous;
    auto remember = [&] {
        const Box box = watched.value_or(board);
        const std::uint32_t* p = reader_.Read(box);
        previous.assign(p, p + static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height));
    };
    remember();
    const pid_t hog = busy ? figures::StartCpuHog() : 0;
    TickRun run;
    try {
        if (busy) SleepMs(300);
        NewGame(window);
        const double t0 = NowMs();
        Note("ticks%s: Ctrl+N at %.3f ms", busy ? " (busy)" : "", t0);
        double since = t0;
        while (run.at.size() < kTicks) {
            const double expected = t0 + static_cast<double>(run.at.size() + 1) * kTickMs;
            const Sighting s = Watch(
                watched.value_or(board),
                [&](const std::uint32_t* p) { return !std::equal(previous.begin(), previous.end(), p); }, since,
                expected + kTickMs - 50,
                [&](double now) { return now < expected - 25 ? kCoarsePauseMs : kFinePauseMs; });
            if (!s.found) break;  // a circle drawn where the last one was changes nothing: the run is short
            run.at.push_back(s.at - t0);
            run.window.push_back(s.window);
            watched = DrawnBox(reader_.Read(board), board);
            remember();
            since = NowMs();
        }
    } catch (...) {
        figures::StopCpuHog(hog);
        throw;
    }
    figures::StopCpuHog(hog);
    for (std::size_t i = 0; i < run.at.size(); ++i)
        Note("tick %2zu%s: at %.3f ms, deviation %+.3f ms, window %.3f ms", i + 1, busy ? " (busy)" : "", run.at[i],
             run.Deviation(i), run.window[i]);
    return run;
}

// The press figure: presses on circles of running games, each a real press through the X server
// (XTEST), from the injected press to the first read showing the board white again. The pointer is
// moved onto the circle first, and given time to arrive. The reads follow each other without a pause:
// a poller that sleeps, even for 50 us, wakes up to a millisecond late on these machines.
std::vector<Sighting> Bench::Presses(XWindowId window, const Box& board, std::size_t wanted) {
    _XDisplay* display = session_.Connection();
    std::vector<Sighting> samples;
    for (std::size_t game = 0; game < wanted / 10 + 2 && samples.size() < wanted; ++game) {
        Park();
        NewGame(window);
        const double end = NowMs() + kTicks * kTickMs + 800;
        while (samples.size() < wanted && NowMs() < end) {
            const Sighting circle = Watch(
                board, [&](const std::uint32_t* p) { return figures::AnyOf(p, board, kScreenRed); }, NowMs(), end,
                [](double) { return kCoarsePauseMs; });
            if (!circle.found) break;
            const std::optional<Box> drawn = DrawnBox(reader_.Read(board), board);
            if (!drawn) continue;
            const Box box = *drawn;
            session_.MoveTo(klikolov::testkit::Point{box.x + box.width / 2, box.y + box.height / 2});
            SleepMs(30);
            if (!figures::AnyOf(reader_.Read(box), box, kScreenRed)) continue;  // a tick moved it meanwhile
            const double pressed = NowMs();
            XTestFakeButtonEvent(display, 1, 1, 0);
            XFlush(display);
            // Only the circle's box changes, so the board is white when that box is; a whole board
            // read confirms it (and, should anything else be drawn, the board is read until white).
            Sighting white = Watch(
                box, [&](const std::uint32_t* q) { return figures::AllOf(q, box, kScreenWhite); }, pressed, pressed + 500,
                [](double) { return 0.0; });
            if (white.found && !BoardWhite(board))
                white = Watch(
                    board, [&](const std::uint32_t* q) { return figures::AllOf(q, board, kScreenWhite); }, pressed,
                    pressed + 500, [](double) { return 0.0; });
            XTestFakeButtonEvent(display, 1, 0, 0);
            XSync(display, 0);
            if (white.found) samples.push_back({true, white.at - pressed, white.window});
            Note("press %2zu at %.3f ms: %s %.3f ms, window %.3f ms, box %dx%d", samples.size(), pressed,
                 white.found ? "white after" : "NOT white", white.at - pressed, white.window, box.width, box.height);
            SleepMs(20);
        }
        // Let the game run out before the next one starts.
        while (NowMs() < end) SleepMs(50);
    }
    return samples;
}

// --- The table ----------------------------------------------------------------------------------------

std::string Fixed(double v, int decimals, const char* unit) {
    if (std::isnan(v)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, v, unit);
    return text;
}

void Line(const std::string& figure, const std::string& game, const std::string& floor, const std::string& ratio,
          const std::string& goal, const std::string& met, const std::string& resolution) {
    std::printf("%-46s %13s %11s %7s  %-18s %-4s %s\n", figure.c_str(), game.c_str(), floor.c_str(), ratio.c_str(),
                goal.c_str(), met.c_str(), resolution.c_str());
}

void Row(const std::string& figure, const std::string& game, const std::string& floor, const std::string& ratio,
         const std::string& goal, std::optional<bool> met, const std::string& resolution) {
    Line(figure, game, floor, ratio, goal, met ? (*met ? "yes" : "NO") : "", resolution);
}

std::optional<bool> Within(double v, double limit) {
    if (std::isnan(v)) return false;
    return v <= limit;
}

std::map<std::string, std::vector<double>> ParseProbe(const std::string& text) {
    std::map<std::string, std::vector<double>> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        double v = 0;
        while (fields >> v) values[name].push_back(v);
    }
    return values;
}

// The machine's load averages: the figures are taken on shared machines, and this says how busy it was.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The press figure alone, on the expert board of one running game: what `--press` prints.
void Bench::RunPresses() {
    std::printf("Press figure: Xvfb %s, %ld CPUs, load average %s; %s\n", session_.DisplayName().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN), LoadAverage().c_str(), programs_.game.c_str());
    auto game = Launch(programs_.game, "game.log");
    Player player(desktop_);
    if (const auto found = player.FindGame(klikolov::testkit::kStartUp); !found) Fail(std::string(found.message()) + "\n" + game->Output());
    const XWindowId window = desktop_.WindowId(klikolov::testkit::kMainTitle).value_or(0);
    session_.Focus(window);
    session_.KeyChord({XK_Control_L});  // the keyboard announced once, unmeasured, as in the whole run
    Park();
    SleepMs(1000);
    if (const auto chosen = player.Choose(klikolov::testkit::Menu::Level, kExpert); !chosen)
        Fail(std::string("Úroveň > Expert: ") + chosen.message());
    const klikolov::testkit::Point at = player.OnBoard({0, 0});
    const Box expert{at.x, at.y, kExpertSide, kExpertSide};
    if (!klikolov::testkit::WaitUntil([&] { return session_.Geometry(window).width == kExpertSide && BoardWhite(expert); },
                             5s))
        Fail("the expert board did not show");
    SleepMs(300);
    const std::vector<Sighting> presses = Presses(window, expert, kPressOnlySamples);
    game->Stop();
    std::vector<double> latency;
    latency.reserve(presses.size());
    for (const Sighting& s : presses) latency.push_back(s.at);
    std::printf("press to white on X, 700x700: median %.3f ms, 95th pct %.3f ms, n=%zu; load average %s\n",
                Median(latency), Percentile(latency, 0.95), latency.size(), LoadAverage().c_str());
    std::fflush(stdout);
}

void Bench::Run() {
    std::printf("Whole-program figures: Xvfb %s %dx%dx24, %ld CPUs, load average %s; pixels read from the X "
                "server with %s; CLOCK_MONOTONIC\n",
                session_.DisplayName().c_str(), session_.ScreenSize().width, session_.ScreenSize().height,
                sysconf(_SC_NPROCESSORS_ONLN), LoadAverage().c_str(),
                reader_.SharedMemory() ? "MIT-SHM (XShmGetImage)" : "XGetImage");
    std::fflush(stdout);

    // --- Start-up and memory at start-up, game and floor taken alternately ---
    long ignored = 0;
    const Box gameBoard = Calibrate(programs_.game, "game.log", ignored);
    const Box floorBoard = Calibrate(programs_.floor, "floor.log", ignored);
    if (gameBoard.x != floorBoard.x || gameBoard.y != floorBoard.y)
        std::printf("note: the floor's board is at (%d, %d), the game's at (%d, %d)\n", floorBoard.x, floorBoard.y,
                    gameBoard.x, gameBoard.y);
    std::vector<StartUpRun> gameRuns, floorRuns;
    const int startUpRuns = quick_ ? 8 : kStartUpRuns;
    for (int i = 0; i < startUpRuns; ++i) {
        gameRuns.push_back(TimeStartUp(programs_.game, "game.log", gameBoard));
        floorRuns.push_back(TimeStartUp(programs_.floor, "floor.log", floorBoard));
    }
    auto field = [](const std::vector<StartUpRun>& runs, auto member) {
        std::vector<double> v;
        v.reserve(runs.size());
        for (const StartUpRun& r : runs) v.push_back(static_cast<double>(r.*member));
        return v;
    };
    const double gameStart = Median(field(gameRuns, &StartUpRun::ms));
    const double floorStart = Median(field(floorRuns, &StartUpRun::ms));
    std::vector<double> startWindows = field(gameRuns, &StartUpRun::window);
    for (double w : field(floorRuns, &StartUpRun::window)) startWindows.push_back(w);
    const double gameStartKiB = Median(field(gameRuns, &StartUpRun::peakKiB));
    const double floorStartKiB = Median(field(floorRuns, &StartUpRun::peakKiB));

    // --- One long-running game: idle, two games on the start board, expert, a game's ticks, presses ---
    auto game = Launch(programs_.game, "game.log");
    Player player(desktop_);
    if (!player.FindGame(klikolov::testkit::kStartUp) || !WaitWhite(gameBoard, true, 10000))
        Fail("the game did not show its board\n" + game->Output());
    const XWindowId window = desktop_.WindowId(klikolov::testkit::kMainTitle).value_or(0);
    // The first key from the XTEST keyboard makes the server announce a new keyboard, and the game reload
    // its key map (a few milliseconds): a real keyboard does that once, so it is done here, unmeasured.
    session_.Focus(window);
    session_.KeyChord({XK_Control_L});
    Park();
    SleepMs(1000);
    Note("game settled: %s", figures::MemoryLine(game->Pid()).c_str());
    const std::uint64_t idleStart = figures::CpuNs(game->Pid());
    SleepMs(kIdleMs);
    const double idleMs = static_cast<double>(figures::CpuNs(game->Pid()) - idleStart) / 1e6;

    const TickRun quiet = Ticks(window, gameBoard, false);
    const TickRun busy = Ticks(window, gameBoard, true);

    Note("after two games: %s", figures::MemoryLine(game->Pid()).c_str());
    if (const auto chosen = player.Choose(klikolov::testkit::Menu::Level, kExpert); !chosen)
        Fail(std::string("Úroveň > Expert: ") + chosen.message());
    const Box expert{gameBoard.x, gameBoard.y, kExpertSide, kExpertSide};
    if (!klikolov::testkit::WaitUntil([&] { return session_.Geometry(window).width == kExpertSide && BoardWhite(expert); },
                             5s))
        Fail("the expert board did not show");

    SleepMs(300);
    Note("expert board shown: %s", figures::MemoryLine(game->Pid()).c_str());
    if (quick_) {
        std::printf("start-up %.2f ms / floor %.2f ms = %.3f; peak RSS at start-up %.0f / %.0f KiB = %.3f; "
                    "after expert %ld KiB = %.3f x floor\n",
                    gameStart, floorStart, gameStart / floorStart, gameStartKiB, floorStartKiB,
                    gameStartKiB / floorStartKiB, figures::PeakRssKiB(game->Pid()),
                    static_cast<double>(figures::PeakRssKiB(game->Pid())) / floorStartKiB);
        return;
    }
    // CPU per tick: from half a second after Ctrl+N (the command handled) to half a second after the
    // 20th tick; nothing reads the screen meanwhile.
    Park();
    NewGame(window);
    const double t0 = NowMs();
    SleepMs(500);
    const std::uint64_t ticksStart = figures::CpuNs(game->Pid());
    SleepMs(t0 + kTicks * kTickMs + 500 - NowMs());
    const double perTickMs = static_cast<double>(figures::CpuNs(game->Pid()) - ticksStart) / 1e6 / kTicks;
    if (!figures::AnyOf(reader_.Read(expert), expert, kScreenRed)) Fail("the expert game showed no circle");

    Note("after the expert game: %s", figures::MemoryLine(game->Pid()).c_str());
    const std::vector<Sighting> presses = Presses(window, expert, kPressSamples);
    Note("after the presses: %s", figures::MemoryLine(game->Pid()).c_str());
    const double gamePeakKiB = static_cast<double>(figures::PeakRssKiB(game->Pid()));
    game->Stop();

    // --- Inside the game: press to frame flushed ---
    auto probe = Launch(programs_.probe, "probe.log", {std::to_string(kProbeSamples)});
    probe->WaitForExit(120s);
    const auto probeExit = probe->Stop();
    auto inside = ParseProbe(probe->Output());
    if (!probeExit || probeExit->raw != 0 || inside["press_flushed"].empty())
        std::printf("note: the in-process probe failed:\n%s\n", probe->Output().c_str());
    auto toMs = [](std::vector<double> v) {
        for (double& x : v) x /= 1e3;
        return v;
    };
    const std::vector<double> flushed = toMs(inside["press_flushed"]);
    const std::vector<double> onServer = toMs(inside["press_server"]);
    const std::vector<double> tickFlushed = toMs(inside["tick_flushed"]);
    const std::vector<double> xArrival = toMs(inside["xtest_arrival"]);
    const std::vector<double> xFlushed = toMs(inside["xtest_flushed"]);
    const std::vector<double> region = inside["press_region"];

    // --- The table ---
    std::printf("\n");
    Line("figure", "game", "floor", "ratio", "goal", "met", "resolution / how");
    Line(std::string(46, '-'), std::string(13, '-'), std::string(11, '-'), std::string(7, '-'), std::string(18, '-'),
         "----", std::string(34, '-'));
    for (const auto* run : {&quiet, &busy}) {
        const std::string pass = run == &quiet ? "1 ticks, no load of ours: " : "1 ticks, CPU hog running: ";
        const std::string res = "<= " + Fixed(Max(run->window), 2, " ms") + " per circle";
        const bool complete = run->at.size() == kTicks;
        Row(pass + "circles seen", std::to_string(run->at.size()), "", "", "20", complete, "board change, start board");
        Row(pass + "first delay", Fixed(run->FirstDelay(), 2, " ms"), "", "", "1000 +- 3 ms",
            Within(std::abs(run->FirstDelay() - kTickMs), 3), res);
        Row(pass + "mean period", Fixed(run->MeanPeriod(), 3, " ms"), "", "", "1000 +- 0.2 ms",
            Within(std::abs(run->MeanPeriod() - kTickMs), 0.2), "");
        Row(pass + "worst |deviation|", Fixed(run->WorstDeviation(), 2, " ms"), "", "", "<= 3 ms",
            Within(run->WorstDeviation(), 3), "from Ctrl+N + k x 1000 ms");
        Row(pass + "whole game", Fixed(run->WholeGame() / 1e3, 4, " s"), "", "", "20.000 s +- 5 ms",
            Within(std::abs(run->WholeGame() - kTicks * kTickMs), 5), "Ctrl+N to circle 20");
        Row(pass + "drift", Fixed(run->Drift(), 2, " ms"), "", "", "none (|fit| <= 1)", Within(std::abs(run->Drift()), 1),
            "fitted slope x 19 periods");
        Row(pass + "beat, circles 2-20", Fixed(run->WorstBeatDeviation(), 2, " ms"), "", "", "", std::nullopt,
            "worst vs circle 1 + (k-1) x 1000 ms");
    }

    std::vector<double> latency, windows;
    for (const Sighting& s : presses) {
        latency.push_back(s.at);
        windows.push_back(s.window);
    }
    const std::string pressHow =
        "n=" + std::to_string(latency.size()) + ", <= " + Fixed(Max(windows), 3, " ms") + " (median " +
        Fixed(Median(windows), 3, " ms") + ")";
    Row("2 press to white on X, 700x700: median", Fixed(Median(latency), 3, " ms"), "", "", "<= 1.0 ms",
        Within(Median(latency), 1.0), pressHow);
    Row("2 press to white on X, 700x700: 95th pct", Fixed(Percentile(latency, 0.95), 3, " ms"), "", "", "<= 1.5 ms",
        Within(Percentile(latency, 0.95), 1.5), "XTEST press until the board is white");
    Row("2 press to white on X, 700x700: worst", Fixed(Max(latency), 3, " ms"), "", "", "", std::nullopt, "");
    const std::string probeHow = "n=" + std::to_string(flushed.size()) + ", in the process, no X input";
    Row("2 synthetic press to frame flushed: median", Fixed(Median(flushed), 3, " ms"), "", "", "<= 0.5 ms",
        Within(Median(flushed), 0.5), probeHow);
    Row("2 synthetic press to frame flushed: 95th", Fixed(Percentile(flushed, 0.95), 3, " ms"), "", "", "<= 0.5 ms",
        Within(Percentile(flushed, 0.95), 0.5), "sendEvent to UpdateRequest done");
    Row("2 synthetic press to frame flushed: worst", Fixed(Max(flushed), 3, " ms"), "", "", "", std::nullopt, "");
    Row("2 synthetic press to drawn on X: median", Fixed(Median(onServer), 3, " ms"), "", "", "", std::nullopt,
        "the above + XSync round trip");
    Row("2 in-process XTEST press to arrival: median", Fixed(Median(xArrival), 3, " ms"), "", "", "", std::nullopt,
        "n=" + std::to_string(xArrival.size()) + ", X server and Qt's event thread");
    Row("2 in-process XTEST press to flushed: median", Fixed(Median(xFlushed), 3, " ms"), "", "", "", std::nullopt,
        "95th pct " + Fixed(Percentile(xFlushed, 0.95), 3, " ms"));
    Row("2 in-process tick to frame flushed: median", Fixed(Median(tickFlushed), 3, " ms"), "", "", "", std::nullopt,
        "expert board");
    if (region.size() == 3)
        Row("2 board repaint on a press", Fixed(region[0], 0, "") + "x" + Fixed(region[1], 0, ""), "", "", "27x27 or less",
            region[0] <= 27 && region[1] <= 27,
            Fixed(region[2], 0, "") + " rectangle(s), largest seen");

    Row("3 start-up to white board (median)", Fixed(gameStart, 2, " ms"), Fixed(floorStart, 2, " ms"),
        Fixed(gameStart / floorStart, 3, ""), "<= 1.25 x floor", Within(gameStart / floorStart, 1.25),
        std::to_string(startUpRuns) + "+" + std::to_string(startUpRuns) + " alternating, window " +
            Fixed(Median(startWindows), 2, "") + " (worst " + Fixed(Max(startWindows), 2, ") ms"));
    Row("4 peak RSS settled after start-up (median)", Fixed(gameStartKiB / 1024, 2, " MiB"),
        Fixed(floorStartKiB / 1024, 2, " MiB"), Fixed(gameStartKiB / floorStartKiB, 3, ""), "", std::nullopt,
        "VmHWM, same alternating runs");
    Row("4 peak RSS through games + expert", Fixed(gamePeakKiB / 1024, 2, " MiB"),
        Fixed(floorStartKiB / 1024, 2, " MiB"), Fixed(gamePeakKiB / floorStartKiB, 3, ""), "<= 1.15 x floor",
        Within(gamePeakKiB / floorStartKiB, 1.15), "VmHWM after all of the above");
    Row("5 CPU in 10 s idle, no game", Fixed(idleMs, 3, " ms"), "", "", "<= 5 ms", Within(idleMs, 5),
        "schedstat ns on CPU, all threads");
    Row("5 CPU per tick, expert board", Fixed(perTickMs, 3, " ms"), "", "", "<= 1 ms", Within(perTickMs, 1),
        "20 ticks incl. repaint, schedstat");
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Programs programs{KLIKOLOV_GAME, KLIKOLOV_FLOOR, KLIKOLOV_PRESS_PROBE};
    std::vector<std::string> args(argv + 1, argv + argc);
    bool verbose = false;
    bool quick = false;
    bool pressOnly = false;
    while (!args.empty() && (args.front() == "--verbose" || args.front() == "--quick" || args.front() == "--press")) {
        (args.front() == "--verbose" ? verbose : args.front() == "--quick" ? quick : pressOnly) = true;
        args.erase(args.begin());
    }
    if (args.size() == 3) {
        programs = {args[0], args[1], args[2]};
    } else if (!args.empty()) {
        std::fprintf(stderr, "usage: %s [--verbose] [--quick | --press] [game floor press-probe]\n", argv[0]);
        return 2;
    }
    try {
        Bench bench(programs, verbose, quick);
        if (pressOnly)
            bench.RunPresses();
        else
            bench.Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "figures: %s\n", error.what());
        return 1;
    }
    return 0;
}
