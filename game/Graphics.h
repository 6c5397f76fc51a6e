// The board's raster picture: colours, a bitmap and the drawing surface the rules paint with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace klikolov {

// A colour as the game speaks of it: 24-bit RGB packed as 0x00BBGGRR, red in the low byte.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;
// What a pixel read outside the picture returns; no painted pixel ever has this value.
inline constexpr TColor clNone = 0xFFFFFFFF;

// How a colour lies in the picture's memory: its 0x00BBGGRR value with 0xFF in the fourth byte.
// Shown as it is, the picture is then opaque on every screen, also on one whose windows have an
// alpha channel. Only the stored pixels carry that byte: every colour read back (Pixels) and
// every colour painted with (Brush, Pen) is the plain 24-bit value.
inline constexpr TColor kOpaque = 0xFF000000;
constexpr TColor Stored(TColor color) { return (color & 0x00FFFFFF) | kOpaque; }

// Left <= x < Right, Top <= y < Bottom.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum class TBrushStyle { bsSolid };
inline constexpr TBrushStyle bsSolid = TBrushStyle::bsSolid;

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// The game never changes the pen: every outline is one black pixel.
struct TPen {
    TColor Color = clBlack;
};

class TBitmap;

// The drawing surface of one bitmap. It belongs to that bitmap and lives exactly as long.
class TCanvas {
public:
    TBrush Brush;
    TPen Pen;

    explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Paints the rectangle with the brush colour, clipped to the picture.
    void FillRect(const TRect& rect);
    // Draws the ellipse inscribed in the box x1 <= x < x2, y1 <= y < y2: a one-pixel outline in
    // the pen colour just inside the box, the enclosed pixels in the brush colour. Nothing
    // outside the box changes.
    void Ellipse(int x1, int y1, int x2, int y2);
    // The colour of picture pixel (x, y); clNone for a point outside the picture.
    TColor Pixels(int x, int y) const;

private:
    TBitmap& bitmap_;
};

// A picture of Width x Height pixels; a new pixel is white. It owns its drawing surface and
// reports every rectangle whose pixels changed to whoever watches it (the board on screen).
class TBitmap {
public:
    TBitmap() : canvas_(std::make_unique<TCanvas>(*this)) {}
    TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resizing keeps the pixels that stay inside and makes the new ones white.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);
    // Takes over the pixels of a picture that is about to go; it is left empty.
    void Assign(TBitmap&& source);

    TCanvas& Canvas() { return *canvas_; }
    const TCanvas& Canvas() const { return *canvas_; }

    // Row-major stored pixels (see Stored), Width() per row, for showing the picture.
    const TColor* Data() const { return pixels_.data(); }
    TColor* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const TColor* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    TRect Bounds() const { return {0, 0, width_, height_}; }

    std::function<void(const TRect&)> OnChange;
    void Changed(const TRect& rect) const {
        if (OnChange && !rect.IsEmpty()) OnChange(rect);
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<TColor> pixels_;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace klikolov
