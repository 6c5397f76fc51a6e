// The board and the picture it shows.
#include "Board.h"

namespace klikolov {

// Owns the picture on show, made on first use or swapped in by setPicture, and passes its change
// reports on to the board's onChange through watch.
Canvas& Board::canvas() {
    if (!picture_) {
        picture_ = std::make_unique<Bitmap>(width_, height_);
        watch(*picture_);
        if (onChange) onChange(rect());
    }
    return picture_->canvas();
}

void Board::setPicture(Bitmap&& bitmap) {
    auto picture = std::make_unique<Bitmap>();
    picture->takePixels(std::move(bitmap));
    // Watched only after takePixels, whose own notice would otherwise reach onChange while the old
    // picture is still in place.
    watch(*picture);
    picture_ = std::move(picture);
    if (onChange) onChange(rect());
}

void Board::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (onResize) onResize();
}

void Board::watch(Bitmap& bitmap) {
    bitmap.onChange = [this](const Rect& rect) {
        if (onChange) onChange(rect);
    };
}

}  // namespace klikolov
