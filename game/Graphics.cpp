// Drawing on the board's picture: filling rectangles, circles and reading pixels.
#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace klikolov {

namespace {

TRect Intersect(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// Paints x0 <= x <= x1 of row y, clipped to the picture.
void HLine(TBitmap& bitmap, int y, int x0, int x1, TColor color) {
    if (y < 0 || y >= bitmap.Height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, bitmap.Width() - 1);
    if (x0 > x1) return;
    TColor* row = bitmap.Row(y);
    std::fill(row + x0, row + x1 + 1, Stored(color));
}

// Half the width of the ellipse's row, in doubled coordinates measured from the box's centre:
// the largest m with the parity of w - 1 such that the pixel centres at +-m lie in the ellipse
// (dx / w)^2 + (dy / h)^2 <= 1. Doubling keeps the centre of an even box on whole numbers.
int HalfSpan(std::int64_t w, std::int64_t h, std::int64_t dy) {
    const std::int64_t room = w * w * (h * h - dy * dy);  // m^2 * h^2 must not exceed this
    auto m = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room)) / static_cast<double>(h));
    while (m > 0 && m * m * h * h > room) --m;
    while ((m + 1) * (m + 1) * h * h <= room) ++m;
    m = std::min(m, w - 1);
    if ((m - (w - 1)) % 2 != 0) --m;
    return static_cast<int>(m);
}

}  // namespace

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    std::vector<TColor> pixels(static_cast<std::size_t>(width) * height, Stored(clWhite));
    const int keepWidth = std::min(width, width_);
    for (int y = 0; y < std::min(height, height_); ++y)
        std::copy_n(Row(y), keepWidth, pixels.data() + static_cast<std::size_t>(y) * width);
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    Changed(Bounds());
}

void TBitmap::Assign(TBitmap&& source) {
    if (&source == this) return;
    width_ = std::exchange(source.width_, 0);
    height_ = std::exchange(source.height_, 0);
    pixels_ = std::exchange(source.pixels_, {});
    Changed(Bounds());
}

void TCanvas::FillRect(const TRect& rect) {
    const TRect area = Intersect(rect, bitmap_.Bounds());
    if (area.IsEmpty()) return;
    const TColor color = Stored(Brush.Color);
    // Only rows that really change are written, and only their changed stretch is reported:
    // wiping a board that shows one circle repaints that circle's box on screen, not the board.
    // Rows already in the colour are recognised by comparing with a row of it, which the C
    // library does about as fast as it could fill them.
    const std::vector<TColor> plain(static_cast<std::size_t>(area.Width()), color);
    const std::size_t rowBytes = plain.size() * sizeof(TColor);
    TRect changed{area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y) {
        TColor* row = bitmap_.Row(y);
        TColor* const begin = row + area.Left;
        TColor* const end = row + area.Right;
        TColor* first = begin;
        TColor* last = end;
        if (*begin == color || end[-1] == color) {  // otherwise the whole stretch changes
            if (std::memcmp(begin, plain.data(), rowBytes) == 0) continue;
            first = std::find_if(begin, end, [color](TColor c) { return c != color; });
            last = std::find_if(std::reverse_iterator(end), std::reverse_iterator(first),
                                [color](TColor c) { return c != color; })
                       .base();
        }
        std::fill(first, last, color);
        changed.Left = std::min(changed.Left, static_cast<int>(first - row));
        changed.Right = std::max(changed.Right, static_cast<int>(last - row));
        changed.Top = std::min(changed.Top, y);
        changed.Bottom = y + 1;
    }
    bitmap_.Changed(changed);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int w = x2 - x1;
    const int h = y2 - y1;
    if (w <= 0 || h <= 0) return;

    // The ellipse is the set of pixels whose centres lie inside it; every row of it is one
    // stretch, centred in the box. A pixel of it with a neighbour (left, right, up or down)
    // outside it is outline; the rest is interior. That outline is one pixel thin, closed, and
    // as symmetric as the box.
    std::vector<int> half(static_cast<std::size_t>(h));
    for (int j = 0; j < h; ++j) half[j] = HalfSpan(w, h, 2 * j - (h - 1));
    auto left = [&](int j) { return x1 + (w - 1 - half[j]) / 2; };
    auto right = [&](int j) { return x1 + (w - 1 + half[j]) / 2; };

    for (int j = 0; j < h; ++j) {
        const int y = y1 + j;
        const int l = left(j);
        const int r = right(j);
        int innerL = l + 1;
        int innerR = r - 1;
        if (j == 0 || j == h - 1) {
            innerR = innerL - 1;  // the top and bottom rows border the outside everywhere
        } else {
            innerL = std::max({innerL, left(j - 1), left(j + 1)});
            innerR = std::min({innerR, right(j - 1), right(j + 1)});
        }
        if (innerL > innerR) {
            HLine(bitmap_, y, l, r, Pen.Color);
            continue;
        }
        HLine(bitmap_, y, l, innerL - 1, Pen.Color);
        HLine(bitmap_, y, innerL, innerR, Brush.Color);
        HLine(bitmap_, y, innerR + 1, r, Pen.Color);
    }
    bitmap_.Changed(Intersect({x1, y1, x2, y2}, bitmap_.Bounds()));
}

TColor TCanvas::Pixels(int x, int y) const {
    if (!bitmap_.Bounds().Contains(x, y)) return clNone;
    return bitmap_.Row(y)[x] & ~kOpaque;
}

}  // namespace klikolov
