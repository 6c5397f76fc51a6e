// A private X server as a desktop of the tests.
#include "XDesktop.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <map>
#include <stdexcept>

namespace klikolov::testkit {

namespace {

// A window manager moves a window when it gets to the request; it has, well before this.
constexpr Milliseconds kMoveTimeout{5000};

std::string ClassOf(::Display* display, Window window) {
    XClassHint hint{};
    std::string name;
    if (XGetClassHint(display, window, &hint)) {
        if (hint.res_class) name = hint.res_class;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    return name;
}

// Linux input key codes as the keys an X keyboard has for them.
XKeySym KeySymOf(int key) {
    static const std::map<int, XKeySym> keys{
        {KEY_LEFTCTRL, XK_Control_L}, {KEY_LEFTSHIFT, XK_Shift_L}, {KEY_LEFTALT, XK_Alt_L},
        {KEY_ENTER, XK_Return},       {KEY_ESC, XK_Escape},        {KEY_SPACE, XK_space},
        {KEY_TAB, XK_Tab},            {KEY_F4, XK_F4},             {KEY_A, XK_a},
        {KEY_N, XK_n},                {KEY_P, XK_p},               {KEY_X, XK_x},
    };
    const auto found = keys.find(key);
    if (found == keys.end()) throw std::invalid_argument("XDesktop: no X key for input key " + std::to_string(key));
    return found->second;
}

// Whether the process is `ancestor` or one of its descendants, by the parents /proc tells.
bool DescendsFrom(pid_t process, pid_t ancestor) {
    for (int depth = 0; process > 1 && depth < 16; ++depth) {
        if (process == ancestor) return true;
        std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        // pid (name) state ppid ...: the name may hold spaces and parentheses; the last ')' ends it.
        const auto end = line.rfind(')');
        if (end == std::string::npos) return false;
        std::istringstream rest(line.substr(end + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        process = parent;
    }
    return process == ancestor;
}

int XButtonOf(int button) {
    switch (button) {
    case BTN_MIDDLE:
        return 2;
    case BTN_RIGHT:
        return 3;
    default:
        return 1;
    }
}

}  // namespace

XDesktop::XDesktop(const std::string& manager, Size screen) : session_(std::make_unique<XSession>(screen)) {
    if (!manager.empty()) manager_ = std::make_unique<WindowManager>(*session_, manager);
}

XDesktop::~XDesktop() {
    EndProgram();
    program_.reset();
    manager_.reset();
    session_.reset();
}

void XDesktop::Launch(const std::filesystem::path& program,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::pair<std::string, std::string>> changes{{"QT_QPA_PLATFORM", "xcb"},
                                                             {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    changes.insert(changes.end(), environment.begin(), environment.end());
    LaunchCommand(program, {}, changes);
}

void XDesktop::LaunchCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& environment) {
    EndProgram();
    program_.reset();
    program_ = session_->Start(program, arguments, environment, "program-" + std::to_string(++launches_) + ".log");
}

std::vector<XDesktop::Found> XDesktop::Windows() {
    ::Display* display = session_->Connection();
    std::vector<Found> found;
    // The root's children are in stacking order, bottom first: each window stacks where the child
    // holding it does (a window manager's frame, or the window itself).
    const std::vector<XWindowId> topLevel = session_->Children(session_->Root());
    for (std::size_t level = 0; level < topLevel.size(); ++level) {
        std::vector<XWindowId> pending{topLevel[level]};
        while (!pending.empty()) {
            const Window window = pending.back();
            pending.pop_back();
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
            const auto owner = session_->Cardinals(window, "_NET_WM_PID", "CARDINAL");
            if (!attributes.override_redirect && owner.size() == 1 && IsProgramProcess(static_cast<pid_t>(owner[0]))) {
                const auto info = session_->Info(window);
                if (!info || info->title.empty()) continue;
                View view;
                view.appId = ClassOf(display, window);
                view.title = info->title;
                view.content = info->geometry;
                view.frame = manager_ ? manager_->Frame(window).value_or(info->geometry) : info->geometry;
                view.focused = manager_ ? manager_->Active() == window : session_->HasFocus(window);
                view.pid = static_cast<pid_t>(owner[0]);
                view.stacking = static_cast<int>(level);
                Window parent = 0;
                if (XGetTransientForHint(display, window, &parent) && parent != 0)
                    if (const auto parentInfo = session_->Info(parent)) view.transientFor = parentInfo->title;
                view.x11 = true;
                found.push_back({window, view});
                continue;
            }
            const std::vector<XWindowId> children = session_->Children(window);
            pending.insert(pending.end(), children.begin(), children.end());
        }
    }
    return found;
}

bool XDesktop::IsProgramProcess(pid_t process) const { return everyProgram_ || DescendsFrom(process, ProgramPid()); }

std::optional<Rect> XDesktop::MenuArea() {
    // A menu is a popup window of the program's, inside a frame this wide.
    constexpr int kMenuFrame = 3;
    std::optional<Rect> menu;
    for (const WindowInfo& w : session_->TopLevelWindows()) {
        if (!w.mapped || !w.overrideRedirect || w.geometry.width <= 2 * kMenuFrame || w.geometry.height <= 2 * kMenuFrame)
            continue;
        const auto owner = session_->Cardinals(w.id, "_NET_WM_PID", "CARDINAL");
        if (owner.size() == 1 && !IsProgramProcess(static_cast<pid_t>(owner[0]))) continue;
        menu = Rect{w.geometry.x + kMenuFrame, w.geometry.y + kMenuFrame, w.geometry.width - 2 * kMenuFrame,
                    w.geometry.height - 2 * kMenuFrame};  // bottom first: the last is the topmost
    }
    return menu;
}

std::vector<View> XDesktop::Views() {
    std::vector<View> views;
    for (const Found& window : Windows()) views.push_back(window.view);
    return views;
}

std::optional<XWindowId> XDesktop::WindowId(const std::string& title) {
    for (const Found& window : Windows())
        if (window.view.title == title) return window.id;
    return std::nullopt;
}

void XDesktop::GiveFocus(XWindowId window) {
    if (manager_) {
        manager_->Activate(window);
        return;
    }
    ::Display* display = session_->Connection();
    if (!raiseOnActivate_) {
        session_->Focus(window);
        return;
    }
    // The top-level window holding it comes to the front.
    Window top = window;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, top, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    XRaiseWindow(display, top);
    session_->Focus(window);
}

void XDesktop::Activate(const std::string& title) {
    const auto window = WindowId(title);
    if (!window) return;
    if (manager_) {
        GiveFocus(*window);
        return;
    }
    // The program hands the focus on by itself when its windows change (a box opens or closes, a
    // press lands on a window a box blocks), and a key sent before that goes to the window it
    // leaves: the focus is given again until the window keeps it once the program has read all
    // that came before (it has answered a ping).
    const auto keeps = [&] { return session_->HasFocus(*window) && session_->Ping(*window, kSoon) && session_->HasFocus(*window); };
    WaitUntil(
        [&] {
            if (!session_->HasFocus(*window)) GiveFocus(*window);
            return keeps();
        },
        kSoon);
}

void XDesktop::Centre(const std::string& title) {
    const auto found = FindView(title);
    if (!found) return;
    const Size screen = OutputSize();
    Move(title, {std::max(0, (screen.width - found->frame.width) / 2), std::max(0, (screen.height - found->frame.height) / 2)});
}

void XDesktop::Move(const std::string& title, Point frame) {
    const auto window = WindowId(title);
    if (!window) return;
    if (manager_) {
        manager_->Move(*window, frame);
        // The manager answers the request in its own time: until the frame stands there, the
        // window may still jump after two readings alike (xfwm4 under load: the count row was read
        // where the main window had been).
        WaitUntil(
            [&] {
                const auto view = FindView(title);
                return !view || (view->frame.x == frame.x && view->frame.y == frame.y);
            },
            kMoveTimeout);
        return;
    }
    XMoveWindow(session_->Connection(), *window, frame.x, frame.y);
    XSync(session_->Connection(), False);
}

void XDesktop::Close(const std::string& title) {
    if (const auto window = WindowId(title)) session_->RequestClose(*window);
}

void XDesktop::KeyChord(const std::vector<int>& keys) {
    std::vector<XKeySym> symbols(keys.size());
    std::ranges::transform(keys, symbols.begin(), KeySymOf);
    if (!manager_) {
        const auto windows = Windows();
        const bool anyFocused = std::ranges::any_of(windows, [](const Found& w) { return w.view.focused; });
        if (!anyFocused && !windows.empty()) GiveFocus(windows.back().id);
    }
    session_->KeyChord(symbols);
}

void XDesktop::Click(Point p, int button) {
    if (!manager_ && focusOnPress_) {
        // A press gives the window under it the focus and brings it to the front; a press on a
        // menu or another popup changes neither.
        const auto topLevel = session_->TopLevelWindows();
        const auto under = std::find_if(topLevel.rbegin(), topLevel.rend(),
                                        [&](const WindowInfo& w) { return w.mapped && w.geometry.Contains(p); });
        if (under != topLevel.rend() && !under->overrideRedirect) {
            const auto windows = Windows();
            for (auto window = windows.rbegin(); window != windows.rend(); ++window)
                if (window->view.content.Contains(p)) {
                    if (!window->view.focused) GiveFocus(window->id);
                    break;
                }
        }
    }
    session_->Click(p, XButtonOf(button));
}

}  // namespace klikolov::testkit
