// A real window manager on the tests' X server.
#include "WindowManager.h"

#include "Process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace klikolov::testkit {

namespace {

constexpr Milliseconds kStartTimeout{15000};
constexpr Milliseconds kTermTimeout{3000};
// How long a window is left for the manager to take before another is tried.
constexpr Milliseconds kProbeTime{250};

}  // namespace

WindowManager::WindowManager(XSession& session, const std::string& name) : session_(session), name_(name) {
    std::vector<std::string> argv{name};
    if (name == "xfwm4") argv = {"dbus-run-session", "--", "xfwm4"};
    const std::filesystem::path home = session.RuntimeDir() / name;
    std::filesystem::create_directories(home);
    Fd log = OpenLog(session.RuntimeDir() / (name + ".log"));
    // A home of its own, so that no settings of the person running the tests apply; no
    // accessibility bus to start.
    pid_ = Spawn(argv,
                 EnvironmentWith({{"DISPLAY", session.DisplayName()},
                                  {"HOME", home.string()},
                                  {"XDG_CONFIG_HOME", (home / "config").string()},
                                  {"XDG_CACHE_HOME", (home / "cache").string()},
                                  {"NO_AT_BRIDGE", "1"}}),
                 SpawnOptions{.output = log.Get(), .ownProcessGroup = true});
    // A manager announces itself on the root window once it manages the screen.
    const bool up = WaitUntil(
        [&] {
            return !session_.Cardinals(session_.Root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW").empty() ||
                   Reap(pid_, Milliseconds(0)).has_value();
        },
        kStartTimeout, Milliseconds(10));
    if (!up || session_.Cardinals(session_.Root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW").empty()) {
        Terminate(pid_, kTermTimeout, true);
        std::ifstream in(session.RuntimeDir() / (name + ".log"));
        throw std::runtime_error(name + " did not start:\n" + std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // It announces itself a moment before it takes the windows mapped from then on: a window mapped
    // in between stays unmapped for good (openbox: a window mapped at once is never managed; the
    // game's, mapped a little later, now and then on a busy machine). A window of the test's own,
    // mapped again until the manager takes one, shows that it is past that.
    ::Display* display = session_.Connection();
    const auto listed = [&](Window window) {
        const auto clients = session_.Cardinals(session_.Root(), "_NET_CLIENT_LIST", "WINDOW");
        return std::find(clients.begin(), clients.end(), window) != clients.end();
    };
    const auto takes = [&] {
        const Window probe = XCreateSimpleWindow(display, session_.Root(), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(display, probe);
        XSync(display, False);
        const bool taken = WaitUntil([&] { return listed(probe); }, kProbeTime, Milliseconds(10));
        XDestroyWindow(display, probe);
        XSync(display, False);
        return taken && WaitUntil([&] { return !listed(probe); }, kStartTimeout, Milliseconds(10));
    };
    if (!WaitUntil(takes, kStartTimeout, Milliseconds(0))) {
        Terminate(pid_, kTermTimeout, true);
        throw std::runtime_error(name + " manages no window");
    }
}

WindowManager::~WindowManager() { Terminate(pid_, kTermTimeout, true); }

std::optional<Rect> WindowManager::Frame(XWindowId window) {
    const std::vector<unsigned long> extents = session_.Cardinals(window, "_NET_FRAME_EXTENTS", "CARDINAL");
    if (extents.size() != 4) return std::nullopt;
    const auto info = session_.Info(window);  // a window closing meanwhile has no frame any more
    if (!info) return std::nullopt;
    const Rect inside = info->geometry;
    const int left = static_cast<int>(extents[0]);
    const int right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]);
    const int bottom = static_cast<int>(extents[3]);
    return Rect{inside.x - left, inside.y - top, inside.width + left + right, inside.height + top + bottom};
}

std::pair<std::string, std::string> WindowManager::Class(XWindowId window) {
    XClassHint hint{};
    std::pair<std::string, std::string> names;
    if (XGetClassHint(session_.Connection(), window, &hint)) {
        names = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    return names;
}

bool WindowManager::IsMinimised(XWindowId window) {
    const std::vector<unsigned long> state = session_.Cardinals(window, "WM_STATE", "WM_STATE");
    return !state.empty() && state[0] == IconicState;
}

std::optional<XWindowId> WindowManager::Active() {
    const std::vector<unsigned long> active = session_.Cardinals(session_.Root(), "_NET_ACTIVE_WINDOW", "WINDOW");
    if (active.empty() || active[0] == 0) return std::nullopt;
    return active[0];
}

std::optional<XWindowId> WindowManager::Topmost() {
    const std::vector<unsigned long> stacking = session_.Cardinals(session_.Root(), "_NET_CLIENT_LIST_STACKING", "WINDOW");
    if (stacking.empty()) return std::nullopt;
    return stacking.back();
}

void WindowManager::SendToRoot(XWindowId window, const char* message, const std::vector<long>& data) {
    ::Display* display = session_.Connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, session_.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

void WindowManager::Activate(XWindowId window) {
    constexpr long kFromPager = 2;
    SendToRoot(window, "_NET_ACTIVE_WINDOW", {kFromPager, CurrentTime, 0});
}

void WindowManager::Move(XWindowId window, Point frame) {
    // x and y given, from a pager, the frame's top-left corner standing there (north-west gravity).
    constexpr long kFlags = 1L | (1L << 8) | (1L << 9) | (2L << 12);
    SendToRoot(window, "_NET_MOVERESIZE_WINDOW", {kFlags, frame.x, frame.y, 0, 0});
}

void WindowManager::Minimise(XWindowId window) {
    ::Display* display = session_.Connection();
    XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
}

void WindowManager::RequestMaximise(XWindowId window) {
    ::Display* display = session_.Connection();
    constexpr long kAdd = 1;
    constexpr long kFromPager = 2;  // as a taskbar asks, which a manager obeys rather than an application
    SendToRoot(window, "_NET_WM_STATE",
               {kAdd, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), kFromPager});
}

void WindowManager::RequestSize(XWindowId window, Size size) {
    // Width and height given, from a pager, gravity unchanged.
    constexpr long kFlags = (1L << 10) | (1L << 11) | (2L << 12);
    SendToRoot(window, "_NET_MOVERESIZE_WINDOW", {kFlags, 0, 0, size.width, size.height});
}

void WindowManager::RequestState(XWindowId window, const char* state, bool on) {
    constexpr long kFromPager = 2;
    SendToRoot(window, "_NET_WM_STATE",
               {on ? 1L : 0L, static_cast<long>(XInternAtom(session_.Connection(), state, False)), 0L, kFromPager});
}

bool WindowManager::HasState(XWindowId window, const char* state) {
    const unsigned long atom = XInternAtom(session_.Connection(), state, False);
    const std::vector<unsigned long> states = session_.Cardinals(window, "_NET_WM_STATE", "ATOM");
    return std::find(states.begin(), states.end(), atom) != states.end();
}

}  // namespace klikolov::testkit
