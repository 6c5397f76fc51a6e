// Text on the screen, found without reading it: dark pixels, and the runs of columns or rows they fill.
#pragma once

#include "ScreenImage.h"

#include <utility>
#include <vector>

namespace klikolov::testkit {

// Dark, text-coloured pixels; window and menu backgrounds, highlights, frames and separators are lighter.
bool IsInk(Rgb p);
// Runs of columns (alongX) or rows that hold some ink, as [first, last]; gaps up to `minGap` wide belong
// to the run, so the letters of one word, or a letter and its accent, stay together.
std::vector<std::pair<int, int>> InkRuns(const Image& image, bool alongX, int minGap);

}  // namespace klikolov::testkit
