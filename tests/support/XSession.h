// A private X server with one program on it, driven with real X input and read back pixel by pixel.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Xlib's own types, without its macros (None, Status, Bool, ...) leaking into every includer.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier) Xlib's own name for a Display
using XWindowId = unsigned long;
using XKeySym = unsigned long;

namespace xsession {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;

    Point Centre() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

std::ostream& operator<<(std::ostream& out, Point p);
std::ostream& operator<<(std::ostream& out, Size s);
std::ostream& operator<<(std::ostream& out, const Rect& r);

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kRed = 0xFF0000;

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

// How a program ended, as waitpid reported it.
struct ExitStatus {
    int raw = 0;

    bool Exited() const;
    int Code() const;
    bool Signalled() const;
    int Signal() const;
    std::string Describe() const;
};

// A program a test started, its standard input /dev/null and both outputs kept in a file. It is ended
// (SIGTERM, then SIGKILL) when destroyed, if it still runs.
class Process {
public:
    // Starts the program with the current environment, in which `environment` replaces or adds variables.
    // Throws when it cannot be started.
    Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment, const std::filesystem::path& log);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running() { return !WaitForExit(Milliseconds(0)); }
    // How it ended, if it did within the timeout.
    std::optional<ExitStatus> WaitForExit(Milliseconds timeout);
    // Ends it if it still runs: SIGTERM, and SIGKILL if it is still there after `grace`. How it ended.
    std::optional<ExitStatus> Stop(Milliseconds grace = Milliseconds(2000));
    // What it wrote so far.
    std::string Output() const;

private:
    pid_t pid_ = 0;
    std::optional<ExitStatus> exit_;
    std::filesystem::path log_;
};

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

// A top-level window as the server sees it, in root coordinates.
struct WindowInfo {
    XWindowId id = 0;
    std::string title;
    Rect geometry;
    bool mapped = false;
    bool overrideRedirect = false;  // menus, tooltips and other popups
};

// The smallest rectangle holding every pixel of `pixels` (size.width a row) that has the colour, or with
// `matching` false every pixel that has another, if there is one.
std::optional<Rect> BoundsOf(const Rgb* pixels, Size size, Rgb colour, bool matching = true);

// Dark, text-coloured pixels; window and menu backgrounds, highlights, frames and separators are lighter.
bool IsInk(Rgb p);
// Runs of columns (alongX) or rows that hold some ink, as [first, last]; gaps up to `minGap` wide belong
// to the run, so the letters of one word, or a letter and its accent, stay together.
std::vector<std::pair<int, int>> InkRuns(const Image& image, bool alongX, int minGap);

// Polls the predicate until it holds or the timeout passes; true if it held.
bool WaitUntil(const std::function<bool()>& predicate, Milliseconds timeout, Milliseconds poll = Milliseconds(5));

// Starts its own Xvfb on a free display number and ends it, and the program it started, when destroyed.
// Everything runs in a private temporary folder, removed at the end. Throws std::runtime_error when the
// server or the program cannot be started. X errors are ignored (windows come and go while they are
// looked at): an X error handler to that effect is installed for the whole process.
class XSession {
public:
    explicit XSession(Size screen = {1280, 1024});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", as DISPLAY takes it.
    const std::string& DisplayName() const { return displayName_; }
    _XDisplay* Connection() const { return display_; }
    Size ScreenSize() const { return screen_; }
    XWindowId Root() const;

    // --- The program -------------------------------------------------------------------------------
    // Starts the program with DISPLAY set to this server and XDG_RUNTIME_DIR set to a private folder;
    // `environment` adds or replaces further variables. Only one program per session.
    void Launch(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                const std::vector<std::pair<std::string, std::string>>& environment = {});
    pid_t ProgramPid() const { return program_ ? program_->Pid() : 0; }
    bool ProgramRunning() { return program_ && program_->Running(); }
    // How the program ended, if it did within the timeout.
    std::optional<ExitStatus> WaitForExit(Milliseconds timeout);
    // What the program wrote to its standard output and error so far.
    std::string ProgramOutput() const { return program_ ? program_->Output() : std::string(); }
    // Starts one more program on this server, as Launch does, its output kept under `logName` in the
    // session's folder; it is the caller's to end (it ends when destroyed). For running programs one
    // after another, or beside the session's own.
    std::unique_ptr<Process> Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                   const std::vector<std::pair<std::string, std::string>>& environment,
                                   const std::string& logName);
    // The folder the program got as XDG_RUNTIME_DIR.
    const std::filesystem::path& RuntimeDir() const { return runtimeDir_; }

    // --- Windows -----------------------------------------------------------------------------------
    std::vector<WindowInfo> TopLevelWindows();
    // The first mapped window anywhere in the tree with exactly this title.
    std::optional<XWindowId> FindWindow(const std::string& title);
    std::optional<XWindowId> WaitForWindow(const std::string& title, Milliseconds timeout);
    // A mapped override-redirect window (a menu, a popup) that is not among `before`.
    std::optional<WindowInfo> WaitForNewPopup(const std::vector<WindowInfo>& before, Milliseconds timeout);
    std::optional<WindowInfo> Info(XWindowId window);
    bool IsMapped(XWindowId window);
    // The window's inside, in root coordinates.
    Rect Geometry(XWindowId window);
    Point ToRoot(XWindowId window, Point p);
    // Gives the window the keyboard focus (there is no window manager to do it).
    void Focus(XWindowId window);
    // Asks the window to close, as a window manager's close box does (WM_DELETE_WINDOW).
    void RequestClose(XWindowId window);

    // --- Input ----------------------------------------------------------------------------------------
    // Presses the keys in order and releases them in reverse, e.g. {XK_Control_L, XK_n}.
    void KeyChord(const std::vector<XKeySym>& keys);
    void MoveTo(Point root);
    void MoveTo(XWindowId window, Point p);
    void ButtonDown(int button);
    void ButtonUp(int button);
    // Moves there, then presses and releases the button (1 left, 2 middle, 3 right).
    void Click(Point root, int button = 1);
    void Click(XWindowId window, Point p, int button = 1);

    // --- Pixels ---------------------------------------------------------------------------------------
    // What the screen shows in this rectangle of the root window; it must lie on the screen.
    Image Capture(Rect root);
    // The reader behind Capture, for reading without a copy.
    ScreenReader& Reader() { return *reader_; }
    // A rectangle given in the window's coordinates.
    Image Capture(XWindowId window, Rect r);
    Image CaptureScreen() { return Capture(Rect{0, 0, screen_.width, screen_.height}); }
    Rgb PixelAt(XWindowId window, Point p);
    // The top-left corner, in window coordinates, of the tallest run of all-white rows of the
    // window's width below whatever sits at its top (a menu bar): where a white area under a menu
    // bar begins.
    std::optional<Point> FindWhiteAreaBelowTop(XWindowId window);

private:
    void StartServer();
    void EndServer();
    void Sync();
    std::vector<std::pair<std::string, std::string>> ProgramEnvironment(
        const std::vector<std::pair<std::string, std::string>>& environment) const;

    Size screen_;
    std::filesystem::path sessionDir_;
    std::filesystem::path runtimeDir_;
    std::string displayName_;
    pid_t serverPid_ = 0;
    std::unique_ptr<Process> program_;
    _XDisplay* display_ = nullptr;
    std::unique_ptr<ScreenReader> reader_;
};

}  // namespace xsession
