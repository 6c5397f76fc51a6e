// The monkey: the sanitizer build of the game played at random with real input; no death, no hang, no miscount.
#include "Player.h"
#include "XDesktop.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace klikolov::testkit;
using TimePoint = Clock::time_point;

// How long to play and with which seed: --seconds=N and --seed=S, or KLIKOLOV_MONKEY_SECONDS and
// KLIKOLOV_MONKEY_SEED; a seed is drawn when none is given, and printed either way.
struct Options {
    int seconds = 15;
    std::uint64_t seed = 0;
};
Options gOptions;

// Presses keep clear of the ticks: none from this long before a tick is due...
constexpr auto kBeforeTick = 40ms;
// ...until this long after it (the key that started the game reaching it, and a late timer).
constexpr auto kAfterTick = 150ms;
// When the game was told to start a game, if the counts already read 0 and so cannot show when it did.
constexpr auto kKeyReachesGame = 50ms;
// A game may still tick this long after its last tick was due.
constexpr auto kLateTick = 500ms;
// Every count stays within two digits, which is what is looked at of it.
constexpr int kHighestCount = 95;
// Qt's default: two presses this close make a double-click.
constexpr auto kDoubleClickInterval = 400ms;


// When the game's timer ticks, as far as the monkey knows it: the ticks come a whole number of
// seconds after the key that started the timer, and the twentieth after the latest new game stops
// it. A new game asked for while the timer runs keeps its beat.
class Ticks {
public:
    // A new game was asked for at `sent`; the game had certainly begun it by `seen`.
    void NewGame(TimePoint sent, TimePoint seen) {
        if (!MaybeRunning(sent)) {
            unknown_ = false;
            early_ = sent;
            late_ = seen;
            lastMin_ = lastMax_ = kCirclesPerGame;
        } else if (!unknown_ && CertainlyRunning(seen)) {
            // The count of circles starts again after the game took the key: the twentieth tick
            // after that moment is the last.
            int nextMin = 1;
            while (TickLatest(nextMin) <= sent) ++nextMin;
            int nextMax = 1;
            while (TickEarliest(nextMax) <= seen) ++nextMax;
            lastMin_ = nextMin + kCirclesPerGame - 1;
            lastMax_ = nextMax + kCirclesPerGame - 1;
        } else {
            unknown_ = true;
        }
        on_ = true;
        lastSeen_ = seen;
    }
    // The timer is off: the game showed its end-of-game box.
    void Stopped() { on_ = unknown_ = false; }

    bool MaybeRunning(TimePoint t) const {
        if (!on_) return false;
        if (unknown_) return t <= lastSeen_ + kCirclesPerGame * kTick + kTick + kLateTick;
        return t <= TickLatest(lastMax_) + kLateTick;
    }
    bool CertainlyRunning(TimePoint t) const { return on_ && !unknown_ && t < TickEarliest(lastMin_); }
    bool PhaseKnown() const { return !unknown_; }
    bool CanStartNewGame(TimePoint now) const {
        return !MaybeRunning(now) || unknown_ || CertainlyRunning(now + 300ms);
    }

    // Whether a tick may have come between `from` and `to`.
    bool TickPossible(TimePoint from, TimePoint to) const {
        if (!MaybeRunning(from)) return false;
        if (unknown_) return true;
        for (int k = 1; k <= lastMax_; ++k)
            if (TickEarliest(k) <= to && TickLatest(k) >= from) return true;
        return false;
    }
    // How long until a press is clear of any tick; zero when it is now, or when the beat is unknown.
    Clock::duration UntilClear(TimePoint now) const {
        if (!MaybeRunning(now) || unknown_) return Clock::duration::zero();
        for (int k = 1; k <= lastMax_; ++k)
            if (TickEarliest(k) <= now && now <= TickLatest(k)) return TickLatest(k) - now + 1ms;
        return Clock::duration::zero();
    }

private:
    TimePoint TickEarliest(int k) const { return early_ + k * kTick - kBeforeTick; }
    TimePoint TickLatest(int k) const { return late_ + k * kTick + kAfterTick; }

    bool on_ = false;
    bool unknown_ = false;
    TimePoint early_{}, late_{}, lastSeen_{};
    int lastMin_ = 0, lastMax_ = 0;
};

// The width of the ink of a count: one digit is narrower than two.
int InkWidth(const Image& count) {
    const auto runs = InkRuns(count, true, count.Width());
    return runs.empty() ? 0 : runs.front().second - runs.front().first + 1;
}

struct Stats {
    int events = 0;
    int presses = 0;
    int catches = 0;
    int wrongClicks = 0;
    std::array<int, 4> byButton{};
    int doubleClicks = 0;
    int newGames = 0;
    int newGamesFromMenu = 0;
    int interruptions = 0;
    int answeredWithOk = 0;
    int answeredWithReturn = 0;
    int pressesWhileBoxOpen = 0;
    int levelChanges = 0;
    int infoOpened = 0;
    int infoClosed = 0;
    int menusCancelled = 0;
    int racedTicks = 0;
    int pauses = 0;
    int gamesToTheEnd = 0;
};

class Monkey {
public:
    Monkey(XDesktop& desktop, Player& player, std::uint64_t seed)
        : program_(desktop), session_(desktop.Session()), player_(player), main_(desktop.WindowId(kMainTitle).value_or(0)), random_(seed) {}

    // Reads the two counts' "0", which both show at start.
    void Start() {
        const Image caught = player_.CaptureCount(Count::Caught);
        const Image wrong = player_.CaptureCount(Count::WrongClicks);
        if (caught != wrong || caught.All(caught.Pixel(0, 0))) {
            Fail() << "at start the two counts do not both read \"0\"";
            return;
        }
        Record(0, caught);
        Log("start");
    }

    void Play(std::chrono::seconds duration) {
        end_ = Clock::now() + duration;
        while (Clock::now() < end_ && !::testing::Test::HasFailure()) {
            if (!program_.ProgramRunning()) {
                Fail() << "the game ended during play: " << program_.WaitForExit(0ms)->Describe();
                return;
            }
            ++stats_.events;
            if (toTheEnd_ && !ticks_.MaybeRunning(Clock::now())) {
                CheckTheGameStaysStopped();
                continue;
            }
            if (std::max(caught_, wrong_) >= kHighestCount) {
                if (toTheEnd_)
                    Pause();
                else if (ticks_.CanStartNewGame(Clock::now()))
                    NewGame(false);
                else
                    std::this_thread::sleep_for(20ms);
                continue;
            }
            // Mostly presses; a new game now and then, more often while none runs; neither a new
            // game nor an interruption while a game is let run to its end, and a player's pace then.
            const bool running = ticks_.MaybeRunning(Clock::now());
            const std::array<int, 9> weights{
                560, 120, toTheEnd_ ? 0 : running ? 20 : 150, toTheEnd_ ? 0 : 12, 50, 35, 40, 25, 50};
            int roll = Uniform(0, std::accumulate(weights.begin(), weights.end(), 0) - 1);
            std::size_t action = 0;
            while (roll >= weights[action]) roll -= weights[action++];
            switch (action) {
                case 0: SinglePress(); break;
                case 1: DoubleClick(); break;
                case 2:
                    if (ticks_.CanStartNewGame(Clock::now())) NewGame(Uniform(0, 4) == 0);
                    break;
                case 3: Interrupt(Uniform(0, 2) == 0); break;
                case 4: ChangeLevel(); break;
                case 5: OpenInfo(); break;
                case 6: CloseInfo(); break;
                case 7: CancelMenu(); break;
                default: Pause(); break;
            }
            if (toTheEnd_) std::this_thread::sleep_for(std::chrono::milliseconds(Uniform(150, 300)));
            if (stats_.events % 20 == 0) CheckWindows("during play");
        }
    }

    // The end: the information windows closed, a new game still starts and draws its circles, and
    // Ctrl+X ends the program.
    void Finish() {
        while (!::testing::Test::HasFailure() && TopInfoWindow()) CloseInfo();
        if (::testing::Test::HasFailure()) return;
        Log("final new game");
        player_.KeysTo(kMainTitle, {KEY_LEFTCTRL, KEY_N});
        caught_ = wrong_ = 0;
        if (!WaitUntil([&] { return CountsShowTally(); }, kSoon)) {
            Fail() << "after play, Ctrl+N did not set the counts back to 0";
            return;
        }
        // The circle of the last game may still be there: the new game's first tick wipes it.
        const Player::BoardWatch before = player_.WatchBoard();
        const bool circle = WaitUntil([&] { return player_.Changed(before); }, kSoon) && player_.WaitForCircle(kSoon);
        if (!circle) {
            Fail() << "after play, Ctrl+N brought no new circle";
            return;
        }
        Log("Ctrl+X");
        player_.KeysTo(kMainTitle, {KEY_LEFTCTRL, KEY_X});
    }

    void Report(std::ostream& out) const {
        out << "monkey: seed " << gOptions.seed << ", " << gOptions.seconds << " s: " << stats_.events << " events, "
            << stats_.presses << " presses (" << stats_.catches << " catches, " << stats_.wrongClicks
            << " wrong clicks; buttons left/middle/right " << stats_.byButton[1] << '/' << stats_.byButton[2] << '/'
            << stats_.byButton[3] << "; " << stats_.doubleClicks << " double-clicks), " << stats_.newGames
            << " new games (" << stats_.newGamesFromMenu << " from the menu), " << stats_.interruptions
            << " interruptions (box answered " << stats_.answeredWithOk << "x with OK, " << stats_.answeredWithReturn
            << "x with Return; " << stats_.pressesWhileBoxOpen << " presses while it was open), "
            << stats_.levelChanges << " level changes, " << stats_.infoOpened << " information windows opened and "
            << stats_.infoClosed << " closed, " << stats_.menusCancelled << " menus cancelled, " << stats_.pauses
            << " pauses, " << stats_.gamesToTheEnd << " games run to their twentieth circle; " << stats_.racedTicks
            << " presses raced a tick and were let go\n";
    }

    // The last things the monkey did, for a failure's message.
    std::string History() const {
        std::ostringstream out;
        for (const std::string& line : history_) out << "  " << line << '\n';
        return out.str();
    }

private:
    // --- Bookkeeping ---------------------------------------------------------------------------------

    // Records a failure; what is streamed into it is its message.
    class FailureMessage {
    public:
        explicit FailureMessage(const Monkey& monkey) : monkey_(monkey) {}
        ~FailureMessage() {
            ADD_FAILURE() << message_.str() << "\n(seed " << gOptions.seed << "; counts by the monkey's tally: "
                          << monkey_.caught_ << " caught, " << monkey_.wrong_ << " wrong)\nlast actions:\n"
                          << monkey_.History();
        }
        FailureMessage(const FailureMessage&) = delete;
        FailureMessage& operator=(const FailureMessage&) = delete;
        template <typename T>
        FailureMessage& operator<<(const T& value) {
            message_ << value;
            return *this;
        }

    private:
        const Monkey& monkey_;
        std::ostringstream message_;
    };
    FailureMessage Fail() const { return FailureMessage(*this); }

    void Log(const std::string& what) {
        std::ostringstream line;
        line << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count() << " ms: "
             << what << " [" << caught_ << '/' << wrong_ << ']';
        history_.push_back(line.str());
        if (history_.size() > 40) history_.pop_front();
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // --- Counts --------------------------------------------------------------------------------------

    // What a count shows for a number: both counts show the same number alike, one number always
    // alike and different numbers differently, one digit narrower than two. The first showing of
    // each number is learnt; "0" from the start, when both counts read it.
    bool Record(int value, const Image& shown) {
        const auto known = shown_.find(value);
        if (known != shown_.end()) {
            if (known->second != shown) {
                Fail() << "a count shows " << value << " unlike the last time it did";
                return false;
            }
            return true;
        }
        for (const auto& [other, image] : shown_)
            if (image == shown) {
                Fail() << "a count shows " << value << " just as it showed " << other;
                return false;
            }
        const int width = InkWidth(shown);
        if (value < 10 ? (width < 1 || width > 7) : width < 9) {
            Fail() << "a count shows " << value << " with " << width << " pixels of ink across, not "
                   << (value < 10 ? "one digit" : "two digits");
            return false;
        }
        shown_.emplace(value, shown);
        return true;
    }

    bool CountsShowTally() {
        return player_.CaptureCount(Count::Caught) == shown_.at(caught_) &&
               player_.CaptureCount(Count::WrongClicks) == shown_.at(wrong_);
    }

    // --- The screen ----------------------------------------------------------------------------------

    // Everything of the program's on screen other than its main window: the information windows,
    // a message box, a menu.
    std::vector<Rect> Covering() {
        std::vector<Rect> covering;
        for (const WindowInfo& w : session_.TopLevelWindows())
            if (w.mapped && w.id != main_) covering.push_back(w.geometry);
        return covering;
    }

    // A board point in plain view: at the circle when `atCircle` and there is one (on its red, on
    // its black rim or on the white corners of its box, to see each taken as it should be), else
    // anywhere.
    std::optional<Point> VisibleTarget(const Image& board, const std::vector<Rect>& covering, bool atCircle) {
        const Size size = player_.Board();
        std::vector<Point> candidates;
        if (const auto red = RedBounds(board); atCircle && red) {
            const int pick = Uniform(0, 9);
            const Rgb colour = pick < 5 ? klikolov::testkit::kScreenRed : pick < 8 ? klikolov::testkit::kScreenBlack : klikolov::testkit::kScreenWhite;
            for (int y = std::max(0, red->y - 2); y < std::min(size.height, red->y + red->height + 2); ++y)
                for (int x = std::max(0, red->x - 2); x < std::min(size.width, red->x + red->width + 2); ++x)
                    if (board.Pixel(x, y) == colour) candidates.push_back({x, y});
        }
        for (int attempt = 0; attempt < 40; ++attempt) {
            const int last = static_cast<int>(candidates.size()) - 1;
            const Point p = candidates.empty() ? Point{Uniform(0, size.width - 1), Uniform(0, size.height - 1)}
                                               : candidates[static_cast<std::size_t>(Uniform(0, last))];
            const Point root = player_.OnBoard(p);
            if (std::any_of(covering.begin(), covering.end(), [&](const Rect& r) { return r.Contains(root); }))
                continue;
            const Rgb colour = board.Pixel(p);
            if (colour == klikolov::testkit::kScreenRed || colour == klikolov::testkit::kScreenWhite || colour == klikolov::testkit::kScreenBlack) return p;
        }
        return std::nullopt;
    }

    // Whether the board is white wherever no other window of the program covers it.
    bool WhiteWhereVisible(const Image& board) {
        const std::vector<Rect> covering = Covering();
        const Point origin = player_.OnBoard({0, 0});
        for (int y = 0; y < board.Height(); ++y)
            for (int x = 0; x < board.Width(); ++x) {
                if (board.Pixel(x, y) == klikolov::testkit::kScreenWhite) continue;
                const Point root{origin.x + x, origin.y + y};
                if (std::none_of(covering.begin(), covering.end(), [&](const Rect& r) { return r.Contains(root); }))
                    return false;
            }
        return true;
    }

    // The information window on top, if one is open (both open at the same place).
    std::optional<WindowInfo> TopInfoWindow() {
        std::optional<WindowInfo> top;
        for (const WindowInfo& w : session_.TopLevelWindows())
            if (w.mapped && (w.title == kAboutTitle || w.title == kAuthorTitle)) top = w;  // bottom to top
        return top;
    }

    // Chooses the item from the menu bar, and waits for the menu to close.
    ::testing::AssertionResult Choose(Menu menu, int item) {
        if (auto chosen = player_.Choose(menu, item); !chosen) return chosen;
        if (!MenuClosed()) return ::testing::AssertionFailure() << "the menu stayed open";
        return ::testing::AssertionSuccess();
    }

    // Waits until no menu of the program is open: a chosen item or Escape closes it.
    bool MenuClosed() {
        return WaitUntil(
            [&] {
                const auto windows = session_.TopLevelWindows();
                return std::none_of(windows.begin(), windows.end(), [](const WindowInfo& w) {
                    return w.mapped && w.overrideRedirect && (w.geometry.width > 3 || w.geometry.height > 3);
                });
            },
            kSoon);
    }

    // Nothing of the program is on screen but its main window and the information windows: no
    // error box, no menu left open.
    void CheckWindows(const char* when) {
        for (const WindowInfo& w : session_.TopLevelWindows()) {
            if (!w.mapped || w.id == main_ || w.title == kAboutTitle || w.title == kAuthorTitle) continue;
            if (w.geometry.width <= 3 && w.geometry.height <= 3) continue;  // the toolkit's own little helpers
            Fail() << "an unexpected window is open " << when << ": \"" << w.title << "\", " << w.geometry
                   << (w.overrideRedirect ? " (a popup)" : "");
            return;
        }
    }

    // --- Presses -------------------------------------------------------------------------------------

    // One press where the board is in plain view. The pixel under the pointer is read from the
    // screen first: red is a catch, anything else a wrong click. Then the count that changes tells
    // how the game took it.
    //
    // A tick between the reading and the press would move the circle. Presses keep clear of the
    // ticks when `keepClear` (the beat is known from when the game started); should one come late
    // all the same, a press the game took differently is let go only when the screen shows that
    // the circle under the pointer went away (or, for a catch where no red was, when a tick was
    // due); otherwise it is a miscount. What is read around the pointer is as large as any circle
    // that covers it.
    bool Press(Point target, int button, bool keepClear, TimePoint* pressedAt = nullptr) {
        if (keepClear) {
            const auto wait = ticks_.UntilClear(Clock::now());
            if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
        }
        if (!CountsShowTally()) {
            Fail() << "before a press the counts do not read " << caught_ << " and " << wrong_;
            return false;
        }
        const Size board = player_.Board();
        const int left = std::max(0, target.x - kCircleSide), top = std::max(0, target.y - kCircleSide);
        const Rect around{left, top, std::min(board.width, target.x + kCircleSide + 1) - left,
                          std::min(board.height, target.y + kCircleSide + 1) - top};
        const TimePoint read = Clock::now();
        const Image before = player_.CaptureBoard(around);
        const Rgb under = before.Pixel(target.x - around.x, target.y - around.y);
        const bool expectCatch = under == klikolov::testkit::kScreenRed;
        const Image caughtBefore = shown_.at(caught_);
        const Image wrongBefore = shown_.at(wrong_);

        session_.MoveTo(player_.OnBoard(target));
        if (pressedAt) *pressedAt = Clock::now();
        session_.ButtonDown(button);
        session_.ButtonUp(button);
        ++stats_.presses;
        ++stats_.byButton[static_cast<std::size_t>(button)];

        Image caughtNow, wrongNow;
        const bool counted = WaitUntil(
            [&] {
                caughtNow = player_.CaptureCount(Count::Caught);
                wrongNow = player_.CaptureCount(Count::WrongClicks);
                return caughtNow != caughtBefore || wrongNow != wrongBefore;
            },
            kSoon);
        const TimePoint answered = Clock::now();
        std::ostringstream what;
        what << "button " << button << " at (" << target.x << ", " << target.y << ") on "
             << (expectCatch ? "red" : under == klikolov::testkit::kScreenBlack ? "black" : "white") << " of the " << board.width
             << " board";
        Log(what.str());
        if (!counted) {
            Fail() << "a press (" << what.str() << ") changed neither count within 5 s"
                   << (program_.ProgramRunning() ? "" : "; the game has ended");
            return false;
        }
        if (caughtNow != caughtBefore && wrongNow != wrongBefore) {
            Fail() << "one press (" << what.str() << ") changed both counts";
            return false;
        }
        const bool caught = caughtNow != caughtBefore;
        const Image after = player_.CaptureBoard(around);
        const bool maybeRunning = ticks_.MaybeRunning(read);

        if (caught != expectCatch) {
            const bool circleWentAway = maybeRunning && !caught && after != before;
            const bool tickDue = maybeRunning && caught && ticks_.TickPossible(read, answered);
            if (!circleWentAway && !tickDue) {
                Fail() << "a press (" << what.str() << ") counted as a " << (caught ? "catch" : "wrong click")
                       << (maybeRunning ? " and no tick came in between" : " while no game ran");
                return false;
            }
            ++stats_.racedTicks;
            Log("  raced a tick: the game took it as a " + std::string(caught ? "catch" : "wrong click"));
        } else if (!maybeRunning && caught && !WhiteWhereVisible(player_.CaptureBoard())) {
            Fail() << "a catch (" << what.str() << ") left the board not all white";
            return false;
        } else if (!maybeRunning && !caught && after != before) {
            Fail() << "a wrong click (" << what.str() << ") changed the board";
            return false;
        }

        if (caught) {
            ++caught_;
            ++stats_.catches;
            return Record(caught_, caughtNow);
        }
        ++wrong_;
        ++stats_.wrongClicks;
        return Record(wrong_, wrongNow);
    }

    std::optional<Point> PickTarget() {
        const Image board = player_.CaptureBoard();
        const auto target = VisibleTarget(board, Covering(), Uniform(0, 99) < 60);
        if (!target) Log("no board point in plain view");
        return target;
    }

    void SinglePress() {
        if (const auto target = PickTarget()) Press(*target, Uniform(1, 3), true);
    }

    // Two presses of one button at one spot in quick succession: the second arrives as a
    // double-click and counts like a press.
    void DoubleClick() {
        const auto target = PickTarget();
        if (!target) return;
        const int button = Uniform(1, 3);
        TimePoint first{}, second{};
        if (!Press(*target, button, true, &first)) return;
        if (!Press(*target, button, false, &second)) return;
        if (second - first < kDoubleClickInterval) ++stats_.doubleClicks;
    }

    // --- Keys and menus ------------------------------------------------------------------------------

    void NewGame(bool fromMenu) {
        Log(fromMenu ? "Hra > Nová hra" : "Ctrl+N");
        const bool alreadyZero = caught_ == 0 && wrong_ == 0;
        const TimePoint sent = Clock::now();
        if (fromMenu) {
            const auto chosen = Choose(Menu::Game, kNewGameItem);
            if (!chosen) {
                Fail() << "Hra > Nová hra: " << chosen.message();
                return;
            }
            ++stats_.newGamesFromMenu;
        } else {
            player_.KeysTo(kMainTitle, {KEY_LEFTCTRL, KEY_N});
        }
        const TimePoint keySent = Clock::now();
        caught_ = wrong_ = 0;
        if (!WaitUntil([&] { return CountsShowTally(); }, kSoon)) {
            Fail() << "a new game did not set both counts back to 0";
            return;
        }
        ticks_.NewGame(sent, alreadyZero ? keySent + kKeyReachesGame : Clock::now());
        ++stats_.newGames;
        if (!ticks_.PhaseKnown()) Log("  the beat of the ticks is not known until the game stops");
        // Some games, when there is time, run to their twentieth circle.
        if (ticks_.PhaseKnown() && end_ - Clock::now() > kCirclesPerGame * kTick + 5s && Uniform(0, 2) == 0) {
            toTheEnd_ = true;
            Log("  this game runs to its end");
        }
    }

    // After its twentieth circle the game has stopped by itself: the board stays as it is.
    void CheckTheGameStaysStopped() {
        toTheEnd_ = false;
        ++stats_.gamesToTheEnd;
        Log("the game has had its twenty circles");
        const Player::BoardWatch board = player_.WatchBoard();
        if (WaitUntil([&] { return player_.Changed(board); }, kTick + kAfterTick, kQuietPoll))
            Fail() << "the board changed after the game's twentieth circle";
    }

    // Prerušiť: the timer stops and a box that blocks the whole program says the game is over.
    // Sometimes the board is pressed while the box is open (that press must not count); then the
    // box is answered with its OK button or with Return.
    void Interrupt(bool fromMenu) {
        Log(fromMenu ? "Hra > Prerušiť" : "Ctrl+P");
        if (fromMenu) {
            const auto chosen = Choose(Menu::Game, kInterruptItem);
            if (!chosen) {
                Fail() << "Hra > Prerušiť: " << chosen.message();
                return;
            }
        } else {
            player_.KeysTo(kMainTitle, {KEY_LEFTCTRL, KEY_P});
        }
        ++stats_.interruptions;
        const auto box = session_.WaitForWindow(kEndBoxTitle, kSoon);
        if (!box) {
            Fail() << "no box titled \"" << kEndBoxTitle << "\" after Prerušiť";
            return;
        }
        ticks_.Stopped();  // the game stops its timer before it shows the box
        if (!player_.WaitUntilShown(kEndBoxTitle)) {
            Fail() << "the end-of-game box never showed";
            return;
        }
        if (Uniform(0, 1) == 0) {
            const Image board = player_.CaptureBoard();
            if (const auto target = VisibleTarget(board, Covering(), Uniform(0, 1) == 0)) {
                Log("press while the box is open");
                session_.Click(player_.OnBoard(*target), Uniform(1, 3));
                ++stats_.pressesWhileBoxOpen;
            }
        }
        if (Uniform(0, 1) == 0) {
            const auto ok = player_.LowestInk(kEndBoxTitle);
            if (!ok) {
                Fail() << "the end-of-game box shows no OK button";
                return;
            }
            Log("box: OK");
            session_.Click(*ok);
            ++stats_.answeredWithOk;
        } else {
            Log("box: Return");
            player_.KeysTo(kEndBoxTitle, {KEY_ENTER});
            ++stats_.answeredWithReturn;
        }
        if (!WaitUntil([&] { return !session_.IsMapped(*box); }, kSoon)) {
            Fail() << "the end-of-game box did not close";
            return;
        }
        // The answer that closed the box reached the game after the press, over the same connection:
        // the game has handled the press by now. A count it made shows here, or, painted late, in
        // the check of the counts before the next press.
        if (!CountsShowTally()) Fail() << "a press counted while the box was open";
    }

    // A level from the menu, in the middle of a game or not: the window becomes as wide as the
    // board's side and the count row, counts unchanged, moves to just below the board.
    void ChangeLevel() {
        const int item = Uniform(0, 2);
        const int side = kLevelSides[static_cast<std::size_t>(item)];
        Log("Úroveň > " + std::to_string(side));
        const auto chosen = Choose(Menu::Level, item);
        if (!chosen) {
            Fail() << "Úroveň: " << chosen.message();
            return;
        }
        ++stats_.levelChanges;
        player_.SetBoard({side, side});
        if (!WaitUntil([&] { return session_.Geometry(main_).width == side && CountsShowTally(); }, kSoon))
            Fail() << "after the " << side << " level the window is " << session_.Geometry(main_)
                   << " and the counts below the board do not read " << caught_ << " and " << wrong_;
    }

    void OpenInfo() {
        const bool ohre = Uniform(0, 1) == 0;
        const char* title = ohre ? kAboutTitle : kAuthorTitle;
        Log(std::string("Pomoc > ") + title);
        if (const auto opened = player_.OpenInfoWindow(ohre ? kAboutItem : kAuthorItem); !opened) {
            Fail() << "Pomoc: " << opened.message();
            return;
        }
        const Rect g = session_.Geometry(session_.FindWindow(title).value_or(0));
        if (g != kInfoWindow) Fail() << "the \"" << title << "\" window is " << g << ", not " << kInfoWindow;
        ++stats_.infoOpened;
    }

    void CloseInfo() {
        const auto top = TopInfoWindow();
        if (!top) {
            SinglePress();
            return;
        }
        Log("OK of \"" + top->title + "\"");
        if (const auto closed = player_.CloseInfoWindow(top->title); !closed) {
            Fail() << "\"" << top->title << "\": " << closed.message();
            return;
        }
        ++stats_.infoClosed;
    }

    void CancelMenu() {
        const auto menu = static_cast<Menu>(Uniform(0, kMenuCount - 1));
        Log("a menu dropped down and Escape");
        if (const auto open = player_.OpenMenu(menu); !open) {
            Fail() << "a menu did not drop down with its items: " << open.message();
            return;
        }
        program_.KeyChord({KEY_ESC});
        if (!MenuClosed()) {
            Fail() << "Escape did not close the menu";
            return;
        }
        ++stats_.menusCancelled;
    }

    void Pause() {
        Log("pause");
        std::this_thread::sleep_for(std::chrono::milliseconds(Uniform(20, 400)));
        ++stats_.pauses;
    }

    XDesktop& program_;  // the desktop the game runs on
    XSession& session_;  // its X server
    Player& player_;
    XWindowId main_;
    std::mt19937_64 random_;
    Ticks ticks_;
    int caught_ = 0;
    int wrong_ = 0;
    std::map<int, Image> shown_;
    Stats stats_;
    std::deque<std::string> history_;
    const TimePoint started_ = Clock::now();
    TimePoint end_{};
    bool toTheEnd_ = false;  // the running game is let run to its twentieth circle
};

// Output of a sanitizer: an error report, a leak report or undefined behaviour.
bool HasSanitizerReport(const std::string& output) {
    return output.find("Sanitizer") != std::string::npos || output.find("runtime error:") != std::string::npos;
}

TEST(MonkeyPlay, TheGameSurvivesRandomPlayAndItsCountsFollowEveryPress) {
    std::cout << "monkey: seed " << gOptions.seed << ", playing " << gOptions.seconds
              << " s (repeat with --seed=" << gOptions.seed << ")"
              << std::endl;  // NOLINT(performance-avoid-endl) flushed: the seed shows even if the run then hangs or dies
    XDesktop desktop;
    desktop.LeaveFocusToProgram();
    XSession& session = desktop.Session();
    // Leaks are reported at the end, none suppressed.
    desktop.Launch(KLIKOLOV_BINARY, {{"ASAN_OPTIONS", "detect_leaks=1"}, {"UBSAN_OPTIONS", "print_stacktrace=1"}});
    Player player(desktop);
    ASSERT_TRUE(player.FindGame(kSlowStartUp)) << desktop.ProgramOutput();

    Monkey monkey(desktop, player, gOptions.seed);
    try {
        monkey.Start();
        if (!::testing::Test::HasFailure()) monkey.Play(std::chrono::seconds(gOptions.seconds));
        if (!::testing::Test::HasFailure()) monkey.Finish();
    } catch (const std::exception& error) {
        // The harness throws when a window it looks at is gone: most likely the game died.
        const auto exit = desktop.WaitForExit(1000ms);
        ADD_FAILURE() << "the monkey could not go on (" << error.what() << ")"
                      << (exit ? "; the game " + exit->Describe() : std::string()) << "\n(seed " << gOptions.seed
                      << ")\nlast actions:\n"
                      << monkey.History();
    }
    monkey.Report(std::cout);

    if (::testing::Test::HasFailure() && desktop.ProgramRunning()) {
        const std::string file = ::testing::TempDir() + "klikolov-monkey.ppm";
        if (session.CaptureScreen().WritePpm(file)) std::cout << "the screen is saved as " << file << '\n';
    }
    if (!::testing::Test::HasFailure()) {
        const auto exit = desktop.WaitForExit(30000ms);
        ASSERT_TRUE(exit) << "Ctrl+X did not end the program\n" << monkey.History();
        EXPECT_TRUE(exit->Exited() && exit->Code() == 0) << "the program " << exit->Describe() << '\n'
                                                         << desktop.ProgramOutput();
    }
    const std::string output = desktop.ProgramOutput();
    EXPECT_FALSE(HasSanitizerReport(output)) << "the sanitizers reported:\n" << output;
    if (::testing::Test::HasFailure()) std::cout << "the game's output:\n" << output << '\n';
}

// Reads "--name=value" from the arguments, else the environment variable.
std::optional<std::string> Setting(int argc, char** argv, const std::string& flag, const char* variable) {
    const std::string prefix = "--" + flag + "=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind(prefix, 0) == 0) return argument.substr(prefix.size());
    }
    if (const char* value = std::getenv(variable); value && *value) return std::string(value);
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const auto seconds = Setting(argc, argv, "seconds", "KLIKOLOV_MONKEY_SECONDS"))
        gOptions.seconds = std::stoi(*seconds);
    if (const auto seed = Setting(argc, argv, "seed", "KLIKOLOV_MONKEY_SEED"))
        gOptions.seed = std::stoull(*seed);
    else
        gOptions.seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    return RUN_ALL_TESTS();
}
