// Pixels read from a screen: colours as 0xRRGGBB, a rectangle of them as an image, and where a colour is in it.
#pragma once

#include "Geometry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

namespace klikolov::testkit {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb kScreenWhite = 0xFFFFFF;
inline constexpr Rgb kScreenBlack = 0x000000;
inline constexpr Rgb kScreenRed = 0xFF0000;

// A rectangle of pixels read from the screen, row by row.
class Image {
public:
    Image() = default;
    Image(int width, int height, std::vector<Rgb> pixels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    Rgb Pixel(Point p) const { return Pixel(p.x, p.y); }
    const std::vector<Rgb>& Pixels() const { return pixels_; }

    bool All(Rgb colour) const;
    bool Any(Rgb colour) const;
    // The smallest rectangle holding every pixel of the colour, if there is one.
    std::optional<Rect> Bounds(Rgb colour) const;
    // The same for every pixel of any other colour: what is drawn on a background.
    std::optional<Rect> BoundsOfAllBut(Rgb colour) const;
    Image Crop(Rect r) const;
    // Writes a binary PPM, for looking at what a failing test saw.
    bool WritePpm(const std::filesystem::path& file) const;

    friend bool operator==(const Image&, const Image&) = default;
    // Its size and a digest of its pixels, for test messages.
    friend std::ostream& operator<<(std::ostream& out, const Image& image);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

// The smallest rectangle holding every pixel of `pixels` (size.width a row) that has the colour, or with
// `matching` false every pixel that has another, if there is one.
std::optional<Rect> BoundsOf(const Rgb* pixels, Size size, Rgb colour, bool matching = true);

}  // namespace klikolov::testkit
