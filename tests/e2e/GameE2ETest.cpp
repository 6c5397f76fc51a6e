// Whole-program tests: the real game on its own X server, played with real keys and presses, checked by its pixels.
#include "XSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using xsession::Image;
using xsession::Point;
using xsession::Rect;
using xsession::Rgb;
using xsession::Size;
using xsession::WaitUntil;
using xsession::XSession;

constexpr const char* kTitle = "Klikolov!";

// Deadlines for things the game does at once; generous, so that a busy machine does not fail them.
constexpr auto kSoon = 3000ms;
constexpr auto kStartUp = 10000ms;

// The board before any level is chosen, and the count row under it, in client-area coordinates
// (the client area's top-left is the board's top-left).
constexpr Size kStartBoard{300, 303};
constexpr int kStartCountRowTop = 304;
constexpr int kCaughtCountLeft = 97;
constexpr int kWrongCountLeft = 288;
// Room for the digits of a count; the window ends 12 pixels right of the wrong-click count at first.
constexpr Size kCountArea{12, 14};

// The menu bar's menus, left to right, and the items of each.
enum class Menu { Hra, Uroven, Pomoc };
constexpr int kMenuCount = 3;
constexpr int ItemCount(Menu menu) { return menu == Menu::Pomoc ? 2 : 3; }
// Items by their place in the menu; the separator of "Hra" is no item.
constexpr int kKoniec = 2;
constexpr int kOHre = 0;
constexpr int kAutor = 1;

// The information windows: 142 × 123 inside, with an OK button along the bottom.
constexpr Size kInfoWindow{142, 123};
constexpr Point kInfoOkButton{75, 110};


std::optional<Point> RedCentre(const Image& board) {
    const auto red = board.Bounds(xsession::kRed);
    if (!red) return std::nullopt;
    const Point centre = red->Centre();
    if (board.Pixel(centre) == xsession::kRed) return centre;
    for (int y = 0; y < board.Height(); ++y)
        for (int x = 0; x < board.Width(); ++x)
            if (board.Pixel(x, y) == xsession::kRed) return Point{x, y};
    return std::nullopt;
}

// One running game on its own X server, its main window found and its board located.
class KlikolovTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<XSession>(Size{1280, 1024});
        session_->Launch(KLIKOLOV_BINARY, {}, {{"QT_QPA_PLATFORM", "xcb"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
        const auto window = session_->WaitForWindow(kTitle, kStartUp);
        ASSERT_TRUE(window) << "no window titled " << kTitle << " appeared\n" << session_->ProgramOutput();
        window_ = *window;
        // Until the window has painted itself there is no white area under its menu bar.
        std::optional<Point> board;
        ASSERT_TRUE(WaitUntil([&] { return (board = session_->FindWhiteAreaBelowTop(window_)).has_value(); }, kStartUp))
            << "the main window shows no white board";
        board_ = *board;
        // The count row's background, at the window's bottom-right corner.
        const Rect g = session_->Geometry(window_);
        windowColour_ = session_->PixelAt(window_, {g.width - 1, g.height - 1});
    }

    void TearDown() override {
        if (!session_ || !HasFailure()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("klikolov-") + info->test_suite_name() + "." + info->name() + ".ppm";
        std::replace(name.begin(), name.end(), '/', '_');
        const std::string file = ::testing::TempDir() + name;
        if (session_->ProgramRunning() && session_->CaptureScreen().WritePpm(file))
            std::cerr << "the screen is saved as " << file << '\n';
        std::cerr << "the game's output:\n" << session_->ProgramOutput() << '\n';
    }

    // A point of the client area, in the main window's coordinates.
    Point InClientArea(Point p) const { return {board_.x + p.x, board_.y + p.y}; }
    Image CaptureClientArea(Rect r) {
        const Point at = InClientArea({r.x, r.y});
        return session_->Capture(window_, Rect{at.x, at.y, r.width, r.height});
    }
    Image CaptureBoard() { return CaptureClientArea({0, 0, boardSize_.width, boardSize_.height}); }
    Image CaptureCount(int left) {
        return CaptureClientArea({left, countRowTop_, kCountArea.width, kCountArea.height});
    }
    Image CaptureCountRow() { return CaptureClientArea({0, countRowTop_, kStartBoard.width, kCountArea.height}); }

    void Keys(const std::vector<XKeySym>& chord) {
        session_->Focus(window_);
        session_->KeyChord(chord);
    }
    void PressOnBoard(Point p, int button = 1) { session_->Click(window_, InClientArea(p), button); }

    std::optional<Point> WaitForCircle(std::chrono::milliseconds timeout) {
        std::optional<Point> centre;
        WaitUntil([&] { return (centre = RedCentre(CaptureBoard())).has_value(); }, timeout);
        return centre;
    }
    bool WaitForWhiteBoard() {
        return WaitUntil([&] { return CaptureBoard().All(xsession::kWhite); }, kSoon);
    }
    // A white spot of the board well away from anything drawn on it.
    Point WhiteSpot() {
        const Image board = CaptureBoard();
        for (int y = 10; y < board.Height() - 10; y += 7)
            for (int x = 10; x < board.Width() - 10; x += 7) {
                bool clear = true;
                for (int dy = -8; dy <= 8 && clear; ++dy)
                    for (int dx = -8; dx <= 8 && clear; ++dx) clear = board.Pixel(x + dx, y + dy) == xsession::kWhite;
                if (clear) return {x, y};
            }
        ADD_FAILURE() << "the board has no white spot";
        return {};
    }

    // Whether the window has painted itself: a window is mapped a moment before it is painted, and
    // until then the screen still shows what was under it. Painted, its corners show the game's
    // window colour and it shows some text.
    bool Painted(XWindowId window) {
        const Rect g = session_->Geometry(window);
        const Image image = session_->Capture(window, {0, 0, g.width, g.height});
        for (Point corner :
             {Point{0, 0}, Point{g.width - 1, 0}, Point{0, g.height - 1}, Point{g.width - 1, g.height - 1}})
            if (image.Pixel(corner) != windowColour_) return false;
        return !InkRuns(image, true, 0).empty();
    }

    // Opens the menu with real presses on its title and chooses the item: the titles are found as
    // the words of the menu bar, the items as the lines of text of the drop-down.
    ::testing::AssertionResult Choose(Menu menu, int item) {
        const Image bar = session_->Capture(window_, Rect{0, 0, session_->Geometry(window_).width, board_.y});
        const auto titles = InkRuns(bar, true, 6);
        if (titles.size() != kMenuCount)
            return ::testing::AssertionFailure() << "the menu bar shows " << titles.size() << " titles";
        const auto& title = titles[static_cast<std::size_t>(menu)];
        const auto before = session_->TopLevelWindows();
        session_->Click(window_, Point{(title.first + title.second) / 2, board_.y / 2});
        const auto popup = session_->WaitForNewPopup(before, kSoon);
        if (!popup) return ::testing::AssertionFailure() << "no menu dropped down";
        // The drop-down's frame is left out; its lines of text appear as soon as it has painted.
        constexpr int kFrame = 3;
        const Rect inside{popup->geometry.x + kFrame, popup->geometry.y + kFrame, popup->geometry.width - 2 * kFrame,
                          popup->geometry.height - 2 * kFrame};
        std::vector<std::pair<int, int>> lines;
        if (!WaitUntil(
                [&] {
                    return (lines = InkRuns(session_->Capture(inside), false, 3)).size() ==
                           static_cast<std::size_t>(ItemCount(menu));
                },
                kSoon))
            return ::testing::AssertionFailure() << "the menu shows " << lines.size() << " items";
        const auto& line = lines[static_cast<std::size_t>(item)];
        session_->Click(Point{inside.x + inside.width / 2, inside.y + (line.first + line.second) / 2});
        if (!WaitUntil([&] { return !session_->IsMapped(popup->id); }, kSoon))
            return ::testing::AssertionFailure() << "the menu stayed open";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<XSession> session_;
    XWindowId window_ = 0;
    Point board_;  // the board's top-left corner in the main window
    Rgb windowColour_ = 0;
    Size boardSize_ = kStartBoard;
    int countRowTop_ = kStartCountRowTop;
};

TEST_F(KlikolovTest, StartsWithAWhite300By303BoardUnderTheMenuBarAndBothCountsAtZero) {
    EXPECT_EQ(board_.x, 0) << "the board starts at the client area's left edge";
    EXPECT_GT(board_.y, 0) << "the menu bar sits above the board";
    EXPECT_EQ(session_->Geometry(window_).width, kStartBoard.width);

    EXPECT_TRUE(CaptureBoard().All(xsession::kWhite));
    EXPECT_FALSE(CaptureClientArea({kStartBoard.width, 0, 1, kStartBoard.height}).All(xsession::kWhite))
        << "the board reaches past x=299";
    EXPECT_FALSE(CaptureClientArea({0, kStartBoard.height, kStartBoard.width, 1}).All(xsession::kWhite))
        << "the board reaches past y=302";

    // Both counts read "0": the same digit in the same font looks the same pixel for pixel.
    const Image caught = CaptureCount(kCaughtCountLeft);
    EXPECT_FALSE(caught.All(caught.Pixel(0, 0))) << "the caught count shows nothing";
    EXPECT_EQ(caught, CaptureCount(kWrongCountLeft));

    EXPECT_FALSE(WaitUntil([&] { return CaptureBoard().Any(xsession::kRed); }, 1200ms, 2ms))
        << "a circle appeared without a game";
}

TEST_F(KlikolovTest, ACircleComesASecondAfterNewGameAndCatchingItWipesTheBoardAndCountsOne) {
    const Image caughtZero = CaptureCount(kCaughtCountLeft);
    const Image wrongZero = CaptureCount(kWrongCountLeft);

    Keys({XK_Control_L, XK_n});
    const auto started = xsession::Clock::now();
    const auto circle = WaitForCircle(1500ms);
    ASSERT_TRUE(circle) << "no circle within 1.5 s of Ctrl+N";
    EXPECT_GE(xsession::Clock::now() - started, 800ms) << "the first circle came before its tick";

    PressOnBoard(*circle);
    EXPECT_TRUE(WaitForWhiteBoard()) << "the caught circle stayed on the board";
    ASSERT_TRUE(WaitUntil([&] { return CaptureCount(kCaughtCountLeft) != caughtZero; }, kSoon))
        << "the caught count did not change";
    const Image caughtOne = CaptureCount(kCaughtCountLeft);
    EXPECT_EQ(CaptureCount(kWrongCountLeft), wrongZero) << "a catch counted as a wrong click";

    // A press on white is a wrong click: its count now reads "1" as the caught count does.
    PressOnBoard(WhiteSpot());
    EXPECT_TRUE(WaitUntil([&] { return CaptureCount(kWrongCountLeft) == caughtOne; }, kSoon))
        << "the wrong-click count does not read as the caught count's \"1\"";
    EXPECT_EQ(CaptureCount(kCaughtCountLeft), caughtOne) << "a wrong click changed the caught count";
}

TEST_F(KlikolovTest, NewGameResetsTheCountsAndBothPressesOfADoubleClickCount) {
    // Before the first tick of a game the whole board is white.
    const Point white{20, 20};
    const Point elsewhere{150, 150};  // too far from the first press to make a double-click with it
    const Image zero = CaptureCount(kWrongCountLeft);
    PressOnBoard(white);
    ASSERT_TRUE(WaitUntil([&] { return CaptureCount(kWrongCountLeft) != zero; }, kSoon))
        << "a press on the white board before any game is no wrong click";
    const Image one = CaptureCount(kWrongCountLeft);

    Keys({XK_Control_L, XK_n});
    ASSERT_TRUE(WaitUntil([&] { return CaptureCount(kWrongCountLeft) == zero; }, kSoon))
        << "a new game did not set the wrong-click count back to 0";

    // Two presses in quick succession: the second arrives as a double-click and is a press all the same.
    PressOnBoard(elsewhere);
    PressOnBoard(elsewhere);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Image count = CaptureCount(kWrongCountLeft);
            return count != zero && count != one;
        },
        kSoon))
        << "a double-click on white counted fewer than two wrong clicks";
}

TEST_F(KlikolovTest, InterruptingStopsTheCirclesAndAsksForOkBeforeTheBoardTakesPressesAgain) {
    Keys({XK_Control_L, XK_n});
    ASSERT_TRUE(WaitForCircle(1500ms)) << "no circle within 1.5 s of Ctrl+N";
    const Image wrongZero = CaptureCount(kWrongCountLeft);

    Keys({XK_Control_L, XK_p});
    const auto box = session_->WaitForWindow("Koniec Hry", kSoon);
    ASSERT_TRUE(box) << "no message box titled \"Koniec Hry\"";
    ASSERT_TRUE(WaitUntil([&] { return Painted(*box); }, kSoon)) << "the message box never showed";
    const Image board = CaptureBoard();
    // While the box is open the board takes no press, and no tick moves the circle.
    PressOnBoard(WhiteSpot());
    EXPECT_FALSE(
        WaitUntil([&] { return CaptureBoard() != board || CaptureCount(kWrongCountLeft) != wrongZero; }, 1500ms, 5ms))
        << "the board changed while the game was interrupted";

    session_->Focus(*box);
    session_->KeyChord({XK_Return});
    EXPECT_TRUE(WaitUntil([&] { return !session_->IsMapped(*box); }, kSoon)) << "OK did not close the box";
    PressOnBoard(WhiteSpot());
    EXPECT_TRUE(WaitUntil([&] { return CaptureCount(kWrongCountLeft) != wrongZero; }, kSoon))
        << "the board takes no press after the box was answered";
}

// Any mouse button catches a circle.
class CatchWithButton : public KlikolovTest, public ::testing::WithParamInterface<int> {};

TEST_P(CatchWithButton, APressOnTheCircleCatchesIt) {
    const Image caughtZero = CaptureCount(kCaughtCountLeft);
    const Image wrongZero = CaptureCount(kWrongCountLeft);
    Keys({XK_Control_L, XK_n});
    const auto circle = WaitForCircle(1500ms);
    ASSERT_TRUE(circle) << "no circle within 1.5 s of Ctrl+N";

    PressOnBoard(*circle, GetParam());
    EXPECT_TRUE(WaitForWhiteBoard()) << "the circle stayed on the board";
    EXPECT_TRUE(WaitUntil([&] { return CaptureCount(kCaughtCountLeft) != caughtZero; }, kSoon))
        << "the caught count did not change";
    EXPECT_EQ(CaptureCount(kWrongCountLeft), wrongZero);
}

INSTANTIATE_TEST_SUITE_P(MiddleAndRight, CatchWithButton, ::testing::Values(2, 3),
                         [](const auto& test) { return std::string(test.param == 2 ? "Middle" : "Right"); });

// The levels, chosen from the menu bar with real presses.
struct LevelCase {
    const char* name;
    int item;
    int side;      // the board is square
    int countTop;  // the count row sits right below the board
};

void PrintTo(const LevelCase& level, std::ostream* out) { *out << level.name; }

class ChooseLevel : public KlikolovTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ChooseLevel, TheBoardBecomesAWhiteSquareWithTheCountRowBelowIt) {
    const LevelCase level = GetParam();
    const Image countRow = CaptureCountRow();
    ASSERT_TRUE(Choose(Menu::Uroven, level.item));

    boardSize_ = {level.side, level.side};
    countRowTop_ = level.countTop;
    // A white square of exactly that side: white inside, and neither the column right of it nor
    // the row below it white.
    const auto whiteSquare = [&] {
        return CaptureBoard().All(xsession::kWhite) &&
               !CaptureClientArea({level.side, 0, 1, level.side}).All(xsession::kWhite) &&
               !CaptureClientArea({0, level.side, level.side, 1}).All(xsession::kWhite);
    };
    EXPECT_TRUE(WaitUntil(whiteSquare, kSoon)) << "the board is no white " << level.side << " x " << level.side
                                               << " square; the window is " << session_->Geometry(window_);
    EXPECT_EQ(session_->Geometry(window_).width, level.side);
    EXPECT_EQ(session_->PixelAt(window_, InClientArea({level.side - 1, level.side - 1})), xsession::kWhite);
    EXPECT_TRUE(WaitUntil([&] { return CaptureCountRow() == countRow; }, kSoon))
        << "the count row is not at y=" << level.countTop;
}

INSTANTIATE_TEST_SUITE_P(Uroven, ChooseLevel,
                         ::testing::Values(LevelCase{"Zaciatocnik", 0, 300, 304}, LevelCase{"Pokrocily", 1, 500, 504},
                                           LevelCase{"Expert", 2, 700, 704}),
                         [](const auto& test) { return std::string(test.param.name); });

// The "Pomoc" windows.
struct InfoCase {
    const char* name;
    int item;
    const char* title;
};

void PrintTo(const InfoCase& info, std::ostream* out) { *out << info.title; }

class OpenInfoWindow : public KlikolovTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(OpenInfoWindow, ItOpensFromPomocAndOkHidesIt) {
    ASSERT_TRUE(Choose(Menu::Pomoc, GetParam().item));
    const auto info = session_->WaitForWindow(GetParam().title, kSoon);
    ASSERT_TRUE(info) << "no window titled " << GetParam().title;
    const Rect geometry = session_->Geometry(*info);
    EXPECT_EQ((Size{geometry.width, geometry.height}), kInfoWindow);

    ASSERT_TRUE(WaitUntil([&] { return Painted(*info); }, kSoon)) << "the window never showed";
    session_->Click(*info, kInfoOkButton);
    EXPECT_TRUE(WaitUntil([&] { return !session_->IsMapped(*info); }, kSoon)) << "OK did not hide the window";
    EXPECT_TRUE(session_->ProgramRunning());
}

INSTANTIATE_TEST_SUITE_P(Pomoc, OpenInfoWindow,
                         ::testing::Values(InfoCase{"OHre", kOHre, "O hre"}, InfoCase{"Autor", kAutor, "Autor"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The ways to end the game; each ends the whole program at once, with success.
class EndTheGame;
struct EndCase {
    const char* name;
    void (EndTheGame::*end)();
};

void PrintTo(const EndCase& way, std::ostream* out) { *out << way.name; }

class EndTheGame : public KlikolovTest, public ::testing::WithParamInterface<EndCase> {
public:
    void CtrlX() { Keys({XK_Control_L, XK_x}); }
    void KoniecFromTheMenu() { ASSERT_TRUE(Choose(Menu::Hra, kKoniec)); }
    void CloseTheMainWindowWhileOHreIsOpen() {
        ASSERT_TRUE(Choose(Menu::Pomoc, kOHre));
        ASSERT_TRUE(session_->WaitForWindow("O hre", kSoon)) << "no window titled \"O hre\"";
        session_->RequestClose(window_);
    }
};

TEST_P(EndTheGame, TheProgramEndsWithSuccess) {
    (this->*GetParam().end)();
    ASSERT_FALSE(HasFatalFailure());
    const auto exit = session_->WaitForExit(5000ms);
    ASSERT_TRUE(exit) << "the program is still running";
    EXPECT_TRUE(exit->Exited() && exit->Code() == 0) << "the program " << exit->Describe();
}

INSTANTIATE_TEST_SUITE_P(Ways, EndTheGame,
                         ::testing::Values(EndCase{"CtrlX", &EndTheGame::CtrlX},
                                           EndCase{"KoniecFromTheMenu", &EndTheGame::KoniecFromTheMenu},
                                           EndCase{"ClosingTheMainWindowWhileOHreIsOpen",
                                                   &EndTheGame::CloseTheMainWindowWhileOHreIsOpen}),
                         [](const auto& test) { return std::string(test.param.name); });


// The game takes no command-line arguments, and Qt's own options do nothing either: started with
// them, the game opens on the display from its environment and its window keeps its title, place,
// size and look, pixel for pixel the same as without them.
TEST_F(KlikolovTest, ToolkitOptionsOnTheCommandLineChangeNothing) {
    XSession other(session_->ScreenSize());
    other.Launch(KLIKOLOV_BINARY,
                 {"-qwindowtitle", "Hacked", "-reverse", "-qwindowgeometry", "400x200+600+300", "-platform",
                  "offscreen", "-display", ":999", "-style", "Windows", "-widgetcount"},
                 {{"QT_QPA_PLATFORM", "xcb"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
    const auto window = other.WaitForWindow(kTitle, kStartUp);
    ASSERT_TRUE(window) << "no window titled " << kTitle << " appeared\n" << other.ProgramOutput();
    const Rect plain = session_->Geometry(window_);
    EXPECT_EQ(other.Geometry(*window), plain);
    const Rect whole{0, 0, plain.width, plain.height};
    const Image expected = session_->Capture(window_, whole);
    // Until it has painted itself, the window shows what was under it: look now and then.
    EXPECT_TRUE(WaitUntil([&] { return other.Capture(*window, whole) == expected; }, kStartUp, 20ms))
        << "the window looks different: " << other.Capture(*window, whole) << " instead of " << expected;
}
}  // namespace
