// The board: a rectangle of the main window that shows a picture unscaled from its top-left corner.
#pragma once

#include "Graphics.h"

#include <functional>
#include <memory>

namespace klikolov {

class Board {
public:
    Board(int width, int height) : width_(width), height_(height) {}
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    void setWidth(int width) { resize(width, height_); }
    void setHeight(int height) { resize(width_, height); }
    Rect rect() const { return {0, 0, width_, height_}; }

    // The surface of the current picture. The first request makes a white picture exactly as
    // large as the board is at that moment.
    Canvas& canvas();
    // The picture the board shows, or none before the first request for the canvas.
    const Bitmap* picture() const { return picture_.get(); }
    // The board takes the pixels of a bitmap about to be dropped as its new picture, and drops
    // the old picture together with its surface.
    void setPicture(Bitmap&& bitmap);

    // Called with every rectangle of the board that must be shown again, in board coordinates.
    std::function<void(const Rect&)> onChange;
    // Called after the board's size has changed.
    std::function<void()> onResize;

private:
    void resize(int width, int height);
    void watch(Bitmap& bitmap);

    int width_;
    int height_;
    std::unique_ptr<Bitmap> picture_;
};

}  // namespace klikolov
