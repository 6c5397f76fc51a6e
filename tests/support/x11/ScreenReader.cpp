// Reading the screen through MIT-SHM, or through the connection where the server shares no memory.
#include "ScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>

namespace klikolov::testkit {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("ScreenReader: " + what); }

[[noreturn]] void FailErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), "ScreenReader: " + what);
}

// One colour channel of a pixel, scaled to eight bits.
Rgb Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1UL)) ++shift;
    const unsigned long max = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<Rgb>(value * 255UL / max);
}

}  // namespace

// A shared-memory segment attached by us and by the X server, detached by both when it goes.
class ScreenReader::Segment {
public:
    // Throws when the segment cannot be made or the server cannot attach it.
    Segment(::Display* display, std::size_t bytes) : display_(display) {
        info_.shmid = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (info_.shmid < 0) FailErrno("shmget");
        info_.shmaddr = static_cast<char*>(::shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        const bool mapped = reinterpret_cast<std::intptr_t>(info_.shmaddr) != -1;  // shmat fails with (void*)-1
        const bool attached = mapped && XShmAttach(display_, &info_);
        XSync(display_, False);
        // Marked for removal at once: it goes with the last detach, even if this process is killed.
        ::shmctl(info_.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (mapped) ::shmdt(info_.shmaddr);
            Fail("the X server cannot attach shared memory");
        }
    }
    ~Segment() {
        XShmDetach(display_, &info_);
        XSync(display_, False);
        ::shmdt(info_.shmaddr);
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    XShmSegmentInfo* Info() { return &info_; }

private:
    ::Display* display_;
    XShmSegmentInfo info_{};
};

ScreenReader::ScreenReader(_XDisplay* display, Size largest) : display_(display), largest_(largest) {
    const std::size_t count = static_cast<std::size_t>(largest.width) * static_cast<std::size_t>(largest.height);
    pixels_.resize(count);
    if (!XShmQueryExtension(display_)) return;
    try {
        segment_ = std::make_unique<Segment>(display_, count * sizeof(std::uint32_t));
    } catch (const std::exception&) {
        segment_.reset();  // reads go through the connection instead
    }
}

ScreenReader::~ScreenReader() = default;

const Rgb* ScreenReader::Read(const Rect& box) {
    if (box.width <= 0 || box.height <= 0 || box.x < 0 || box.y < 0 || box.x + box.width > largest_.width ||
        box.y + box.height > largest_.height)
        Fail("a read outside the screen");
    const Window root = DefaultRootWindow(display_);
    // The image only describes the pixels; they stay in the segment (or, without one, are Xlib's).
    struct ImageDeleter {
        bool shared;
        void operator()(XImage* image) const {
            if (shared) image->data = nullptr;
            XDestroyImage(image);
        }
    };
    std::unique_ptr<XImage, ImageDeleter> image(nullptr, ImageDeleter{SharedMemory()});
    if (segment_) {
        const int screen = DefaultScreen(display_);
        image.reset(XShmCreateImage(display_, DefaultVisual(display_, screen),
                                    static_cast<unsigned int>(DefaultDepth(display_, screen)), ZPixmap, nullptr,
                                    segment_->Info(), static_cast<unsigned int>(box.width),
                                    static_cast<unsigned int>(box.height)));
        if (!image) Fail("XShmCreateImage failed");
        image->data = segment_->Info()->shmaddr;
        if (!XShmGetImage(display_, root, image.get(), box.x, box.y, AllPlanes)) Fail("cannot read the screen");
    } else {
        image.reset(XGetImage(display_, root, box.x, box.y, static_cast<unsigned int>(box.width),
                              static_cast<unsigned int>(box.height), AllPlanes, ZPixmap));
        if (!image) Fail("cannot read the screen");
    }
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0x00FF00 && image->blue_mask == 0x0000FF;
    for (int y = 0; y < box.height; ++y) {
        Rgb* out = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width);
        if (direct) {
            const auto* in = reinterpret_cast<const Rgb*>(image->data + static_cast<std::ptrdiff_t>(y) *
                                                                            image->bytes_per_line);
            for (int x = 0; x < box.width; ++x) out[x] = in[x] & 0xFFFFFF;
        } else {
            for (int x = 0; x < box.width; ++x) {
                const unsigned long p = XGetPixel(image.get(), x, y);
                out[x] = Channel(p, image->red_mask) << 16 | Channel(p, image->green_mask) << 8 |
                         Channel(p, image->blue_mask);
            }
        }
    }
    return pixels_.data();
}

}  // namespace klikolov::testkit
