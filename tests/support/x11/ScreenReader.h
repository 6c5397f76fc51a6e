// The screen of an X server read into memory shared with it, one round trip a read.
#pragma once

#include "Geometry.h"
#include "ScreenImage.h"

#include <memory>
#include <vector>

// Xlib's own type, without its macros (None, Status, Bool, ...) leaking into every includer.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier) Xlib's own name for a Display

namespace klikolov::testkit {

// Reads rectangles of the screen into memory shared with the X server (MIT-SHM), or with plain XGetImage
// where the server has no such extension. One read is one round trip: its pixels are what the server
// showed at some moment between the call and its return, and nothing crosses the connection but the
// request and the reply.
class ScreenReader {
public:
    // For reads of up to `largest` (the screen, say).
    ScreenReader(_XDisplay* display, Size largest);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // The pixels of the rectangle of the root window, box.width per row, valid until the next read. The
    // rectangle must lie on the screen.
    const Rgb* Read(const Rect& box);
    bool SharedMemory() const { return segment_ != nullptr; }

private:
    class Segment;
    _XDisplay* display_;
    Size largest_;
    std::unique_ptr<Segment> segment_;  // the memory shared with the server, if it shares any
    std::vector<Rgb> pixels_;
};

}  // namespace klikolov::testkit
