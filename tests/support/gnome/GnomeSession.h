// A private headless GNOME Shell with one program on it: real pointer and keyboard input through the
// shell's own virtual input devices, windows as the shell reports them, pixels by its screenshots.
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

// A window as the shell knows it: its frame is the shell's title bar and the program's window (or,
// where the program draws its title bar itself, what it drew). Menus are windows too.
struct ShellWindow {
    std::string title;
    std::string appId;  // the Wayland app id, or the X11 window class
    Rect frame;
    Rect client;  // what the program draws: the frame without the shell's title bar
    bool focused = false;
    pid_t pid = 0;
    std::string transientFor;  // the title of the window it belongs to, if any
    int stackPosition = 0;     // 0 at the bottom; higher is nearer the front
    bool clientDecorated = false;  // the program draws its title bar itself
    bool modal = false;            // the shell knows it for a modal dialog of the window it belongs to
    bool maximised = false;        // in either direction
    bool canMaximise = false;      // what the shell offers for it: its frame's buttons, keys and menu
    bool canMinimise = false;
    bool resizable = false;
    bool menu = false;             // a menu the program dropped down
    bool x11 = false;              // a client of the shell's X server (XWayland), not a Wayland one
    bool shownInPlace = false;     // the shell shows it where its frame is: a press there reaches it
};

// Starts GNOME Shell headless on one virtual monitor, natively on Wayland, with a session bus and a
// system bus of its own, a home, a runtime folder and settings in a private temporary folder, and
// ends it, its buses, what they started and the program when destroyed. The session is the user's
// own, with the variables GNOME's login gives it; the shell runs in its unsafe mode, which lets the
// tests call its Eval and screenshots. Throws
// std::runtime_error when the shell or the program cannot be started.
class GnomeSession : public Desktop {
public:
    explicit GnomeSession(Size output = {1280, 1024});
    ~GnomeSession() override;
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    Size OutputSize() const override { return output_; }

    // --- The program -------------------------------------------------------------------------------
    // Starts the program as a client of this shell, as a player's GNOME session starts it: the
    // platform is the game's own choice. `environment` adds or replaces variables.
    void Launch(const std::filesystem::path& program,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) override;

    // --- The shell ---------------------------------------------------------------------------------
    // Runs JavaScript in the shell and returns its value as JSON; throws when the shell refuses it.
    std::string Eval(const std::string& script);

    // --- Windows -----------------------------------------------------------------------------------
    // Every window, bottom first.
    std::vector<ShellWindow> Windows();
    std::optional<ShellWindow> FindWindow(const std::string& title);
    std::optional<ShellWindow> WaitForWindow(const std::string& title, Milliseconds timeout);
    // Moves the window's frame there, as a player dragging its title bar would.
    void MoveWindow(const std::string& title, Point to);
    // The windows that are no menus; a window's content is what the program draws.
    std::vector<View> Views() override;
    void Activate(const std::string& title) override;
    void Centre(const std::string& title) override;
    void Move(const std::string& title, Point frame) override { MoveWindow(title, frame); }
    void Close(const std::string& title) override;

    // --- Input -------------------------------------------------------------------------------------
    // Linux input key codes (KEY_LEFTCTRL, KEY_N ...): pressed in order, released in reverse.
    void KeyChord(const std::vector<int>& keys) override;
    void MoveTo(Point p);
    void Click(Point p, int button) override;
    using Desktop::Click;

    // --- Pixels ------------------------------------------------------------------------------------
    Image Capture(Rect r) override;
    // The screen as the shell saves it (PNG), for looking at; false if it could not.
    bool SaveScreen(const std::filesystem::path& png) override;
    std::string ScreenFileExtension() const override { return ".png"; }

private:
    // The session's folders and buses, for the shell, its tools and the program.
    std::vector<std::pair<std::string, std::string>> Variables() const;
    std::vector<std::string> Environment() const;
    std::string Call(const std::vector<std::string>& arguments);
    void End();

    Size output_;
    std::filesystem::path sessionDir_;
    std::filesystem::path runtimeDir_;
    std::string sessionBus_;
    std::string systemBus_;
    std::string waylandSocket_;
    std::string xDisplay_;
    std::string xAuthority_;
    pid_t sessionBusPid_ = 0;
    pid_t systemBusPid_ = 0;
    pid_t shellPid_ = 0;
    int captures_ = 0;
};

}  // namespace klikolov::testkit
