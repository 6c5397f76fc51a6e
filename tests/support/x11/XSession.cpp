// A private X server with one program on it: starting and ending both, real input, pixels read back.
#include "XSession.h"

#include "Process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace klikolov::testkit {

namespace {

// One budget for the whole start: StartServer counts it down over all its reads, so it is not
// renewed by each piece that arrives.
constexpr Milliseconds kServerStartTimeout{10000};
constexpr Milliseconds kServerTermTimeout{3000};

// Being noreturn, it lets callers use a value straight after the check that guards it.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("XSession: " + what); }

// For calls that leave their reason in errno: the exception carries that code beside the text.
[[noreturn]] void FailErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), "XSession: " + what);
}

// Windows come and go while the tree is walked; their errors are expected, not fatal.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME. A window with neither, or
// one that has just gone, gives an empty string.
std::string TitleOf(::Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes of title. A property of
    // another type still comes back with its real type but no items; that is why the data is freed
    // first and type and format are checked after.
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        std::string title(reinterpret_cast<const char*>(data), count);
        XFree(data);
        if (type == utf8 && format == 8) return title;
    }
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Keeps the server's order, bottom of the stack first, which callers rely on for stacking. A
// window without children and one that no longer exists both give an empty list.
std::vector<Window> ChildrenOf(::Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        result.assign(children, children + count);
        if (children) XFree(children);
    }
    return result;
}

}  // namespace

// ------------------------------------------------------------------------------------------------------

XSession::XSession(Size screen) : screen_(screen) {
    // A constructor that throws never gets its destructor run, so whatever StartServer had set up
    // by then is undone here.
    try {
        StartServer();
    } catch (...) {
        EndServer();
        std::error_code ignored;
        // The folder's name is still empty if creating it was what failed. The error code overload
        // keeps a failed removal from replacing the exception being passed on.
        if (!sessionDir_.empty()) std::filesystem::remove_all(sessionDir_, ignored);
        throw;
    }
}

// The program goes first, while its server still runs, and the folder last, since it holds the
// logs and the runtime directory. Processes handed out by Start belong to their callers and also
// log into this folder.
XSession::~XSession() {
    program_.reset();
    EndServer();
    std::error_code ignored;
    std::filesystem::remove_all(sessionDir_, ignored);
}

void XSession::StartServer() {
    // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
    // real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "klikolov-x11-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) FailErrno("cannot create a temporary folder");
    sessionDir_ = pattern;  // mkdtemp makes it 0700
    runtimeDir_ = sessionDir_ / "runtime";
    // Programs get this folder as XDG_RUNTIME_DIR, which has to be accessible to its owner alone.
    if (::mkdir(runtimeDir_.c_str(), 0700) != 0) FailErrno("cannot create " + runtimeDir_.string());

    // Xvfb picks a free display number itself and writes it into this pipe.
    int displayPipe[2];
    // Both ends close on exec, so the write end has to be named to Spawn as the one to inherit.
    // Its number is also what -displayfd tells Xvfb to write to.
    if (::pipe2(displayPipe, O_CLOEXEC) != 0) FailErrno("pipe");
    Fd displayRead(displayPipe[0]);
    Fd displayWrite(displayPipe[1]);
    Fd log = OpenLog(sessionDir_ / "xvfb.log");
    const std::string screen = std::to_string(screen_.width) + "x" + std::to_string(screen_.height) + "x24";
    // Without -noreset the server would reset itself whenever its last client disconnects, losing
    // properties and other state between programs.
    serverPid_ = Spawn({"Xvfb", "-displayfd", std::to_string(displayWrite.Get()), "-screen", "0", screen, "-noreset",
                        "-nolisten", "tcp"},
                       EnvironmentWith({}), SpawnOptions{.output = log.Get(), .inherit = displayWrite.Get()});
    // While this process held a write end too, the pipe would never report its end. With it
    // closed, an Xvfb that dies early shows up at once as a read of 0 bytes instead of a wait
    // until the deadline.
    displayWrite.Reset();

    std::string number;
    const auto deadline = Clock::now() + kServerStartTimeout;
    // The number may come in pieces, so only the newline tells it is complete: "9" followed by
    // "9\n" is display 99, not 9.
    while (number.empty() || number.back() != '\n') {
        // Worked out anew each round, so interrupted calls and partial reads cannot stretch the
        // wait beyond the deadline. A poll that times out also comes back here and fails on this
        // check.
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) Fail("Xvfb did not report its display in time");
        pollfd p{displayRead.Get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) FailErrno("poll");
        if (ready == 0) continue;
        char buffer[32];
        const ssize_t got = ::read(displayRead.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            std::ifstream in(sessionDir_ / "xvfb.log");
            Fail("Xvfb ended before reporting its display: " +
                 std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    // Takes off the newline: "99\n" becomes display ":99".
    number.pop_back();
    displayName_ = ":" + number;

    // Xlib's default handler ends the process on any protocol error, such as a request for a
    // window just destroyed. The handler holds for the whole process, not just this connection;
    // failed calls then show in their return values.
    XSetErrorHandler(IgnoreXError);
    display_ = XOpenDisplay(displayName_.c_str());
    if (!display_) Fail("cannot open display " + displayName_);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor))
        Fail("the X server has no XTEST extension");
    // From here on the size is the one the server reports, not the one asked for.
    screen_ = {DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
    reader_ = std::make_unique<ScreenReader>(display_, screen_);
    // A second connection has an event queue of its own, so Ping can drain and drop events there
    // without touching those of display_.
    pings_ = XOpenDisplay(displayName_.c_str());
    if (!pings_) Fail("cannot open display " + displayName_);
    // Programs answer a ping by sending it to the root window, and the server passes it to clients
    // that selected these events there.
    XSelectInput(pings_, DefaultRootWindow(pings_), StructureNotifyMask | SubstructureNotifyMask);
    // Requests on two connections have no order between them: the selection must have reached the
    // server before a ping goes out on display_, or its answer could be missed.
    XSync(pings_, False);
}

// Also runs after a start that failed halfway, so each part is checked and cleared. The
// connections close before the server is ended, because Xlib ends the whole process when it finds
// a connection broken.
void XSession::EndServer() {
    reader_.reset();  // its shared memory goes before the connection
    if (pings_) {
        XCloseDisplay(pings_);
        pings_ = nullptr;
    }
    if (display_) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (serverPid_ > 0) {
        Terminate(serverPid_, kServerTermTimeout);
        serverPid_ = 0;
    }
}

// Returns once the server has handled all that was sent on display_. False keeps the events
// already queued.
void XSession::Sync() { XSync(display_, False); }

XWindowId XSession::Root() const { return DefaultRootWindow(display_); }

// --- The program --------------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> XSession::ProgramEnvironment(
    const std::vector<std::pair<std::string, std::string>>& environment) const {
    std::vector<std::pair<std::string, std::string>> changes{{"DISPLAY", displayName_},
                                                             {"XDG_RUNTIME_DIR", runtimeDir_.string()}};
    // The caller's entries come after the two defaults, so a list applied in order lets them win.
    changes.insert(changes.end(), environment.begin(), environment.end());
    return changes;
}

void XSession::Launch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    // WaitForExit does not clear program_, so a second Launch is refused even after the first
    // program has ended. Start has no such limit.
    if (program_) Fail("a session runs one program");
    program_ = std::make_unique<Process>(program, arguments, ProgramEnvironment(environment),
                                         sessionDir_ / "program.log");
}

// The caller owns the process, and the session keeps no record of it. Processes that run side by
// side need different log names, as they share the session's folder.
std::unique_ptr<Process> XSession::Start(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments,
                                         const std::vector<std::pair<std::string, std::string>>& environment,
                                         const std::string& logName, bool ownProcessGroup) {
    return std::make_unique<Process>(program, arguments, ProgramEnvironment(environment), sessionDir_ / logName,
                                     ownProcessGroup);
}

std::optional<ExitStatus> XSession::WaitForExit(Milliseconds timeout) {
    return program_ ? program_->WaitForExit(timeout) : std::nullopt;
}

// --- Windows ------------------------------------------------------------------------------------------

std::optional<WindowInfo> XSession::Info(XWindowId window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    WindowInfo info;
    info.id = window;
    info.title = TitleOf(display_, window);
    // Viewable means that the window and all its ancestors are mapped: a mapped window inside an
    // unmapped frame counts as not mapped.
    info.mapped = attributes.map_state == IsViewable;
    info.overrideRedirect = attributes.override_redirect;
    Window child = 0;
    int x = 0, y = 0;
    // The position among the attributes is relative to the parent, which under a window manager is
    // the frame. Translating the window's own corner gives root coordinates: a window at (4, 24)
    // inside a borderless frame at (100, 100) is at (104, 124).
    if (!XTranslateCoordinates(display_, window, Root(), 0, 0, &x, &y, &child)) return std::nullopt;
    info.geometry = {x, y, attributes.width, attributes.height};
    return info;
}

// Bottom first, unmapped windows included. One that vanishes between the listing and its Info is
// left out.
std::vector<WindowInfo> XSession::TopLevelWindows() {
    std::vector<WindowInfo> result;
    for (Window window : ChildrenOf(display_, Root()))
        if (auto info = Info(window)) result.push_back(*info);
    return result;
}

// Searches depth first from the back of the list, so the topmost window and what it holds come
// before those below. A window that is not viewable is skipped with its whole subtree, as nothing
// in it can be viewable either.
std::optional<XWindowId> XSession::FindWindow(const std::string& title) {
    std::vector<Window> pending = ChildrenOf(display_, Root());
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) continue;
        if (TitleOf(display_, window) == title) return window;
        const std::vector<Window> children = ChildrenOf(display_, window);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return std::nullopt;
}

std::optional<XWindowId> XSession::WaitForWindow(const std::string& title, Milliseconds timeout) {
    std::optional<XWindowId> found;
    WaitUntil([&] { return (found = FindWindow(title)).has_value(); }, timeout);
    return found;
}

// The caller takes `before` ahead of the action that opens the popup. Programs may keep a closed
// menu's window and map it again, so an id that was listed but unmapped then counts as new. With
// several new ones, the bottommost is returned.
std::optional<WindowInfo> XSession::WaitForNewPopup(const std::vector<WindowInfo>& before, Milliseconds timeout) {
    std::optional<WindowInfo> found;
    WaitUntil(
        [&] {
            for (const WindowInfo& w : TopLevelWindows()) {
                if (!w.mapped || !w.overrideRedirect) continue;
                const bool wasMapped = std::any_of(before.begin(), before.end(),
                                                   [&](const WindowInfo& b) { return b.id == w.id && b.mapped; });
                if (!wasMapped) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

// An absent property, one of another type and one not in 32-bit items all give an empty list, so
// callers check the size before they index.
std::vector<unsigned long> XSession::Cardinals(XWindowId window, const char* property, const char* type) {
    ::Display* display = display_;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4096, False,
                           XInternAtom(display, type, False), &actual, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);  // Xlib hands 32-bit items as longs
        values.assign(longs, longs + count);
    }
    // Stands outside the check above, since Xlib may hand over memory even when the format or type
    // is not the one wanted.
    if (data) XFree(data);
    return values;
}

std::vector<XWindowId> XSession::Children(XWindowId window) {
    const std::vector<Window> children = ChildrenOf(display_, window);
    return {children.begin(), children.end()};
}

bool XSession::IsMapped(XWindowId window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

// Unlike Info, throws when the window is gone.
Rect XSession::Geometry(XWindowId window) {
    auto info = Info(window);
    if (!info) Fail("no such window");
    return info->geometry;
}

Point XSession::ToRoot(XWindowId window, Point p) {
    Window child = 0;
    Point result;
    if (!XTranslateCoordinates(display_, window, Root(), p.x, p.y, &result.x, &result.y, &child))
        Fail("cannot translate window coordinates");
    return result;
}

// The server refuses the focus to a window that is not viewable, and that error is ignored:
// HasFocus tells whether it worked. If the window is unmapped later, the focus falls back to its
// nearest viewable ancestor.
void XSession::Focus(XWindowId window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    Sync();
}

// Climbs from the focused window towards the root, so a window also has the focus when one of its
// descendants holds it.
bool XSession::HasFocus(XWindowId window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    const Window root = DefaultRootWindow(display_);
    // PointerRoot (1) and None (0) are no window.
    while (focus > PointerRoot && focus != root) {
        if (focus == window) return true;
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, focus, &rootReturn, &parent, &children, &count)) return false;
        if (children) XFree(children);
        focus = parent;
    }
    return false;
}

void XSession::SendProtocol(XWindowId window, const char* protocol, long time, long detail) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, protocol, False));
    event.xclient.data.l[1] = time;
    event.xclient.data.l[2] = detail;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display_, window, False, NoEventMask, &event);
    Sync();
}

// Only asks: the program may show a question or stay open, so the window can still be there on
// return.
void XSession::RequestClose(XWindowId window) { SendProtocol(window, "WM_DELETE_WINDOW", CurrentTime, 0); }

// True means that the program has read its events up to this ping. A program that does not answer
// pings costs the full timeout and gives false.
bool XSession::Ping(XWindowId window, Milliseconds timeout) {
    const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
    // The answer is the message sent back: its time field tells this ping's answer from others'.
    const long stamp = ++lastPing_;
    SendProtocol(window, "_NET_WM_PING", stamp, static_cast<long>(window));
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Takes everything queued, dropping window notifications and late answers: if ping 4 timed
        // out and its answer arrives during ping 5, the stamps differ and it is passed over. The
        // queue must be empty before the poll below, which sees only the socket and not events
        // Xlib has already read from it.
        while (XPending(pings_) > 0) {
            XEvent answer;
            XNextEvent(pings_, &answer);
            if (answer.type == ClientMessage && answer.xclient.data.l[0] == static_cast<long>(ping) &&
                answer.xclient.data.l[1] == stamp)
                return true;
        }
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(pings_), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

// --- Input --------------------------------------------------------------------------------------------

void XSession::KeyChord(const std::vector<XKeySym>& keys) {
    // All codes are looked up before the first press, so an unknown key throws with nothing held
    // down. A code names the key alone: XK_a and XK_A usually share one, and Shift has to be in
    // the chord itself.
    std::vector<unsigned int> codes;
    for (XKeySym key : keys) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        if (code == 0) Fail("no key for keysym " + std::to_string(key));
        codes.push_back(code);
    }
    // Pressed in the order given and released in reverse: Control and A go Control down, A down, A
    // up, Control up, so the modifier is held throughout.
    for (unsigned int code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display_, *code, False, CurrentTime);
    Sync();
}

void XSession::MoveTo(Point root) {
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, root.x, root.y, CurrentTime);
    Sync();
}

void XSession::MoveTo(XWindowId window, Point p) { MoveTo(ToRoot(window, p)); }

// The button stays down until ButtonUp, so a drag is ButtonDown, MoveTo, ButtonUp.
void XSession::ButtonDown(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), True, CurrentTime);
    Sync();
}

void XSession::ButtonUp(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), False, CurrentTime);
    Sync();
}

// Button events carry no position: they land where the pointer is, so the move has to come first.
void XSession::Click(Point root, int button) {
    MoveTo(root);
    ButtonDown(button);
    ButtonUp(button);
}

void XSession::Click(XWindowId window, Point p, int button) { Click(ToRoot(window, p), button); }

// --- Pixels -------------------------------------------------------------------------------------------

Image XSession::Capture(Rect r) {
    // The pixels stay the reader's. The Image gets its own copy, taken as rows that follow one
    // another without gaps.
    const Rgb* pixels = reader_->Read(r);
    return Image(r.width, r.height,
                 std::vector<Rgb>(pixels, pixels + static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height)));
}

// Reads the screen at the place where the window is now, so whatever covers the window there is in
// the image too.
Image XSession::Capture(XWindowId window, Rect r) {
    const Point origin = ToRoot(window, {r.x, r.y});
    return Capture(Rect{origin.x, origin.y, r.width, r.height});
}

Rgb XSession::PixelAt(XWindowId window, Point p) { return Capture(window, Rect{p.x, p.y, 1, 1}).Pixel(0, 0); }

std::optional<Point> XSession::FindWhiteAreaBelowTop(XWindowId window) {
    const Rect g = Geometry(window);
    const Image image = Capture(window, Rect{0, 0, g.width, g.height});
    const auto rowIsWhite = [&](int y) {
        for (int x = 0; x < image.Width(); ++x)
            if (image.Pixel(x, y) != kScreenWhite) return false;
        return true;
    };
    // A menu bar may itself have white rows (Windows' style draws it white, with text in it), so
    // the area is the tallest white run, and only one that begins under something not white: one
    // that begins below the top row.
    std::optional<Point> best;
    // Only a taller run replaces the best one, so of two equal runs the upper wins.
    int bestHeight = 0;
    int runTop = -1;
    // Goes one past the last row so that a white run reaching the bottom is closed and measured as
    // well.
    for (int y = 0; y <= image.Height(); ++y) {
        if (y < image.Height() && rowIsWhite(y)) {
            if (runTop < 0) runTop = y;
            continue;
        }
        // With 100 rows of which 0-1, 3-22 and 30-99 are white, the run at 0 is refused, the one
        // at 3 scores 20, and the one at 30, closed at y = 100, wins with 70: the result is (0,
        // 30). An entirely white window has only a run at 0 and gives no point.
        if (runTop > 0 && y - runTop > bestHeight) {
            best = Point{0, runTop};
            bestHeight = y - runTop;
        }
        runTop = -1;
    }
    return best;
}

}  // namespace klikolov::testkit
