// Images of the screen: comparing, cropping, finding colours, saving for a look.
#include "ScreenImage.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace klikolov::testkit {

// Compares, crops, searches and saves images kept as one vector of pixels, row after row. The
// constructor checks that vector against the size, which pixel access and the searches then rely
// on. Both bounds methods share the free function BoundsOf, which needs no Image and so can search
// raw pixels too.
std::ostream& operator<<(std::ostream& out, const Image& image) {
    std::uint64_t digest = 1469598103934665603ULL;  // FNV-1a over the pixels
    for (Rgb p : image.pixels_) digest = (digest ^ p) * 1099511628211ULL;
    // The stream is set back to decimal, or numbers printed after the image would come out in
    // hexadecimal.
    return out << image.width_ << " x " << image.height_ << " image #" << std::hex << digest << std::dec;
}

Image::Image(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    // Both sides are widened before multiplying, so a large size does not overflow int.
    if (pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("an image's pixels do not match its size");
}

// True for an image without pixels, where Any is false.
bool Image::All(Rgb colour) const {
    return std::all_of(pixels_.begin(), pixels_.end(), [colour](Rgb p) { return p == colour; });
}

bool Image::Any(Rgb colour) const { return std::find(pixels_.begin(), pixels_.end(), colour) != pixels_.end(); }

std::optional<Rect> Image::Bounds(Rgb colour) const { return BoundsOf(pixels_.data(), {width_, height_}, colour); }

std::optional<Rect> Image::BoundsOfAllBut(Rgb colour) const {
    return BoundsOf(pixels_.data(), {width_, height_}, colour, false);
}

Image Image::Crop(Rect r) const {
    // A rectangle of no width or height is allowed within the edges and gives an image without
    // pixels.
    if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.x + r.width > width_ || r.y + r.height > height_)
        throw std::out_of_range("a crop outside the image");
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) pixels.push_back(Pixel(x, y));
    return Image(r.width, r.height, std::move(pixels));
}

bool Image::WritePpm(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width_ << ' ' << height_ << "\n255\n";
    for (Rgb p : pixels_) {
        const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                             static_cast<char>(p & 0xFF)};
        out.write(rgb, 3);
    }
    // A file that could not be opened also ends here as false, since writes to a failed stream do
    // nothing.
    return static_cast<bool>(out);
}

std::optional<Rect> BoundsOf(const Rgb* pixels, Size size, Rgb colour, bool matching) {
    const auto width = static_cast<std::size_t>(size.width);
    const auto rowHas = [&](int y) {
        const Rgb* row = pixels + static_cast<std::size_t>(y) * width;
        // With matching false the test turns round and finds pixels of any other colour.
        return std::any_of(row, row + width, [&](Rgb p) { return (p == colour) == matching; });
    };
    int top = 0;
    while (top < size.height && !rowHas(top)) ++top;
    // Also taken for a height of 0. Past this point row top has a hit, so the search from the
    // bottom needs no limit.
    if (top == size.height) return std::nullopt;
    int bottom = size.height - 1;
    while (!rowHas(bottom)) --bottom;
    // Both start outside the image, so the first hit replaces them.
    int left = size.width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const Rgb* row = pixels + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < size.width; ++x)
            if ((row[x] == colour) == matching) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    // Both ends are included, hence the 1: hits from column 3 to 5 give a width of 3.
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace klikolov::testkit
