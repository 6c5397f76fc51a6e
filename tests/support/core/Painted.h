// What the core's board shows, as the core's tests and the window tests look at it: where the circle is, and
// whether the board is white.
#pragma once

#include "Game.h"
#include "Board.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace klikolov::testkit {

// Every pixel of a picture's top-left `width` x `height` that is not white: how many, and their box.
struct Painted {
    std::optional<Rect> box;
    int pixels = 0;
};

inline Painted PaintedOn(const Canvas& canvas, int width, int height) {
    Painted painted;
    Rect box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.pixel(x, y) != kWhite) {
                ++painted.pixels;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
    if (painted.pixels > 0) painted.box = box;
    return painted;
}

// What the board shows of its picture (the picture may be larger than the board).
inline Painted PaintedOn(const Board& board) {
    const Bitmap* picture = board.picture();
    if (!picture) return {};
    return PaintedOn(picture->canvas(), std::min(board.width(), picture->width()),
                     std::min(board.height(), picture->height()));
}

// The whole picture.
inline Painted PaintedOn(const Bitmap& picture) {
    return PaintedOn(picture.canvas(), picture.width(), picture.height());
}

// The centre of the circle's box on the board, if a circle is there.
inline std::optional<std::pair<int, int>> CircleCentre(const Board& board) {
    const auto box = PaintedOn(board).box;
    if (!box) return std::nullopt;
    return std::pair{box->left + box->width() / 2, box->top + box->height() / 2};
}

inline bool AllWhite(const Board& board) { return !PaintedOn(board).box; }
inline bool AllWhite(const Bitmap& picture) { return !PaintedOn(picture).box; }

}  // namespace klikolov::testkit
