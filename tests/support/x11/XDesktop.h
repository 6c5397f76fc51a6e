// The game on a private X server, bare or with a real window manager (openbox, xfwm4), as a desktop
// of the tests: its windows found by the program's process id in the server's tree, real X input,
// the server's own pixels.
#pragma once

#include "Desktop.h"
#include "WindowManager.h"
#include "XSession.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

class XDesktop : public Desktop {
public:
    // Starts Xvfb and, unless `manager` is empty, that window manager on it. A bare server has no
    // one to give the focus: the desktop gives it as a click-to-focus window manager would, to a
    // window pressed and, when no window has it, to the program's topmost window before keys.
    explicit XDesktop(const std::string& manager = "", Size screen = {1280, 1024});
    ~XDesktop() override;
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    XSession& Session() { return *session_; }
    // Takes every program on the server for the desktop's, also those its caller starts itself
    // (a benchmark timing its own processes; Wine, whose programs start one another).
    void PlayEveryProgram() { everyProgram_ = true; }
    // On a bare server: nobody but the program moves the focus or the stacking. Presses reach the
    // windows as they stand, and Activate only gives the keyboard focus, raising nothing: the
    // server as the program alone leaves it (for random play that reads every window's place).
    void LeaveFocusToProgram() {
        focusOnPress_ = false;
        raiseOnActivate_ = false;
    }
    // The window manager, if the server has one.
    WindowManager* Manager() { return manager_.get(); }
    // The X window of the program's window with this title.
    std::optional<XWindowId> WindowId(const std::string& title);

    Size OutputSize() const override { return session_->ScreenSize(); }

    // Starts the program with Qt's X platform and no session bus; `environment` adds or replaces
    // variables.
    void Launch(const std::filesystem::path& program,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) override;

    // Starts a command line as the desktop's program, with just this environment beside the
    // server's (DISPLAY, the runtime folder): for a program started through another, such as a
    // tracer, whose windows are then its descendants'.
    void LaunchCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::string>>& environment);

    std::vector<View> Views() override;
    std::optional<Rect> MenuArea() override;
    void Activate(const std::string& title) override;
    void Centre(const std::string& title) override;
    void Move(const std::string& title, Point frame) override;
    void Close(const std::string& title) override;

    void KeyChord(const std::vector<int>& keys) override;
    void Click(Point p, int button) override;
    using Desktop::Click;

    Image Capture(Rect r) override { return session_->Capture(r); }

protected:
    // Whether the desktop gives a pressed window the focus before the press reaches it (on a bare
    // server, as a click-to-focus window manager would); a program that activates its windows on
    // a press by itself (Windows' under Wine) gets the press alone.
    void SetFocusOnPress(bool on) { focusOnPress_ = on; }
private:
    struct Found {
        XWindowId id;
        View view;
    };
    // The program's mapped windows that are no menus, bottom first: the windows of its process or
    // of one descending from it.
    std::vector<Found> Windows();
    // Whether a window of this process is the program's: the program's own, or a process's that
    // descends from it.
    bool IsProgramProcess(pid_t process) const;
    void GiveFocus(XWindowId window);

    std::unique_ptr<XSession> session_;
    std::unique_ptr<WindowManager> manager_;
    int launches_ = 0;
    bool focusOnPress_ = true;
    bool raiseOnActivate_ = true;
    bool everyProgram_ = false;
};

}  // namespace klikolov::testkit
