// The board's raster picture: colours, a bitmap and the drawing surface the rules paint with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace klikolov {

// A colour as the game speaks of it: 24-bit RGB packed as 0x00BBGGRR, red in the low byte. That is
// the reverse of the 0xRRGGBB that web pages, image files and screenshots write: pure red, 0x0000FF
// here, is 0xFF0000 there.
using Color = std::uint32_t;

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kRed = 0x0000FF;  // red 255, green 0, blue 0
inline constexpr Color kWhite = 0xFFFFFF;
// What a pixel read outside the picture returns; no painted pixel ever has this value.
inline constexpr Color kNoColor = 0xFFFFFFFF;

// How a colour lies in the picture's memory: its 0x00BBGGRR value with 0xFF in the fourth byte.
// Shown as it is, the picture is then opaque on every screen, also on one whose windows have an
// alpha channel. Only the stored pixels carry that byte: every colour read back (pixel) and
// every colour painted with (brush, pen) is the plain 24-bit value.
inline constexpr Color kOpaque = 0xFF000000;
constexpr Color storedPixel(Color color) { return (color & 0x00FFFFFF) | kOpaque; }

// left <= x < right, top <= y < bottom.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What the interiors are filled with: always a solid colour.
struct Brush {
    Color color = kWhite;
};

// The game never changes the pen: every outline is one black pixel.
struct Pen {
    Color color = kBlack;
};

class Bitmap;

// The drawing surface of one bitmap. It belongs to that bitmap and lives exactly as long.
class Canvas {
public:
    Brush brush;
    Pen pen;

    explicit Canvas(Bitmap& bitmap) : bitmap_(bitmap) {}
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Paints the rectangle with the brush colour, clipped to the picture.
    void fillRect(const Rect& rect);
    // Draws the ellipse inscribed in the box x1 <= x < x2, y1 <= y < y2: a one-pixel outline in
    // the pen colour just inside the box, the enclosed pixels in the brush colour. Nothing
    // outside the box changes.
    void drawEllipse(int x1, int y1, int x2, int y2);
    // The colour of picture pixel (x, y); kNoColor for a point outside the picture.
    Color pixel(int x, int y) const;

private:
    Bitmap& bitmap_;
};

// A picture of width x height pixels; a new pixel is white. It owns its drawing surface and
// reports every rectangle whose pixels changed to whoever watches it (the board on screen).
class Bitmap {
public:
    Bitmap() : canvas_(std::make_unique<Canvas>(*this)) {}
    Bitmap(int width, int height) : Bitmap() { resize(width, height); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Resizing keeps the pixels that stay inside and makes the new ones white.
    void setWidth(int width) { resize(width, height_); }
    void setHeight(int height) { resize(width_, height); }
    void resize(int width, int height);
    // Takes over the pixels of a picture that is about to go; it is left empty.
    void takePixels(Bitmap&& source);

    Canvas& canvas() { return *canvas_; }
    const Canvas& canvas() const { return *canvas_; }

    // Row-major stored pixels (see storedPixel), width() per row, for showing the picture.
    const Color* data() const { return pixels_.data(); }
    // A row to write to: what the picture knew of it (see plainStretch) is forgotten.
    Color* row(int y) {
        plain_[static_cast<std::size_t>(y)] = {};
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    const Color* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Rect rect() const { return {0, 0, width_, height_}; }

    std::function<void(const Rect&)> onChange;
    void notifyChanged(const Rect& rect) const {
        if (onChange && !rect.isEmpty()) onChange(rect);
    }

private:
    friend class Canvas;

    // A stretch left <= x < right of a row known to hold one stored colour: a fill remembers what
    // it painted, so that the next fill of those pixels needs no look at them. Empty when unknown.
    struct PlainStretch {
        int left = 0;
        int right = 0;
        Color pixel = 0;
    };
    const PlainStretch& plainStretch(int y) const { return plain_[static_cast<std::size_t>(y)]; }
    void setPlainStretch(int y, const PlainStretch& stretch) { plain_[static_cast<std::size_t>(y)] = stretch; }

    int width_ = 0;
    int height_ = 0;
    std::vector<Color> pixels_;
    std::vector<PlainStretch> plain_;  // one per row
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace klikolov
