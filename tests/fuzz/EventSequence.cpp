// Reading bytes as window events, playing them on a game and checking the rules after each one.
#include "EventSequence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace klikolov::fuzz {

namespace {

// The first byte of an event picks it by range. The widths weigh the events so that random bytes
// play whole games: mostly ticks and presses, seldom a new game, an interrupt, a level change or
// a fresh picture (the slowest events: they make the board a new picture).
enum Opcode : std::uint8_t {
    // Each value is the first byte of its range, and Play compares a byte with the start of the
    // next range, so the values must stay in rising order. The Events methods write the start
    // itself, except Tick, which adds its delay to it.
    kNewGame = 0,          // 0 ... 3
    kInterrupt = 4,        // 4 ... 5
    kLevel = 6,            // 6, then the level
    kFitBoard = 7,         // 7
    kClock = 8,            // 8 ... 29, then four bytes, low first
    kTick = 30,            // 30 ... 119: how many milliseconds late the tick is
    kPress = 120,          // 120 ... 169, then x and y in two bytes each
    kPressOnCircle = 170,  // 170 ... 229, then dx and dy in a byte each
    kPressAtEdge = 230,    // 230 ... 255, then side and depth in a byte, then two bytes along the side
};

constexpr std::uint32_t kMillisecondsPerDay = 86'400'000;
// Offsets 0 to kCircleReach - 1 run from kCircleMargin before the box to the last pixel of the
// margin behind it, the same span that Events::PressOnCircle accepts.
constexpr int kCircleReach = kCircleSize + 2 * kCircleMargin;

// Reads an input front to back; past its end every byte is zero.
class Reader {
public:
    // Keeps only a view, so the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return next_ >= bytes_.size(); }
    std::size_t Offset() const { return next_; }
    // The position moves on even past the end. An event cut short is thus completed with zeros,
    // and AtEnd stays true afterwards, which ends the loop in Play.
    std::uint8_t Byte() {
        const std::size_t at = next_++;
        return at < bytes_.size() ? bytes_[at] : std::uint8_t{0};
    }
    // The low byte is read in a statement of its own because C++ does not fix which operand of |
    // is evaluated first. Bytes 0x2C, 0x01 give 0x012C = 300. The result is never negative, so the
    // remainders Play takes of it aren't either.
    int Two() {
        const int low = Byte();
        return low | Byte() << 8;
    }
    // Each byte is widened to 32 unsigned bits before the shift, since a byte shifted by 24 as an
    // int could reach the sign bit. Bytes 0xE8, 0x03, 0, 0 give 1000.
    std::uint32_t Four() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{Byte()} << shift;
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

// What one circle looks like, drawn alone on a white picture of its box. It is drawn with the same
// drawEllipse the game draws with, and a catch is decided below by the same test for red the game
// makes: these checks hold the rules (where a circle goes, what a press counts, what stays on the
// board), not the drawing. The drawing's exact pixels are GraphicsTest's to check.
struct CircleAlone : Bitmap {
    CircleAlone() : Bitmap(kCircleSize, kCircleSize) {
        canvas().brush.color = kRed;
        canvas().drawEllipse(0, 0, kCircleSize, kCircleSize);
    }
};

const Bitmap& OneCircle() {
    // Drawn on the first call and shared by every later check.
    static const CircleAlone circle;
    return circle;
}

// Tells white rows from others by comparing whole rows, which the C library does far faster than
// looking at each pixel: the checks scan the board after every tick.
class WhiteRow {
public:
    // The row holds white as storedPixel gives it, because Matches compares raw memory. The max
    // keeps a negative width from turning into a huge unsigned size.
    explicit WhiteRow(int width) : white_(static_cast<std::size_t>(std::max(width, 0)), storedPixel(kWhite)) {}
    // The row must hold at least as many pixels as the width given to the constructor. A width of
    // zero matches without touching either pointer.
    bool Matches(const Color* row) const {
        return white_.empty() || std::memcmp(row, white_.data(), white_.size() * sizeof(Color)) == 0;
    }

private:
    std::vector<Color> white_;
};

}  // namespace

Events& Events::NewGame() {
    Put(kNewGame);
    return *this;
}

// The delay travels inside the opcode: Tick(5) puts byte 35. A delay of 90 would give 120, which
// Play reads as a press, hence the limit.
Events& Events::Tick(int lateMilliseconds) {
    if (lateMilliseconds < 0 || lateMilliseconds >= kPress - kTick)
        throw std::out_of_range("a tick is from 0 to 89 milliseconds late");
    Put(static_cast<std::uint8_t>(kTick + lateMilliseconds));
    return *this;
}

// The margin is added so that places left of or above the board fit into unsigned bytes; Play
// subtracts it again. Places beyond kPressMargin on the far side of the board wrap around in
// Play's remainder and come back as other places.
Events& Events::Press(int x, int y) {
    Put(kPress);
    Put16(x + kPressMargin);
    Put16(y + kPressMargin);
    return *this;
}

// dx and dy count from the top left corner of the last circle's box. Within the checked range,
// Play's remainder by kCircleReach leaves the shifted value as it is.
Events& Events::PressOnCircle(int dx, int dy) {
    for (int d : {dx, dy})
        if (d < -kCircleMargin || d >= kCircleSize + kCircleMargin)
            throw std::out_of_range("a press on the circle reaches only kCircleMargin past its box");
    Put(kPressOnCircle);
    Put(static_cast<std::uint8_t>(dx + kCircleMargin));
    Put(static_cast<std::uint8_t>(dy + kCircleMargin));
    return *this;
}

Events& Events::PressAtEdge(Side side, int out, int along) {
    if (out < -1 || out > 6) throw std::out_of_range("a press at the edge is from one line inside to six outside");
    Put(kPressAtEdge);
    // The side takes the low two bits and out + 1, from 0 to 7, the three above. Side value 1 with
    // out = 2 gives 1 + 4 * 3 = 13, which Play splits again into 13 % 4 = 1 and 13 / 4 % 8 - 1 =
    // 2.
    Put(static_cast<std::uint8_t>(static_cast<int>(side) + 4 * (out + 1)));
    // The added one lets along be -1, just before the corner.
    Put16(along + 1);
    return *this;
}

Events& Events::Interrupt() {
    Put(kInterrupt);
    return *this;
}

Events& Events::ChooseLevel(Level level) {
    Put(kLevel);
    Put(static_cast<std::uint8_t>(level));
    return *this;
}

Events& Events::FitBoard() {
    Put(kFitBoard);
    return *this;
}

// Any 32-bit value may be put here; Play reduces it to a time of day.
Events& Events::Clock(std::uint32_t millisecondsOfDay) {
    Put(kClock);
    for (int shift = 0; shift < 32; shift += 8) Put(static_cast<std::uint8_t>(millisecondsOfDay >> shift));
    return *this;
}

// Low byte first, as Reader::Two expects: 300 becomes 44, 1. Without the range check a negative or
// large value would be cut to 16 bits and play as a different press.
void Events::Put16(int value) {
    if (value < 0 || value > 0xFFFF) throw std::out_of_range("a press lies too far off the board");
    Put(static_cast<std::uint8_t>(value));
    Put(static_cast<std::uint8_t>(value >> 8));
}

// A counter added to Tally needs a line here too, or sums over several sequences leave it out.
Tally& Tally::operator+=(const Tally& other) {
    events += other.events;
    ticks += other.ticks;
    ticksWhileStopped += other.ticksWhileStopped;
    ticksAtSameClock += other.ticksAtSameClock;
    catches += other.catches;
    wrongClicks += other.wrongClicks;
    wrongOnCircle += other.wrongOnCircle;
    pressesOffBoard += other.pressesOffBoard;
    gamesFinished += other.gamesFinished;
    interrupts += other.interrupts;
    levelChanges += other.levelChanges;
    levelChangesOverCircle += other.levelChangesOverCircle;
    fitBoardOverCircle += other.fitBoardOverCircle;
    return *this;
}

EventSequence::EventSequence() {
    game_.start();  // the window's creation
    CheckBoardWhite("a new window's board is white");
}

// Each turn notes the state, decodes one event, plays it with the checks of its own, and ends with
// the checks common to all events. A second call goes on with the same game and event numbers,
// while the byte offsets start again from zero.
void EventSequence::Play(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    while (!in.AtEnd()) {
        ++eventIndex_;
        eventOffset_ = in.Offset();
        ++tally_.events;
        const Before before{game_.counts(), window_.timerOn, window_.messages.size()};
        const std::uint8_t op = in.Byte();
        Kind kind;
        // The ranges are tested from the lowest up, so each branch needs only its upper bound.
        if (op < kInterrupt) {
            kind = Kind::NewGame;
            // event_ is set before the event is played, here and in the other branches, because
            // Check prints it when a rule breaks.
            event_ = {"new game"};
            NewGame();
        } else if (op < kLevel) {
            kind = Kind::Interrupt;
            event_ = {"interrupt"};
            Interrupt();
        } else if (op < kFitBoard) {
            kind = Kind::ChooseLevel;
            // The remainder turns any byte into a valid index, and a missing byte into level value
            // 0.
            const auto id = static_cast<Level>(in.Byte() % kLevelLayouts.size());
            event_ = {"level with a board of side", {}, 1, layoutOf(id).boardSide};
            ChangeLevel(id);
        } else if (op < kClock) {
            kind = Kind::FitBoard;
            event_ = {"fresh picture for the board"};
            FitBoard();
        } else if (op < kTick) {
            // Quiet tells CheckAlways that counts, timer and messages must all stay as they were.
            kind = Kind::Quiet;
            // A value past the end of the day wraps: 90,000,000 becomes 3,600,000.
            window_.clock = in.Four() % kMillisecondsPerDay;
            event_ = {"clock reads", {}, 1, window_.clock};
            CheckCircleUntouched("a clock reading leaves the board as it is");
        } else if (op < kPress) {
            kind = Kind::Tick;
            event_ = {"tick at", {}, 1, window_.clock};
            // As a Tick, CheckAlways would demand one more circle than before.
            if (!Tick()) kind = Kind::Quiet;  // the stopped timer delivers nothing
            // Time goes on by the timer's period, so every tick reads another clock and places
            // its circle elsewhere.
            window_.clock = (window_.clock + kTickMilliseconds + (op - kTick)) % kMillisecondsPerDay;
        } else {
            kind = Kind::Press;
            int x, y;
            if (op < kPressOnCircle) {
                // The remainder depends on the board's present size, so the same bytes can mean
                // another place after a level change. The result runs from -kPressMargin to
                // BoardWidth() + kPressMargin - 1.
                x = -kPressMargin + in.Two() % (BoardWidth() + 2 * kPressMargin);
                y = -kPressMargin + in.Two() % (BoardHeight() + 2 * kPressMargin);
                event_ = {"press at", {}, 2, x, y};
            } else if (op < kPressAtEdge) {
                // Uses lastCircle_, which outlives a catch or a wipe, and so also presses where a
                // circle has just gone.
                x = lastCircle_.left - kCircleMargin + in.Byte() % kCircleReach;
                y = lastCircle_.top - kCircleMargin + in.Byte() % kCircleReach;
                event_ = {"press by the last circle's box at", {}, 2, x, y};
            } else {
                const std::uint8_t sideAndDepth = in.Byte();
                const auto side = static_cast<Side>(sideAndDepth % 4);
                const int out = sideAndDepth / 4 % 8 - 1;
                const bool vertical = side == Side::Left || side == Side::Right;
                // Runs from -1 to the side's length, so it reaches one pixel past both corners.
                const int along = -1 + in.Two() % ((vertical ? BoardHeight() : BoardWidth()) + 2);
                // An out of 0 is the outermost line of the board itself: column 0 on the left,
                // column BoardWidth() - 1 on the right. An out of 1 is the first line off the
                // board, -1 or BoardWidth(), and -1 is one line further in.
                const int across = side == Side::Left || side == Side::Top ? -out
                                   : side == Side::Right                  ? BoardWidth() - 1 + out
                                                                          : BoardHeight() - 1 + out;
                x = vertical ? across : along;
                y = vertical ? along : across;
                event_ = {"press at the edge at", {}, 2, x, y};
            }
            Press(x, y);
        }
        CheckAlways(before, kind);
    }
}

// circle_ is kept on purpose, as the board still shows the old circle. The press count must
// restart together with the game's counts, since CheckAlways compares their sums.
void EventSequence::NewGame() {
    game_.newGame();
    pressesThisGame_ = 0;
    const Counts& now = game_.counts();
    Check(window_.timerOn, "a new game switches the timer on");
    Check(now.caught == 0 && now.wrongClicks == 0 && now.circlesDrawn == 0, "a new game zeroes the counts");
    CheckCircleUntouched("a new game leaves the circle on the board until the next tick");
}

// Returns false if the timer is off; the game then gets no tick, just as a stopped timer would
// send none.
bool EventSequence::Tick() {
    if (!window_.timerOn) {
        ++tally_.ticksWhileStopped;
        return false;
    }
    game_.tick();
    ++tally_.ticks;
    // Fills circle_, which the record of this tick reads further down.
    CheckOneCircleOnBoard();
    const int drawn = game_.counts().circlesDrawn;
    if (drawn == kCirclesPerGame) {
        Check(!window_.timerOn, "the twentieth tick stops the timer");
        ++tally_.gamesFinished;
    } else {
        Check(window_.timerOn, "a tick before the twentieth leaves the timer running");
    }
    // The clock still holds the reading this tick used, because Play moves it on only after Tick
    // returns.
    const TickSeen seen{window_.clock, BoardWidth(), BoardHeight(), *circle_};
    // Compares only with the tick just before. The board's size belongs to the comparison, as the
    // same reading may give another place on another board.
    if (lastTick_ && lastTick_->clock == seen.clock && lastTick_->width == seen.width &&
        lastTick_->height == seen.height) {
        ++tally_.ticksAtSameClock;
        Check(lastTick_->circle == seen.circle, "ticks at the same clock reading on the same board draw the same place");
    }
    lastTick_ = seen;
    return true;
}

void EventSequence::Press(int x, int y) {
    // Read before the press, because a catch wipes the pixel.
    const Color under = game_.canvas().pixel(x, y);
    const bool onBoard = game_.board().rect().contains(x, y);
    const bool onCircle = circle_ && circle_->contains(x, y);
    // The pixel is looked up relative to the box: with the box's left at 40, x = 52 is column 12
    // of the lone circle. The box's corners and the black rim are on the circle's box but not
    // inside the circle.
    const bool insideOfCircle = onCircle && OneCircle().canvas().pixel(x - circle_->left, y - circle_->top) == kRed;
    Check((under == kRed) == insideOfCircle, "the board is red exactly on the inside of the circle it shows");
    // A copy, so that the press cannot change it.
    const Counts before = game_.counts();
    game_.press(x, y);
    ++pressesThisGame_;
    const Counts& now = game_.counts();
    if (under == kRed) {
        Check(onBoard, "a press off the board is a wrong click");
        Check(now.caught == before.caught + 1 && now.wrongClicks == before.wrongClicks,
              "a press on red catches the circle");
        CheckBoardWhite("a catch wipes the board white");
        // Only circle_ is cleared; lastCircle_ stays for later presses near that place.
        circle_.reset();
        ++tally_.catches;
    } else {
        Check(now.wrongClicks == before.wrongClicks + 1 && now.caught == before.caught,
              onBoard ? "a press on anything but red is a wrong click" : "a press off the board is a wrong click");
        CheckCircleUntouched("a wrong click leaves the circle where it is");
        ++tally_.wrongClicks;
        if (!onBoard) ++tally_.pressesOffBoard;
        // Counts presses within the circle's box that hit its rim or a corner.
        if (onCircle) ++tally_.wrongOnCircle;
    }
}

// The rules hold for a timer that is already off as well: the message still has to appear, exactly
// once.
void EventSequence::Interrupt() {
    const std::size_t messages = window_.messages.size();
    game_.interrupt();
    ++tally_.interrupts;
    Check(!window_.timerOn, "an interrupt stops the timer");
    Check(window_.messages.size() == messages + 1, "an interrupt shows its message once");
    CheckCircleUntouched("an interrupt leaves the board as it is");
}

void EventSequence::ChangeLevel(Level id) {
    const klikolov::LevelLayout& level = layoutOf(id);
    // Must come before circle_ is cleared below.
    if (circle_) ++tally_.levelChangesOverCircle;
    ++tally_.levelChanges;
    game_.setLevel(id);
    Check(BoardWidth() == level.boardSide && BoardHeight() == level.boardSide, "a level gives the board its side");
    Check(window_.width == level.outerWidth && window_.height == level.outerHeight,
          "a level gives the window its outer size");
    const Bitmap* picture = game_.board().picture();
    // Establishes that there is a picture before CheckBoardWhite dereferences it.
    Check(picture && picture->width() == level.outerWidth && picture->height() == level.outerHeight,
          "a level gives the board a picture as large as the window's outer size");
    Check(window_.countRowTop == level.countRowTop, "a level moves the count row right below the board");
    CheckBoardWhite("a level change wipes the board white");
    circle_.reset();
}

// The wipe takes the circle with it, but by CheckAlways the counts and the timer stay, so a
// running game goes on with the next tick.
void EventSequence::FitBoard() {
    if (circle_) ++tally_.fitBoardOverCircle;
    const int width = BoardWidth(), height = BoardHeight();
    game_.fitBoardToWindow();
    Check(BoardWidth() == width && BoardHeight() == height, "a fresh picture leaves the board its size");
    const Bitmap* picture = game_.board().picture();
    Check(picture && picture->width() == window_.width && picture->height() == window_.height,
          "a fresh picture gives the board a picture as large as the window's outer size");
    CheckBoardWhite("a fresh picture leaves the board white");
    circle_.reset();
}

void EventSequence::CheckAlways(const Before& before, Kind kind) {
    const Counts& now = game_.counts();
    // Accepts an unchanged count, one more if the event may add, or zero after a new game. From 3,
    // a press may lead to 3 or 4, a new game to 3 or 0; NewGame itself insists on 0.
    const auto step = [&](std::int32_t was, std::int32_t is, bool mayGrow) {
        return is == was || (mayGrow && is == was + 1) || (kind == Kind::NewGame && is == 0);
    };
    Check(step(before.counts.caught, now.caught, kind == Kind::Press) &&
              step(before.counts.wrongClicks, now.wrongClicks, kind == Kind::Press),
          "a press adds one to the caught or the wrong count, a new game zeroes them, nothing else changes them");
    Check(kind == Kind::Tick ? now.circlesDrawn == before.counts.circlesDrawn + 1
                             : step(before.counts.circlesDrawn, now.circlesDrawn, false),
          "a tick adds one circle, a new game zeroes the circles, nothing else changes them");
    // The step test alone would let a press change neither count or both. This sum rules that out:
    // after 3 catches and 2 wrong clicks, the sixth press must give 4 and 2 or 3 and 3.
    Check(now.caught + now.wrongClicks == pressesThisGame_,
          "every press since the new game is either a catch or a wrong click");
    // The other kinds check the timer in their own methods.
    if (kind == Kind::Press || kind == Kind::ChooseLevel || kind == Kind::FitBoard || kind == Kind::Quiet)
        Check(window_.timerOn == before.timerOn, "only a new game, a tick or an interrupt switch the timer");
    Check(!window_.timerOn || now.circlesDrawn < kCirclesPerGame, "the timer never runs past the twentieth circle");
    if (kind != Kind::Interrupt)
        Check(window_.messages.size() == before.messages, "only an interrupt shows a message");

    const Bitmap* picture = game_.board().picture();
    // Check does not return on failure, so the next line may dereference the picture.
    Check(picture != nullptr, "the board always has a picture");
    Check(picture->width() >= BoardWidth() && picture->height() >= BoardHeight(), "the picture covers the board");

    // The window starts with 0 in both displays, as the counts do.
    Check(window_.caughtText == std::to_string(now.caught), "the caught display shows the caught count");
    Check(window_.wrongClicksText == std::to_string(now.wrongClicks), "the wrong-click display shows the wrong count");
}

// Finds the smallest box around everything that is not white, then compares it with the lone
// circle. A second circle or a stray pixel outside would make the box too large, and one inside
// would fail the comparison.
void EventSequence::CheckOneCircleOnBoard() {
    const Bitmap& picture = *game_.board().picture();
    // Limited to the picture, because CheckAlways confirms that it covers the board only after
    // this scan.
    const int width = std::min(BoardWidth(), picture.width());
    const int height = std::min(BoardHeight(), picture.height());
    const WhiteRow white(width);
    // Starts inside out, so the first painted row sets all four sides. A white board leaves it
    // that way, which the isEmpty check catches.
    Rect box{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const Color* row = picture.row(y);
        if (white.Matches(row)) continue;
        const auto isPainted = [](Color c) { return c != storedPixel(kWhite); };
        const Color* first = std::find_if(row, row + width, isPainted);
        // Searches from the right end back to first. base() points one past the last painted
        // pixel, so right is exclusive: columns 10 to 34 give 10 and 35, a width of 25.
        const Color* last = std::find_if(std::reverse_iterator(row + width), std::reverse_iterator(first), isPainted)
                                 .base();
        box.left = std::min(box.left, static_cast<int>(first - row));
        box.right = std::max(box.right, static_cast<int>(last - row));
        box.top = std::min(box.top, y);
        // Rows come in rising order, so the last painted one simply overwrites the value.
        box.bottom = y + 1;
    }
    Check(!box.isEmpty(), "a tick draws a circle");
    Check(box.width() == kCircleSize && box.height() == kCircleSize,
          "a tick leaves exactly one circle of 25 x 25 pixels on the board");
    // right and bottom are exclusive: on a board 200 wide, right may be at most 199, so the last
    // painted column is 198 and column 199 stays free.
    Check(box.right <= BoardWidth() - 1 && box.bottom <= BoardHeight() - 1,
          "the circle lies wholly on the board, clear of its last column and row");
    // Must be set before CheckCircleUntouched, which reads circle_, and after the bounds checks,
    // which keep its rows within the board.
    circle_ = box;
    lastCircle_ = box;
    CheckCircleUntouched("the circle has a one-pixel black rim and a red inside");
}

// Looks only at the part of the picture that the board shows; the rest may hold anything.
void EventSequence::CheckBoardWhite(const char* why) {
    const Bitmap& picture = *game_.board().picture();
    const int width = std::min(BoardWidth(), picture.width());
    const int height = std::min(BoardHeight(), picture.height());
    const WhiteRow white(width);
    for (int y = 0; y < height; ++y) Check(white.Matches(picture.row(y)), why);
}

// Does nothing when no circle is shown. Otherwise it compares the circle's box byte by byte, white
// corners included, and does not look at the board around it.
void EventSequence::CheckCircleUntouched(const char* why) {
    if (!circle_) return;
    const Bitmap& picture = *game_.board().picture();
    const std::size_t rowBytes = kCircleSize * sizeof(Color);
    for (int y = 0; y < kCircleSize; ++y)
        Check(std::memcmp(picture.row(circle_->top + y) + circle_->left, OneCircle().row(y), rowBytes) == 0, why);
}

// The arguments field decides how many numbers are printed: "press at" with two arguments, 12 and
// -3, gives "press at (12, -3)".
std::string EventSequence::Played::Describe() const {
    std::string text = what;
    if (!name.empty()) text.append(" ").append(name);
    if (arguments == 1) text += " " + std::to_string(a);
    if (arguments == 2) text += " (" + std::to_string(a) + ", " + std::to_string(b) + ")";
    return text;
}

// Ends the whole process on the first broken rule, so code after a Check can rely on its
// condition.
void EventSequence::Check(bool ok, const char* rule) const {
    if (ok) return;
    const Counts& counts = game_.counts();
    // May be null here, since the missing picture is itself one of the checked rules.
    const Bitmap* picture = game_.board().picture();
    std::string circle = "none";
    if (circle_)
        circle = "(" + std::to_string(circle_->left) + ", " + std::to_string(circle_->top) + ") to (" +
                 std::to_string(circle_->right - 1) + ", " + std::to_string(circle_->bottom - 1) + ")";
    std::string where = "at " + event_.Describe();
    // The index is negative before the first event, as when the constructor's check fails; the
    // report then gives no event number or byte.
    if (eventIndex_ >= 0)
        where = "at event #" + std::to_string(eventIndex_) + " (byte " + std::to_string(eventOffset_) + "), " +
                event_.Describe();
    std::fprintf(stderr,
                 "Klikolov! broke a rule %s:\n"
                 "  %s\n"
                 "  board %d x %d, picture %d x %d, circle %s\n"
                 "  caught %d, wrong %d, circles %d, presses this game %ld, timer %s, clock %u\n",
                 where.c_str(), rule, BoardWidth(), BoardHeight(),
                 picture ? picture->width() : 0, picture ? picture->height() : 0, circle.c_str(),
                 counts.caught, counts.wrongClicks, counts.circlesDrawn, pressesThisGame_,
                 window_.timerOn ? "on" : "off", window_.clock);
    std::abort();
}

// Each input gets a new EventSequence, so no circle, count or clock reading carries over from the
// one before.
void PlayEventSequence(std::span<const std::uint8_t> bytes) {
    EventSequence sequence;
    sequence.Play(bytes);
}

}  // namespace klikolov::fuzz
