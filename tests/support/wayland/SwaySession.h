// A private headless Wayland compositor (sway) with one program on it: real pointer and keyboard
// input through wlroots' virtual devices, windows as the compositor reports them, pixels by grim.
#pragma once

#include "Desktop.h"
#include "Process.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

// Starts sway with a headless output of the given size and a plain background, in a private runtime
// folder, and ends it and the program it started when destroyed. sway will not run as root: run as
// root, the compositor and the program run as the unprivileged user "nobody". Throws
// std::runtime_error when the compositor or the program cannot be started.
class SwaySession : public Desktop {
public:
    explicit SwaySession(Size output = {1280, 1024}, Rgb background = 0x2050A0);
    ~SwaySession() override;
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    Size OutputSize() const override { return output_; }
    std::optional<Rgb> Background() const override { return background_; }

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
    void Move(const std::string& title, Point frame) override;
    void Close(const std::string& title) override;
    // Runs a sway command, e.g. "[title=\"x\"] kill" (a window's close box).
    void Command(const std::string& command);

    // --- Input -------------------------------------------------------------------------------------
    void KeyChord(const std::vector<int>& keys) override;
    void MoveTo(Point p);
    // Then the pointer, which is part of the screen's pixels, goes to the screen's bottom-right corner.
    void Click(Point p, int button) override;
    using Desktop::Click;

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

}  // namespace klikolov::testkit
