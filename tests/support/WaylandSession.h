// A private headless Wayland compositor (sway) with one program on it: real pointer and keyboard
// input through wlroots' virtual devices, windows as the compositor reports them, pixels by grim.
#pragma once

#include "Process.h"
#include "XSession.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xsession {

// A top-level window as the compositor places it.
struct View {
    std::string appId;
    std::string title;
    Rect content;  // the window's own surface, in output coordinates
    bool focused = false;
    pid_t pid = 0;
};

// What a test needs of a Wayland desktop, whichever compositor it is: the program on it, its
// windows as the compositor sees them, real input and the screen's pixels.
class Compositor {
public:
    virtual ~Compositor() = default;

    virtual Size OutputSize() const = 0;

    // Starts the program on this compositor with Qt's Wayland platform; `environment` adds or
    // replaces variables. One program at a time; it may be launched again once it has ended.
    virtual void Launch(const std::filesystem::path& program,
                        const std::vector<std::pair<std::string, std::string>>& environment = {}) = 0;
    virtual pid_t ProgramPid() const = 0;
    virtual bool ProgramRunning() = 0;
    virtual std::optional<ExitStatus> WaitForExit(Milliseconds timeout) = 0;
    // Ends the program if it still runs.
    virtual void EndProgram() = 0;
    virtual std::string ProgramOutput() const = 0;

    // The top-level windows; `focused` is the one the compositor has made active.
    virtual std::vector<View> Views() = 0;
    std::optional<View> FindView(const std::string& title);
    std::optional<View> WaitForView(const std::string& title, Milliseconds timeout);
    // What a player does to a window through the desktop: makes it the active window, moves it to
    // the middle of the screen, closes it with its close box.
    virtual void Activate(const std::string& title) = 0;
    virtual void Centre(const std::string& title) = 0;
    virtual void Close(const std::string& title) = 0;

    // Linux input key codes (KEY_LEFTCTRL, KEY_N ...): pressed in order, released in reverse.
    virtual void KeyChord(const std::vector<int>& keys) = 0;
    // Moves the pointer there, then presses and releases the button (BTN_LEFT, BTN_RIGHT ...).
    virtual void Click(Point p, int button) = 0;
    void Click(Point p);

    // What the screen shows in the rectangle.
    virtual Image Capture(Rect r) = 0;
    Image CaptureScreen() { return Capture({0, 0, OutputSize().width, OutputSize().height}); }
};

// Starts sway with a headless output of the given size and a plain background, in a private runtime
// folder, and ends it and the program it started when destroyed. sway will not run as root: run as
// root, the compositor and the program run as the unprivileged user "nobody". Throws
// std::runtime_error when the compositor or the program cannot be started.
class WaylandSession : public Compositor {
public:
    explicit WaylandSession(Size output = {1280, 1024}, Rgb background = 0x2050A0);
    ~WaylandSession() override;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    Size OutputSize() const override { return output_; }
    Rgb Background() const { return background_; }

    // --- The program -------------------------------------------------------------------------------
    // Starts a copy of the program (so that the unprivileged user can reach it wherever it was built)
    // on this compositor; `environment` adds or replaces variables.
    void Launch(const std::filesystem::path& program,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) override;
    pid_t ProgramPid() const override { return programPid_; }
    bool ProgramRunning() override;
    std::optional<ExitStatus> WaitForExit(Milliseconds timeout) override;
    void EndProgram() override;
    std::string ProgramOutput() const override;

    // --- Windows -----------------------------------------------------------------------------------
    std::vector<View> Views() override;
    void Activate(const std::string& title) override;
    void Centre(const std::string& title) override;
    void Close(const std::string& title) override;
    // Runs a sway command, e.g. "[title=\"x\"] kill" (a window's close box).
    void Command(const std::string& command);

    // --- Input -------------------------------------------------------------------------------------
    void KeyChord(const std::vector<int>& keys) override;
    void MoveTo(Point p);
    // Then the pointer, which is part of the screen's pixels, goes to the screen's bottom-right corner.
    void Click(Point p, int button) override;
    using Compositor::Click;

    // --- Pixels ------------------------------------------------------------------------------------
    Image Capture(Rect r) override;

private:
    class Input;

    std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& more = {}) const;
    std::optional<Identity> Unprivileged() const;
    void End();

    Size output_;
    Rgb background_;
    std::filesystem::path sessionDir_;
    std::filesystem::path runtimeDir_;
    std::filesystem::path waylandSocket_;
    std::filesystem::path swaySocket_;
    pid_t swayPid_ = 0;
    pid_t programPid_ = 0;
    std::optional<ExitStatus> programExit_;
    std::unique_ptr<Input> input_;
};

}  // namespace xsession
