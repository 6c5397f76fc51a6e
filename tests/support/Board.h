// What the core's board shows, as the core's tests and the window tests look at it: where the circle is, and
// whether the board is white.
#pragma once

#include "Game.h"
#include "Image.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace klikolov::testing {

// Every pixel of a picture's top-left `width` x `height` that is not white: how many, and their box.
struct Painted {
    std::optional<TRect> box;
    int pixels = 0;
};

inline Painted PaintedOn(const TCanvas& canvas, int width, int height) {
    Painted painted;
    TRect box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.Pixels(x, y) != clWhite) {
                ++painted.pixels;
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                       std::max(box.Bottom, y + 1)};
            }
    if (painted.pixels > 0) painted.box = box;
    return painted;
}

// What the board shows of its picture (the picture may be larger than the board).
inline Painted PaintedOn(const TImage& board) {
    const TBitmap* picture = board.Picture();
    if (!picture) return {};
    return PaintedOn(picture->Canvas(), std::min(board.Width(), picture->Width()),
                     std::min(board.Height(), picture->Height()));
}

// The whole picture.
inline Painted PaintedOn(const TBitmap& picture) {
    return PaintedOn(picture.Canvas(), picture.Width(), picture.Height());
}

// The centre of the circle's box on the board, if a circle is there.
inline std::optional<std::pair<int, int>> CircleCentre(const TImage& board) {
    const auto box = PaintedOn(board).box;
    if (!box) return std::nullopt;
    return std::pair{box->Left + box->Width() / 2, box->Top + box->Height() / 2};
}

inline bool AllWhite(const TImage& board) { return !PaintedOn(board).box; }
inline bool AllWhite(const TBitmap& picture) { return !PaintedOn(picture).box; }

}  // namespace klikolov::testing
