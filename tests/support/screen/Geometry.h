// Points, sizes and rectangles in screen pixels, as the whole-program tests measure windows and boards.
#pragma once

#include <iosfwd>

namespace klikolov::testkit {

// Plain integer values for points, sizes and rectangles, compared field by field. A rectangle's
// right and bottom edges lie outside it.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;

    // Halves are rounded down for positive sizes: x 10 and width 5 give 12.
    Point Centre() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    // Touching is not enough: columns 0 to 9 and a rectangle starting at 10 do not intersect.
    bool Intersects(const Rect& o) const { return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height; }
};

std::ostream& operator<<(std::ostream& out, Point p);
std::ostream& operator<<(std::ostream& out, Size s);
std::ostream& operator<<(std::ostream& out, const Rect& r);

}  // namespace klikolov::testkit
