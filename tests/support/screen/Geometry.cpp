// Points, sizes and rectangles as test messages show them.
#include "Geometry.h"

#include <ostream>

namespace klikolov::testkit {

std::ostream& operator<<(std::ostream& out, Point p) { return out << '(' << p.x << ", " << p.y << ')'; }
std::ostream& operator<<(std::ostream& out, Size s) { return out << s.width << " x " << s.height; }
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ')';
}

}  // namespace klikolov::testkit
