// The board's picture: what a new picture holds, exact rectangles, and circles that are really round and closed.
#include "Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace klikolov {
namespace {

constexpr Color kUntouched = 0x123456;  // a colour nothing in the game paints

TEST(Picture, NewPictureIsWhiteEverywhereAndReadsNothingOutside) {
    Bitmap bitmap(300, 303);
    ASSERT_EQ(bitmap.width(), 300);
    ASSERT_EQ(bitmap.height(), 303);
    for (int y = 0; y < 303; ++y)
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(bitmap.canvas().pixel(x, y), kWhite) << x << "," << y;
        }
    // Points off the picture read as no colour at all, so they can never pass for red.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {300, 0}, {0, 303}, {-5000, 9000}})
        EXPECT_EQ(bitmap.canvas().pixel(x, y), kNoColor);
}

TEST(Picture, ResizingKeepsWhatStaysInsideAndWhitensTheRest) {
    Bitmap bitmap(4, 4);
    bitmap.canvas().brush.color = kRed;
    bitmap.canvas().fillRect({0, 0, 4, 4});
    bitmap.setWidth(6);
    bitmap.setHeight(3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(bitmap.canvas().pixel(x, y), x < 4 ? kRed : kWhite);
}

// The picture is shown as it lies in memory, also on screens whose windows have an alpha channel:
// every stored pixel carries an opaque fourth byte, while the colours read back are the plain ones.
TEST(Picture, StoredPixelsAreOpaqueAndReadBackAsPlainColours) {
    Bitmap bitmap(30, 30);
    bitmap.canvas().brush.color = kRed;
    bitmap.canvas().drawEllipse(2, 2, 27, 27);
    bitmap.resize(40, 32);
    bitmap.canvas().brush.color = kWhite;
    bitmap.canvas().fillRect({0, 0, 40, 2});
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) ASSERT_EQ(bitmap.row(y)[x] & kOpaque, kOpaque) << x << "," << y;
    EXPECT_EQ(bitmap.canvas().pixel(14, 14), Color{255});
    EXPECT_EQ(bitmap.canvas().pixel(14, 2), Color{0});
    EXPECT_EQ(bitmap.canvas().pixel(35, 30), Color{0xFFFFFF});
}

struct FillCase {
    const char* name;
    Rect rect;
    Rect painted;  // what really changes on a 10 x 8 picture
};

class FillRectTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectTest, PaintsExactlyTheRectangleClippedToThePicture) {
    const FillCase& c = GetParam();
    Bitmap bitmap(10, 8);
    std::vector<Rect> reported;
    bitmap.onChange = [&](const Rect& r) { reported.push_back(r); };
    bitmap.canvas().brush.color = kRed;
    bitmap.canvas().fillRect(c.rect);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(bitmap.canvas().pixel(x, y), c.painted.contains(x, y) ? kRed : kWhite) << x << "," << y;
        }
    if (c.painted.isEmpty()) {
        EXPECT_TRUE(reported.empty());
    } else {
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], c.painted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, FillRectTest,
    ::testing::Values(FillCase{"inside", {2, 1, 5, 4}, {2, 1, 5, 4}},
                      FillCase{"one_pixel", {9, 7, 10, 8}, {9, 7, 10, 8}},
                      FillCase{"whole", {0, 0, 10, 8}, {0, 0, 10, 8}},
                      FillCase{"over_every_edge", {-3, -2, 40, 30}, {0, 0, 10, 8}},
                      FillCase{"off_the_picture", {10, 0, 20, 8}, {}},
                      FillCase{"empty", {4, 4, 4, 6}, {}},
                      FillCase{"reversed", {6, 6, 2, 2}, {}}),
    [](const auto& p) { return p.param.name; });

TEST(Picture, WipingABoardReportsOnlyThePixelsThatChanged) {
    // A larger picture than the board: only the board's part is wiped, the rest keeps its colour.
    Bitmap bitmap(40, 50);
    Canvas& canvas = bitmap.canvas();
    canvas.brush.color = kRed;
    canvas.fillRect({35, 45, 40, 50});  // outside the 30 x 30 board
    canvas.drawEllipse(5, 7, 30, 30);       // cut off by nothing: the board is 30 x 30
    std::vector<Rect> reported;
    bitmap.onChange = [&](const Rect& r) { reported.push_back(r); };
    canvas.brush.color = kWhite;
    canvas.fillRect({0, 0, 30, 30});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (Rect{5, 7, 30, 30}));
    EXPECT_EQ(canvas.pixel(37, 47), kRed);
    canvas.fillRect({0, 0, 30, 30});  // nothing left to change
    EXPECT_EQ(reported.size(), 1u);
}

// A fill skips the rows it knows to be in its colour already: whatever writes a row in between (a
// circle, a resize, another fill, a pixel written by hand, pixels taken from another picture) must
// make the next fill look again. Long random sequences of all of these on a small picture are
// compared pixel for pixel with what each step must leave, and every changed pixel must be reported.
TEST(Picture, FillsNeverMissAPixelWrittenSinceTheLastFill) {
    std::mt19937 random(20270102);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr Color kColors[] = {kWhite, kRed, kBlack, kUntouched};
    Bitmap bitmap(12, 9);
    std::vector<Color> before;
    Rect reported;
    bitmap.onChange = [&](const Rect& r) {
        reported = reported.isEmpty() ? r
                                      : Rect{std::min(reported.left, r.left), std::min(reported.top, r.top),
                                             std::max(reported.right, r.right), std::max(reported.bottom, r.bottom)};
    };
    auto index = [&](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width()) + static_cast<std::size_t>(x); };
    auto snapshot = [&] {
        std::vector<Color> pixels;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) pixels.push_back(bitmap.canvas().pixel(x, y));
        return pixels;
    };
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        Canvas& canvas = bitmap.canvas();
        const int w = bitmap.width(), h = bitmap.height();
        const Rect area{below(w + 2) - 1, below(h + 2) - 1, below(w + 2) - 1, below(h + 2) - 1};
        const Color color = kColors[below(4)];
        before = snapshot();
        reported = {};
        const int what = below(10);
        if (what < 6) {  // mostly fills, the step that skips rows
            canvas.brush.color = color;
            canvas.fillRect(area);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Color expected = area.contains(x, y) ? color : before[index(x, y)];
                    ASSERT_EQ(canvas.pixel(x, y), expected) << "fill of " << area.left << "," << area.top << " "
                                                            << area.right << "," << area.bottom << " at " << x << "," << y;
                }
        } else if (what < 8) {
            canvas.brush.color = color;
            canvas.drawEllipse(area.left, area.top, area.right, area.bottom);
        } else if (what < 9) {
            bitmap.row(below(h))[below(w)] = storedPixel(color);
            continue;  // written by hand: nothing is reported
        } else if (below(2) == 0) {
            bitmap.resize(8 + below(6), 6 + below(5));
            continue;
        } else {
            Bitmap other(w, h);
            other.canvas().brush.color = color;
            other.canvas().fillRect({0, 0, w, below(h + 1)});
            bitmap.takePixels(std::move(other));
            continue;
        }
        const std::vector<Color> after = snapshot();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = index(x, y);
                if (after[i] != before[i]) {
                    ASSERT_TRUE(reported.contains(x, y)) << "unreported change at " << x << "," << y;
                }
            }
    }
}

// Draws one ellipse inside a margin of untouched pixels and checks what makes it a proper outline.
void CheckEllipse(int w, int h) {
    SCOPED_TRACE(::testing::Message() << "box " << w << " x " << h);
    constexpr int m = 2;
    const int W = w + 2 * m;
    const int H = h + 2 * m;
    Bitmap bitmap(W, H);
    Canvas& canvas = bitmap.canvas();
    canvas.brush.color = kUntouched;
    canvas.fillRect(bitmap.rect());
    canvas.brush.color = kRed;
    canvas.drawEllipse(m, m, m + w, m + h);

    const Rect box{m, m, m + w, m + h};
    auto at = [&](int x, int y) { return canvas.pixel(x, y); };
    int red = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Color c = at(x, y);
            if (!box.contains(x, y)) {
                ASSERT_EQ(c, kUntouched) << "touched outside the box at " << x << "," << y;
                continue;
            }
            ASSERT_TRUE(c == kUntouched || c == kBlack || c == kRed) << x << "," << y;
            red += c == kRed;
            const int bx = x - m, by = y - m;
            ASSERT_EQ(c, at(m + w - 1 - bx, y)) << "not mirrored left to right at " << bx << "," << by;
            ASSERT_EQ(c, at(x, m + h - 1 - by)) << "not mirrored top to bottom at " << bx << "," << by;
            if (w == h) {
                ASSERT_EQ(c, at(m + by, m + bx)) << "not mirrored on the diagonal at " << bx << "," << by;
            }
            // One pixel thin: every outline pixel touches something that is neither outline nor disc.
            if (c == kBlack) {
                bool touchesOutside = false;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    touchesOutside |= at(x + dx, y + dy) == kUntouched;
                ASSERT_TRUE(touchesOutside) << "outline thicker than a pixel at " << bx << "," << by;
            }
        }
    }
    if (w >= 3 && h >= 3) {
        EXPECT_GT(red, 0) << "no disc inside the outline";
    }

    // Closed: walking from the picture's edge through anything but the outline never reaches the
    // disc, and every pixel left unreached is disc.
    std::vector<bool> seen(static_cast<std::size_t>(W) * H);
    std::deque<std::pair<int, int>> todo{{0, 0}};
    seen[0] = true;
    while (!todo.empty()) {
        auto [x, y] = todo.front();
        todo.pop_front();
        ASSERT_NE(at(x, y), kRed) << "the outline leaks at " << x - m << "," << y - m;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
            const std::size_t i = static_cast<std::size_t>(ny) * W + nx;
            if (seen[i] || at(nx, ny) == kBlack) continue;
            seen[i] = true;
            todo.emplace_back(nx, ny);
        }
    }
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!seen[static_cast<std::size_t>(y) * W + x] && at(x, y) != kBlack) {
                ASSERT_EQ(at(x, y), kRed) << "an enclosed pixel left unpainted at " << x - m << "," << y - m;
            }
        }
    }
}

TEST(Ellipse, IsThinClosedSymmetricAndStaysInItsBoxForEveryBoxSize) {
    for (int w = 1; w <= 60; ++w)
        for (int h = 1; h <= 40; ++h) {
            CheckEllipse(w, h);
            if (::testing::Test::HasFatalFailure()) return;
        }
}

TEST(Ellipse, TheGamesCircleIsRedInsideBlackOnTheRimAndWhiteInTheCorners) {
    Bitmap bitmap(60, 60);
    Canvas& canvas = bitmap.canvas();
    canvas.brush.color = kRed;
    canvas.drawEllipse(10, 20, 35, 45);
    EXPECT_EQ(canvas.pixel(22, 32), 255u);       // the centre
    EXPECT_EQ(canvas.pixel(22, 21), 255u);       // just inside the top of the rim
    EXPECT_EQ(canvas.pixel(22, 20), 0u);         // the rim at the top
    EXPECT_EQ(canvas.pixel(10, 32), 0u);         // the rim at the left
    EXPECT_EQ(canvas.pixel(34, 32), 0u);         // the rim at the right
    for (auto [x, y] : {std::pair{10, 20}, {34, 20}, {10, 44}, {34, 44}})
        EXPECT_EQ(canvas.pixel(x, y), 16777215u);  // the box's corners
    // Drawn the other way round, the box is the same.
    Bitmap other(60, 60);
    other.canvas().brush.color = kRed;
    other.canvas().drawEllipse(35, 45, 10, 20);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            ASSERT_EQ(other.canvas().pixel(x, y), canvas.pixel(x, y));
        }
}

TEST(Ellipse, IsClippedByThePictureEdge) {
    Bitmap bitmap(20, 20);
    bitmap.canvas().brush.color = kRed;
    bitmap.canvas().drawEllipse(-10, 8, 15, 33);
    EXPECT_EQ(bitmap.canvas().pixel(0, 19), kRed);
    EXPECT_EQ(bitmap.canvas().pixel(14, 19), kBlack);
}

}  // namespace
}  // namespace klikolov
