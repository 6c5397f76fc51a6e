// What the game's board and circle look like on the screen, and how the game is started on a test's X server.
#include "GameFacts.h"

#include <cstdio>
#include <fstream>

namespace klikolov::testkit {

std::optional<Rect> RedBounds(const Image& board) { return board.Bounds(klikolov::testkit::kScreenRed); }

std::optional<Point> RedPoint(const Image& board) {
    const auto red = RedBounds(board);
    if (!red) return std::nullopt;
    // The middle is tried first, which spares the scan for a whole disc. It can miss when the red
    // is broken up or hollow, since the bounds only enclose the red.
    if (board.Pixel(red->Centre()) == klikolov::testkit::kScreenRed) return red->Centre();
    // Row by row from the top, so the fallback is the leftmost red pixel of the highest row that
    // has one.
    for (int y = red->y; y < red->y + red->height; ++y)
        for (int x = red->x; x < red->x + red->width; ++x)
            if (board.Pixel(x, y) == klikolov::testkit::kScreenRed) return Point{x, y};
    return std::nullopt;
}

// The red grown by a pixel is a 25 x 25 box, everything outside it is white, everything in it white,
// red or black, red never touches white and black always touches white.
std::string CircleFault(const Image& board) {
    const auto red = RedBounds(board);
    if (!red) return "no red on the board";
    // The outline adds one pixel on each side: red 23 wide starting at x = 100 gives a box from
    // 99, 25 wide.
    const Rect box{red->x - 1, red->y - 1, red->width + 2, red->height + 2};
    if (box.width != kCircleSide || box.height != kCircleSide) return "the circle's box is not 25 x 25";
    // Neighbours beyond the board's edge count as white and are never read from the image, so red
    // on the very edge is reported as touching white.
    const auto at = [&](int x, int y) {
        const bool inside = x >= 0 && y >= 0 && x < board.Width() && y < board.Height();
        return inside ? board.Pixel(x, y) : klikolov::testkit::kScreenWhite;
    };
    for (int y = 0; y < board.Height(); ++y)
        for (int x = 0; x < board.Width(); ++x) {
            const Rgb p = board.Pixel(x, y);
            // White inside the box is allowed, as a disc leaves its corners empty; a white hole in
            // the red is caught below by the red around it.
            if (!box.Contains({x, y})) {
                if (p != klikolov::testkit::kScreenWhite) return "something besides the circle is drawn on the board";
                continue;
            }
            if (p != klikolov::testkit::kScreenWhite && p != klikolov::testkit::kScreenRed && p != klikolov::testkit::kScreenBlack) {
                char text[64];
                std::snprintf(text, sizeof text, "pixel (%d, %d) is #%06X", x, y, p);
                return text;
            }
            // Only the four direct neighbours count. Black that meets white just at a corner is
            // therefore a fault, which keeps the outline one pixel thick.
            const bool touchesWhite = at(x - 1, y) == klikolov::testkit::kScreenWhite || at(x + 1, y) == klikolov::testkit::kScreenWhite ||
                                      at(x, y - 1) == klikolov::testkit::kScreenWhite || at(x, y + 1) == klikolov::testkit::kScreenWhite;
            if (p == klikolov::testkit::kScreenRed && touchesWhite) return "red touches white: no black outline there";
            if (p == klikolov::testkit::kScreenBlack && !touchesWhite) return "black inside the circle";
        }
    return "";
}

std::string EntryWindowClass(const std::string& entry) {
    std::ifstream in(entry);
    const std::string key = "StartupWMClass=";
    // The first line starting with the key wins, whatever its section; a file that cannot be
    // opened yields no lines and so "".
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key)) return line.substr(key.size());
    return {};
}

std::vector<std::pair<std::string, std::string>> GameEnvironment(
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::pair<std::string, std::string>> environment{{"QT_QPA_PLATFORM", "xcb"},
                                                                 {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    // Nothing is merged: an extra QT_QPA_PLATFORM stands in the list twice, the default first, so
    // replacing it relies on the later entry winning when the list is applied.
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

}  // namespace klikolov::testkit
