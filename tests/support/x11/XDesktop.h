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
    // The window manager, if the server has one.
    WindowManager* Manager() { return manager_.get(); }
    // The X window of the program's window with this title.
    std::optional<XWindowId> WindowId(const std::string& title);

    Size OutputSize() const override { return session_->ScreenSize(); }

    // Starts the program with Qt's X platform and no session bus; `environment` adds or replaces
    // variables.
    void Launch(const std::filesystem::path& program,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) override;

    std::vector<View> Views() override;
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
    // Starts a program on the server as the desktop's program, after ending the one before.
    void Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment);

private:
    struct Found {
        XWindowId id;
        View view;
    };
    // The program's mapped windows that are no menus, bottom first.
    std::vector<Found> Windows();
    void GiveFocus(XWindowId window);

    std::unique_ptr<XSession> session_;
    std::unique_ptr<WindowManager> manager_;
    int launches_ = 0;
    bool focusOnPress_ = true;
};

}  // namespace klikolov::testkit
