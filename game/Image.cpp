// The board and the picture it shows.
#include "Image.h"

namespace klikolov {

TCanvas& TImage::Canvas() {
    if (!picture_) {
        picture_ = std::make_unique<TBitmap>(width_, height_);
        Watch(*picture_);
        // The picture is already stored, so a handler that calls Canvas() again makes no second
        // one.
        if (OnChange) OnChange(ClientRect());
    }
    return picture_->Canvas();
}

void TImage::SetPicture(TBitmap&& bitmap) {
    auto picture = std::make_unique<TBitmap>();
    picture->Assign(std::move(bitmap));
    Watch(*picture);
    picture_ = std::move(picture);
    if (OnChange) OnChange(ClientRect());
}

void TImage::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    // Only the board's rectangle changes; an existing picture keeps its own size.
    width_ = width;
    height_ = height;
    if (OnResize) OnResize();
}

void TImage::Watch(TBitmap& bitmap) {
    // Picture and board share their top-left corner, so the rectangle is passed on unshifted.
    bitmap.OnChange = [this](const TRect& rect) {
        if (OnChange) OnChange(rect);
    };
}

}  // namespace klikolov
