// What the main window looks like on any desktop: an opaque board also where windows have an alpha
// channel, and a count row that never cuts a count short.
#include "WindowTestSupport.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace klikolov {
namespace {

using namespace testkit;

class DesktopLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QLabel* L(const char* label) { return Label(form, label); }

    MainWindow form;
};

// Drawn onto a surface with alpha (as on Wayland, or a compositing X desktop), every pixel of the
// board covers what was there before: white, red and black, exactly the picture's colours.
TEST_F(DesktopLookTest, TheBoardIsOpaqueOnASurfaceWithAlpha) {
    form.newGame();
    form.tick();
    auto* board = form.findChild<QWidget*>(QStringLiteral("board"));
    ASSERT_NE(board, nullptr);
    QImage surface(board->size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb desktop = qRgb(0x20, 0x50, 0xA0);
    surface.fill(desktop);
    board->render(&surface);

    const Bitmap& picture = *form.game().board().picture();
    int red = 0;
    int black = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            const QRgb shown = surface.pixel(x, y);
            ASSERT_EQ(qAlpha(shown), 255) << x << "," << y;
            const Color c = picture.canvas().pixel(x, y);
            // 0x00BBGGRR in the picture, 0xRRGGBB on the screen.
            const QRgb expected = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                       static_cast<int>((c >> 16) & 0xFF));
            ASSERT_EQ(shown, expected) << x << "," << y;
            red += c == kRed;
            black += c == kBlack;
        }
    EXPECT_GT(red, 300) << "a red disc is on the board";
    EXPECT_GT(black, 50) << "with a black outline";
}

// While a count fits at its designed place the count row is exactly as designed.
TEST_F(DesktopLookTest, SmallCountsStayAtTheirDesignedPlaces) {
    for (int caught = 0; caught <= kCirclesPerGame; ++caught)
        for (int wrong : {0, 1, 9, 10, 42, 99}) {
            form.showCaught(std::to_string(caught));
            form.showWrongClicks(std::to_string(wrong));
            ASSERT_EQ(L("caughtCaption")->pos(), QPoint(1, 304));
            ASSERT_EQ(L("caughtCount")->pos(), QPoint(97, 304)) << caught;
            ASSERT_EQ(L("wrongCaption")->pos(), QPoint(168, 304));
            ASSERT_EQ(L("wrongCount")->pos(), QPoint(288, 304)) << wrong;
        }
}

struct CountCase {
    std::optional<Level> level;  // none for the board at start
    int side;
    std::int32_t wrong;
    int countLeft;    // where the count and its caption stand, as measured on the game's windows in
    int captionLeft;  // its font (a digit is 6 pixels wide): 288 and 168 while the count fits there
};

class CountRowTest : public DesktopLookTest, public ::testing::WithParamInterface<CountCase> {};

// A count that would be cut moves left just far enough to stay whole inside the window, its caption
// with it; no text ever covers another.
TEST_P(CountRowTest, AWrongClickCountStaysWholeAndClearOfTheOtherTexts) {
    const CountCase& c = GetParam();
    if (c.level) form.setLevel(*c.level);
    form.showCaught(std::to_string(kCirclesPerGame));
    form.showWrongClicks(std::to_string(c.wrong));
    QLabel* caught = L("caughtCount");
    QLabel* caption = L("wrongCaption");
    QLabel* count = L("wrongCount");

    EXPECT_EQ(count->text(), QString::number(c.wrong));
    EXPECT_GE(count->width(), count->sizeHint().width()) << "the label is cut short";
    // How far the digits reach from the label's left.
    const int digits = count->fontMetrics().horizontalAdvance(count->text());
    EXPECT_EQ(count->x(), c.countLeft) << "left just far enough, and only when needed";
    EXPECT_LE(count->x() + digits, c.side) << "every digit inside the window";
    EXPECT_LT(caption->geometry().right(), count->x()) << "the caption stays clear of its count";
    EXPECT_EQ(caption->x(), c.captionLeft) << "the caption keeps its distance from its count";
    EXPECT_LT(caught->geometry().right(), caption->x()) << "the caption stays clear of the caught count";
    EXPECT_GE(caption->x(), 0);
    EXPECT_EQ(caught->pos(), QPoint(97, count->y()));
    EXPECT_EQ(L("caughtCaption")->pos(), QPoint(1, count->y()));
}

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Values, CountRowTest,
    ::testing::Values(CountCase{std::nullopt, 300, 99, 288, 168}, CountCase{std::nullopt, 300, 100, 282, 162},
                      CountCase{std::nullopt, 300, 1000, 276, 156}, CountCase{std::nullopt, 300, kLargest, 239, 119},
                      CountCase{Level::Advanced, 500, kLargest, 288, 168}, CountCase{Level::Expert, 700, kLargest, 288, 168}),
    [](const ::testing::TestParamInfo<CountCase>& value) {
        return std::to_string(value.param.side) + "_" + std::to_string(value.param.wrong);
    });

// The row follows the count press by press: out of its designed place when it grows too long for the
// smallest board, and back there when a new game starts it from zero again.
TEST_F(DesktopLookTest, TheRowFollowsTheWrongClickCountPressByPressAndBackToZero) {
    form.newGame();
    QLabel* caption = L("wrongCaption");
    QLabel* count = L("wrongCount");
    for (int press = 1; press <= 1001; ++press) {
        form.press(0, 0);  // no circle on the board yet: a wrong click
        const int digits = count->fontMetrics().horizontalAdvance(count->text());
        ASSERT_EQ(count->text(), QString::number(press));
        ASSERT_EQ(count->x(), std::min(288, 300 - digits)) << press;
        ASSERT_EQ(caption->x(), 168 - (288 - count->x())) << press;
    }
    form.newGame();
    EXPECT_EQ(count->pos(), QPoint(288, 304));
    EXPECT_EQ(caption->pos(), QPoint(168, 304));
    EXPECT_EQ(L("caughtCount")->pos(), QPoint(97, 304));
}

// Back on the small board after a larger one, a long count moves in again.
TEST_F(DesktopLookTest, ALongCountMovesInAgainWhenTheBoardShrinks) {
    form.showWrongClicks(std::to_string(kLargest));
    form.setLevel(Level::Expert);
    EXPECT_EQ(L("wrongCount")->x(), 288);
    form.setLevel(Level::Beginner);
    EXPECT_EQ(L("wrongCount")->x(), 239) << "ten digits end at the window's edge";
}

}  // namespace
}  // namespace klikolov
