// The board: a rectangle of the main window that shows a picture unscaled from its top-left corner.
#pragma once

#include "Graphics.h"

#include <functional>
#include <memory>

namespace klikolov {

class TImage {
public:
    TImage(int width, int height) : width_(width), height_(height) {}
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    TRect ClientRect() const { return {0, 0, width_, height_}; }

    // The surface of the current picture. The first request makes a white picture exactly as
    // large as the board is at that moment.
    TCanvas& Canvas();
    // The picture the board shows, or none before the first request for the canvas.
    const TBitmap* Picture() const { return picture_.get(); }
    // The board takes the pixels of a bitmap about to be dropped as its new picture, and drops
    // the old picture together with its surface.
    void SetPicture(TBitmap&& bitmap);

    // Called with every rectangle of the board that must be shown again, in board coordinates.
    std::function<void(const TRect&)> OnChange;
    // Called after the board's size has changed.
    std::function<void()> OnResize;

private:
    void SetSize(int width, int height);
    void Watch(TBitmap& bitmap);

    int width_;
    int height_;
    std::unique_ptr<TBitmap> picture_;
};

}  // namespace klikolov
