// A private X server with one program on it, driven with real X input and read back pixel by pixel.
#pragma once

// What the session's interface speaks of: windows' places and sizes, the images read from the screen,
// the programs it starts, the reader behind its captures and the waits on it. Ink is what tests that
// read its screen look for in the images.
#include "Geometry.h"
#include "Ink.h"
#include "Process.h"
#include "ScreenImage.h"
#include "ScreenReader.h"
#include "WaitUntil.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Xlib's window and key ids, without its macros (None, Status, Bool, ...) leaking into every includer.
using XWindowId = unsigned long;
using XKeySym = unsigned long;

namespace klikolov::testkit {

// A top-level window as the server sees it, in root coordinates.
struct WindowInfo {
    XWindowId id = 0;
    std::string title;
    Rect geometry;
    bool mapped = false;
    bool overrideRedirect = false;  // menus, tooltips and other popups
};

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
    // session's folder; it is the caller's to end (it ends when destroyed, with its process group if it
    // leads one of its own). For running programs one after another, or beside the session's own.
    std::unique_ptr<Process> Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                   const std::vector<std::pair<std::string, std::string>>& environment,
                                   const std::string& logName, bool ownProcessGroup = false);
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
    // The window's children, bottom of the stacking order first.
    std::vector<XWindowId> Children(XWindowId window);
    // A property of 32-bit items of this type (e.g. "_NET_WM_PID", "CARDINAL"); empty if it has none.
    std::vector<unsigned long> Cardinals(XWindowId window, const char* property, const char* type);
    bool IsMapped(XWindowId window);
    // The window's inside, in root coordinates.
    Rect Geometry(XWindowId window);
    Point ToRoot(XWindowId window, Point p);
    // Gives the window the keyboard focus (there is no window manager to do it).
    void Focus(XWindowId window);
    // Whether the keyboard focus is on the window or inside it.
    bool HasFocus(XWindowId window);
    // Asks the window to close, as a window manager's close box does (WM_DELETE_WINDOW).
    void RequestClose(XWindowId window);
    // Pings the window's program (_NET_WM_PING, which Qt and Wine answer as they read it) and waits
    // for its answer: once it comes, the program has read every event the server sent it before.
    bool Ping(XWindowId window, Milliseconds timeout);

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
    // Sends the window a WM_PROTOCOLS message of this protocol, as a window manager does.
    void SendProtocol(XWindowId window, const char* protocol, long time, long detail);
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
    // A second connection that hears the answers to pings: they are sent to the root window.
    _XDisplay* pings_ = nullptr;
    long lastPing_ = 0;
    std::unique_ptr<ScreenReader> reader_;
};

}  // namespace klikolov::testkit
