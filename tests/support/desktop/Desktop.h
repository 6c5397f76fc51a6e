// A desktop the game runs on, as a player meets it: the program on it, its windows as the desktop
// reports them, real pointer and keyboard input, and the screen's pixels.
#pragma once

#include "Geometry.h"
#include "Process.h"
#include "ScreenImage.h"
#include "WaitUntil.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

// A top-level window of the program as the desktop places it, in screen coordinates.
struct View {
    std::string appId;  // the Wayland app id, or the X11 window class
    std::string title;
    Rect content;       // what the program draws: its own surface
    Rect frame;         // the window with the desktop's decoration around it (the content where it draws none)
    bool focused = false;  // the desktop's active window
    pid_t pid = 0;
    int stacking = -1;     // higher is nearer the front; -1 where the desktop does not tell
    std::string transientFor;  // the title of the window it belongs to, where the desktop tells
    bool x11 = false;          // a client of an X server (docks match it by its class), not a Wayland one
};

// What a test needs of a desktop, whichever it is. Every desktop starts in a private folder of its
// own and ends, when destroyed, everything it started, by process id.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual Size OutputSize() const = 0;

    // Starts the program on this desktop as a player's session starts it there (each desktop
    // chooses the platform Qt plays on); `environment` adds or replaces variables. One program at a
    // time; it may be launched again once it has ended.
    virtual void Launch(const std::filesystem::path& program,
                        const std::vector<std::pair<std::string, std::string>>& environment = {}) = 0;
    // The program as the desktop's own child (a desktop that starts it otherwise says so itself).
    virtual pid_t ProgramPid() const { return program_ ? program_->Pid() : 0; }
    virtual bool ProgramRunning() { return program_ && program_->Running(); }
    virtual std::optional<ExitStatus> WaitForExit(Milliseconds timeout);
    // Ends the program if it still runs.
    virtual void EndProgram();
    virtual std::string ProgramOutput() const { return program_ ? program_->Output() : std::string(); }

    // The program's top-level windows (menus are none of them); `focused` is the active one.
    virtual std::vector<View> Views() = 0;
    std::optional<View> FindView(const std::string& title);
    std::optional<View> WaitForView(const std::string& title, Milliseconds timeout);
    // What a player does to a window through the desktop: makes it the active window, moves it to
    // the middle of the screen or drags it by its title bar until its frame's corner stands at a
    // point, closes it with its close box.
    virtual void Activate(const std::string& title) = 0;
    virtual void Centre(const std::string& title) = 0;
    virtual void Move(const std::string& title, Point frame) = 0;
    virtual void Close(const std::string& title) = 0;

    // Linux input key codes (KEY_LEFTCTRL, KEY_N ...): pressed in order, released in reverse.
    virtual void KeyChord(const std::vector<int>& keys) = 0;
    // Moves the pointer there, then presses and releases the button (BTN_LEFT, BTN_RIGHT ...).
    virtual void Click(Point p, int button) = 0;
    void Click(Point p);

    // What the screen shows in the rectangle.
    virtual Image Capture(Rect r) = 0;
    Image CaptureScreen() { return Capture({0, 0, OutputSize().width, OutputSize().height}); }
    // The screen saved for a person to look at (the file's name says its kind; a PPM by default).
    virtual bool SaveScreen(const std::filesystem::path& file);
    // The name a saved screen's file ends in.
    virtual std::string ScreenFileExtension() const { return ".ppm"; }

    // Whether the desktop's docks match the program's windows to its desktop entry (by app id or
    // window class): Linux desktops do; Windows under Wine has no desktop entries.
    virtual bool HasDesktopEntries() const { return true; }

    // The colour behind every window, where the desktop paints one the game never paints.
    virtual std::optional<Rgb> Background() const { return std::nullopt; }
    // Whether every pixel of the window is its own and fully opaque, where the desktop can tell
    // (elsewhere a see-through window shows the background).
    virtual std::optional<bool> Opaque(const View& /*window*/) { return std::nullopt; }

protected:
    // The program the desktop launched last, as its child: a desktop ends it before what it runs on.
    std::unique_ptr<Process> program_;
};

}  // namespace klikolov::testkit
