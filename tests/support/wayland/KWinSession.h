// A private headless KWin (KDE Plasma's compositor) with one program on it: real pointer and
// keyboard input through KWin's fake-input protocol, windows as a KWin script lists them, pixels
// through KWin's screenshot service, or where KWin has none, from a private X server KWin draws into.
#pragma once

#include "Desktop.h"
#include "Process.h"
#include "XSession.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DBusMessage;

namespace klikolov::testkit {

// A window as KWin lists it: its frame with KWin's decoration, its stacking and the window it belongs to.
struct KWinWindow : View {
    std::string id;  // KWin's own name for it, as its screenshot service takes it
};

// Starts KWin on a virtual output of the given size, with a session bus of its own, in private
// runtime, configuration, data and cache folders; ends both and the program it started when
// destroyed. A KWin that cannot take screenshots there (it composites with OpenGL alone; without
// a GPU KWin 6 paints with QPainter) runs instead on a private Xvfb, into one X window of the
// output's size, whose pixels the X server gives back exactly. Throws std::runtime_error when
// KWin or the program cannot be started.
class KWinSession : public Desktop {
public:
    explicit KWinSession(Size output = {1280, 1024}, Rgb background = 0x2050A0);
    ~KWinSession() override;
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;

    Size OutputSize() const override { return output_; }
    // The colour behind every window, where KWin takes no screenshots (elsewhere KWin's own black,
    // which the game paints too).
    std::optional<Rgb> Background() const override;
    // Where KWin takes screenshots, it gives the window's own pixels with their opacity.
    std::optional<bool> Opaque(const View& window) override;

    // --- The program -------------------------------------------------------------------------------
    // Starts the program on this compositor with Qt's Wayland platform; `environment` adds or
    // replaces variables. One program at a time: launching again ends the last one.
    void Launch(const std::filesystem::path& program,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) override;
    // What KWin wrote so far.
    std::string CompositorOutput() const;

    // --- Windows -----------------------------------------------------------------------------------
    // Every window KWin manages (its menus, Wayland popups, are not among them).
    std::vector<KWinWindow> Windows();
    std::optional<KWinWindow> FindWindow(const std::string& title);
    std::vector<View> Views() override;
    void Activate(const std::string& title) override;
    void Centre(const std::string& title) override;
    void Move(const std::string& title, Point frame) override;
    void Close(const std::string& title) override;
    // What a user asks of KWin for a window: maximising it, and a new frame (as a script or a
    // window rule gives one).
    void Maximise(const std::string& title);
    void SetFrame(const std::string& title, Rect frame);

    // --- Input -------------------------------------------------------------------------------------
    void KeyChord(const std::vector<int>& keys) override;
    void MoveTo(Point p);
    // Comes to the point from a few pixels away (KWin hands a press to the surface the pointer last
    // moved over), then presses and releases the button (BTN_LEFT ...).
    void Click(Point p, int button) override;
    using Desktop::Click;
    // Two presses and releases of the left button in quick succession at the point.
    void DoubleClick(Point p);

    // --- Pixels ------------------------------------------------------------------------------------
    Image Capture(Rect r) override;
    // The window's own surface alone, without decoration or what lies behind, and whether every one
    // of its pixels is fully opaque; nothing when KWin takes no screenshots (pixels come from its
    // X window then, where no opacity is left).
    struct WindowPixels {
        Image image;
        bool opaque = false;
    };
    std::optional<WindowPixels> CaptureWindow(const KWinWindow& window);
    // Whether KWin's own screenshot service gives the pixels, or the X server KWin draws into.
    bool TakesScreenshots() const { return !screen_; }

private:
    class Bus;
    class Input;

    void End();
    // Starts KWin with these arguments and waits until its effects answer; whether it can take
    // screenshots.
    bool StartKWin(const std::vector<std::string>& arguments, const std::string& compose);
    // Waits until `answered` (a call to KWin, with why it failed if it did) holds; fails naming the
    // service if KWin ends or the start-up time passes first.
    void WaitForAnswer(const std::string& service, const std::function<bool(std::string* why)>& answered);
    void WaitForScreenshots();
    void WaitForScripting();
    void ShowBackdrop();
    // What KWin's X window shows now, and a wait until it shows all KWin has done.
    Image OutputPixels(Rect r);
    void ShownAll();
    // The variables KWin, the bus and the program share, with `more` added or replaced.
    std::vector<std::pair<std::string, std::string>> SessionEnvironment(
        std::vector<std::pair<std::string, std::string>> more) const;
    std::vector<std::string> Environment() const;
    std::string RunScript(const std::string& body);
    // Runs the statement with `c` standing for each window of that title.
    void ForWindow(const std::string& title, const std::string& statement);
    std::vector<std::uint32_t> TakePicture(DBusMessage* call, Size* size);

    Size output_;
    Rgb background_;
    std::filesystem::path sessionDir_;
    std::filesystem::path runtimeDir_;
    std::string socketName_;
    std::string busAddress_;
    pid_t busPid_ = 0;
    std::unique_ptr<XSession> screen_;  // the X server KWin draws into, if it takes no screenshots
    XWindowId outputWindow_ = 0;
    std::unique_ptr<Process> kwin_;
    std::unique_ptr<Process> backdrop_;
    std::unique_ptr<Bus> bus_;
    std::unique_ptr<Input> input_;
    int scripts_ = 0;
    int flips_ = 0;
};

}  // namespace klikolov::testkit
