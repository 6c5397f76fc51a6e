// A real window manager on a private X server (openbox, xfwm4), and what it says about the windows
// it manages: frames, states, the active window, the stacking order.
#pragma once

#include "XSession.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

class WindowManager {
public:
    // Starts the window manager on the session's server and waits until it manages the screen;
    // ends it, and whatever it started, when destroyed. Throws std::runtime_error if it does not come
    // up. xfwm4 keeps its settings behind a session bus: it gets a private one.
    WindowManager(XSession& session, const std::string& name);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    const std::string& Name() const { return name_; }

    // The frame around a managed window, in root coordinates: the window's inside grown by the
    // frame extents the manager announces.
    std::optional<Rect> Frame(XWindowId window);
    // The instance and class names of WM_CLASS.
    std::pair<std::string, std::string> Class(XWindowId window);
    // Minimised (iconic), as ICCCM's WM_STATE says.
    bool IsMinimised(XWindowId window);
    // The manager's active window, in the client's own id.
    std::optional<XWindowId> Active();
    // The topmost of the managed windows.
    std::optional<XWindowId> Topmost();

    // What a player does through the frame: minimise, maximise, resize, close; and through a
    // taskbar: activate, and drag the frame's corner to a point.
    void Activate(XWindowId window);
    void Move(XWindowId window, Point frame);
    void Minimise(XWindowId window);
    void RequestMaximise(XWindowId window);
    void RequestSize(XWindowId window, Size size);
    // Asks, as a taskbar does, for a state of _NET_WM_STATE (e.g. "_NET_WM_STATE_ABOVE") to be added
    // or taken away; and whether the manager lists it for the window. The manager handles such
    // requests in the order they come: once it shows one done, it has handled those before it.
    void RequestState(XWindowId window, const char* state, bool on);
    bool HasState(XWindowId window, const char* state);

private:
    void SendToRoot(XWindowId window, const char* message, const std::vector<long>& data);

    XSession& session_;
    std::string name_;
    pid_t pid_ = 0;
};

}  // namespace klikolov::testkit
