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

// Starts sway with a headless output of the given size and a plain background, in a private runtime
// folder, and ends it and the program it started when destroyed. sway will not run as root: run as
// root, the compositor and the program run as the unprivileged user "nobody". Throws
// std::runtime_error when the compositor or the program cannot be started.
class WaylandSession {
public:
    explicit WaylandSession(Size output = {1280, 1024}, Rgb background = 0x2050A0);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    Size OutputSize() const { return output_; }
    Rgb Background() const { return background_; }

    // --- The program -------------------------------------------------------------------------------
    // Starts a copy of the program (so that the unprivileged user can reach it wherever it was built)
    // on this compositor; `environment` adds or replaces variables.
    void Launch(const std::filesystem::path& program,
                const std::vector<std::pair<std::string, std::string>>& environment = {});
    pid_t ProgramPid() const { return programPid_; }
    bool ProgramRunning();
    std::optional<ExitStatus> WaitForExit(Milliseconds timeout);
    // Ends the program if it still runs (it may be launched again afterwards).
    void EndProgram();
    std::string ProgramOutput() const;

    // --- Windows -----------------------------------------------------------------------------------
    std::vector<View> Views();
    std::optional<View> FindView(const std::string& title);
    std::optional<View> WaitForView(const std::string& title, Milliseconds timeout);
    // Runs a sway command, e.g. "[title=\"x\"] kill" (a window's close box).
    void Command(const std::string& command);

    // --- Input -------------------------------------------------------------------------------------
    // Linux input key codes (KEY_LEFTCTRL, KEY_N ...): pressed in order, released in reverse.
    void KeyChord(const std::vector<int>& keys);
    void MoveTo(Point p);
    // Moves there, then presses and releases the button (BTN_LEFT, BTN_RIGHT ...); then the pointer,
    // which is part of the screen's pixels, goes to the screen's bottom-right corner.
    void Click(Point p, int button);
    void Click(Point p);

    // --- Pixels ------------------------------------------------------------------------------------
    Image Capture(Rect r);
    Image CaptureScreen() { return Capture({0, 0, output_.width, output_.height}); }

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
