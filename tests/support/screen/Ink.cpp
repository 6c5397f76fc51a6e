// Where the ink is: dark pixels, in runs of columns or rows.
#include "Ink.h"

namespace klikolov::testkit {

// Picks out dark pixels and joins the columns or rows holding them into runs. All three channels
// must be below 0x80, so pure red is no ink.
bool IsInk(Rgb p) { return ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80; }

std::vector<std::pair<int, int>> InkRuns(const Image& image, bool alongX, int minGap) {
    const int lines = alongX ? image.Width() : image.Height();
    const int across = alongX ? image.Height() : image.Width();
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < lines; ++i) {
        bool ink = false;
        for (int j = 0; j < across && !ink; ++j) ink = IsInk(alongX ? image.Pixel(i, j) : image.Pixel(j, i));
        if (!ink) continue;
        // Compares positions: with minGap 3, ink at 4 and 7 makes one run, at 4 and 8 two.
        if (!runs.empty() && i - runs.back().second <= minGap)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

}  // namespace klikolov::testkit
