// Drawing on the board's picture: filling rectangles, circles and reading pixels.
#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace klikolov {

namespace {

Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Paints x0 <= x <= x1 of row y, clipped to the picture.
void paintRow(Bitmap& bitmap, int y, int x0, int x1, Color color) {
    if (y < 0 || y >= bitmap.height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, bitmap.width() - 1);
    if (x0 > x1) return;
    Color* row = bitmap.row(y);
    std::fill(row + x0, row + x1 + 1, storedPixel(color));
}

// Half the width of the ellipse's row, in doubled coordinates measured from the box's centre:
// the largest m with the parity of w - 1 such that the pixel centres at +-m lie in the ellipse
// (dx / w)^2 + (dy / h)^2 <= 1. Doubling keeps the centre of an even box on whole numbers.
int halfSpan(std::int64_t w, std::int64_t h, std::int64_t dy) {
    const std::int64_t room = w * w * (h * h - dy * dy);  // m^2 * h^2 must not exceed this
    auto m = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room)) / static_cast<double>(h));
    while (m > 0 && m * m * h * h > room) --m;
    while ((m + 1) * (m + 1) * h * h <= room) ++m;
    m = std::min(m, w - 1);
    if ((m - (w - 1)) % 2 != 0) --m;
    return static_cast<int>(m);
}

}  // namespace

void Bitmap::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    std::vector<Color> pixels(static_cast<std::size_t>(width) * height, storedPixel(kWhite));
    const int keepWidth = std::min(width, width_);
    for (int y = 0; y < std::min(height, height_); ++y)
        std::copy_n(row(y), keepWidth, pixels.data() + static_cast<std::size_t>(y) * width);
    pixels_ = std::move(pixels);
    plain_.assign(static_cast<std::size_t>(height), {});
    width_ = width;
    height_ = height;
    notifyChanged(rect());
}

void Bitmap::takePixels(Bitmap&& source) {
    if (&source == this) return;
    width_ = std::exchange(source.width_, 0);
    height_ = std::exchange(source.height_, 0);
    pixels_ = std::exchange(source.pixels_, {});
    plain_ = std::exchange(source.plain_, {});
    notifyChanged(rect());
}

void Canvas::fillRect(const Rect& rect) {
    const Rect area = intersect(rect, bitmap_.rect());
    if (area.isEmpty()) return;
    const Color color = storedPixel(brush.color);
    // Only rows that really change are written, and only their changed stretch is reported:
    // wiping a board that shows one circle repaints that circle's box on screen, not the board.
    // A row this fill painted before and nothing wrote since is known to be in the colour; other
    // rows already in it are recognised by comparing with a row of it, which the C library does
    // about as fast as it could fill them.
    const std::vector<Color> plain(static_cast<std::size_t>(area.width()), color);
    const std::size_t rowBytes = plain.size() * sizeof(Color);
    Rect changed{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        const Bitmap::PlainStretch known = bitmap_.plainStretch(y);
        if (known.pixel == color && known.left <= area.left && area.right <= known.right) continue;
        const Bitmap::PlainStretch painted =
            known.pixel == color && known.left <= area.right && area.left <= known.right
                ? Bitmap::PlainStretch{std::min(known.left, area.left), std::max(known.right, area.right), color}
                : Bitmap::PlainStretch{area.left, area.right, color};
        Color* row = bitmap_.row(y);
        bitmap_.setPlainStretch(y, painted);
        Color* const begin = row + area.left;
        Color* const end = row + area.right;
        Color* first = begin;
        Color* last = end;
        if (*begin == color || end[-1] == color) {  // otherwise the whole stretch changes
            if (std::memcmp(begin, plain.data(), rowBytes) == 0) continue;
            first = std::find_if(begin, end, [color](Color c) { return c != color; });
            last = std::find_if(std::reverse_iterator(end), std::reverse_iterator(first),
                                [color](Color c) { return c != color; })
                       .base();
        }
        std::fill(first, last, color);
        changed.left = std::min(changed.left, static_cast<int>(first - row));
        changed.right = std::max(changed.right, static_cast<int>(last - row));
        changed.top = std::min(changed.top, y);
        changed.bottom = y + 1;
    }
    bitmap_.notifyChanged(changed);
}

void Canvas::drawEllipse(int x1, int y1, int x2, int y2) {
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
    for (int j = 0; j < h; ++j) half[j] = halfSpan(w, h, 2 * j - (h - 1));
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
            paintRow(bitmap_, y, l, r, pen.color);
            continue;
        }
        paintRow(bitmap_, y, l, innerL - 1, pen.color);
        paintRow(bitmap_, y, innerL, innerR, brush.color);
        paintRow(bitmap_, y, innerR + 1, r, pen.color);
    }
    bitmap_.notifyChanged(intersect({x1, y1, x2, y2}, bitmap_.rect()));
}

Color Canvas::pixel(int x, int y) const {
    if (!bitmap_.rect().contains(x, y)) return kNoColor;
    return std::as_const(bitmap_).row(y)[x] & ~kOpaque;
}

}  // namespace klikolov
