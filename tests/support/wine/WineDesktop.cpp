// Windows programs under Wine as a desktop of the tests.
#include "WineDesktop.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <iostream>
#include <stdexcept>

namespace klikolov::testkit {

// Plays Windows programs under Wine on the X desktop it inherits, and takes over the focus from
// it. Views activates a window when it is first listed, Click activates the one that was pressed,
// and Move tells a window where it now is. EndProgram also shuts down the wineserver, which
// outlives the program that was launched.
WineDesktop::WineDesktop(std::filesystem::path wine, std::filesystem::path wineserver, Size screen)
    : XDesktop("", screen), wine_(std::move(wine)), wineserver_(std::move(wineserver)) {
    SetFocusOnPress(false);
    // Every Windows program on this server is one the desktop plays: Wine starts a program that
    // another starts (start, a shortcut, an installer) from processes of its own.
    PlayEveryProgram();
}

std::unique_ptr<WineDesktop> WineDesktop::FromEnvironment() {
    const char* wine = std::getenv("KLIKOLOV_WINE");
    const char* wineserver = std::getenv("KLIKOLOV_WINESERVER");
    if (!wine || !wineserver)
        throw std::runtime_error("KLIKOLOV_WINE and KLIKOLOV_WINESERVER are not set: ctest sets them (label windows)");
    return std::make_unique<WineDesktop>(wine, wineserver);
}

// Called here because a base class's destructor no longer reaches this class's override.
WineDesktop::~WineDesktop() { EndProgram(); }

void WineDesktop::Launch(const std::filesystem::path& program,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    LaunchCommand(wine_, {program.string()}, environment);
}

std::vector<View> WineDesktop::Views() {
    std::vector<View> views = XDesktop::Views();
    std::set<XWindowId> shown;
    bool activated = false;
    for (const View& view : views) {
        const auto window = WindowId(view.title);
        if (!window) continue;
        shown.insert(*window);
        if (!shown_.contains(*window)) {
            Activate(view.title);
            activated = true;
        }
    }
    // Only the windows listed now are remembered, so one that disappears and comes back is
    // activated again.
    shown_ = std::move(shown);
    // Activating changes the focus, so the first list would be out of date.
    return activated ? XDesktop::Views() : views;
}

void WineDesktop::Click(Point p, int button) {
    XDesktop::Click(p, button);
    const auto views = XDesktop::Views();
    // The search runs from the end, so where windows overlap at the point, the one listed last is
    // taken.
    const auto pressed = std::find_if(views.rbegin(), views.rend(), [&](const View& v) { return v.content.Contains(p); });
    if (pressed != views.rend() && !pressed->focused) Activate(pressed->title);
}

void WineDesktop::Move(const std::string& title, Point frame) {
    XDesktop::Move(title, frame);
    const auto window = WindowId(title);
    const auto view = FindView(title);
    if (!window || !view) return;
    ::Display* display = Session().Connection();
    // The window gets a made-up ConfigureNotify with its content's place on the screen, as X
    // window managers send after a move.
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = display;
    event.xconfigure.event = *window;
    event.xconfigure.window = *window;
    event.xconfigure.x = view->content.x;
    event.xconfigure.y = view->content.y;
    event.xconfigure.width = view->content.width;
    event.xconfigure.height = view->content.height;
    event.xconfigure.above = 0;
    event.xconfigure.override_redirect = False;
    XSendEvent(display, *window, False, StructureNotifyMask, &event);
    XSync(display, False);
}

void WineDesktop::EndProgram() {
    // With no program there is no wineserver to end.
    if (ProgramPid() <= 0) return;
    XDesktop::EndProgram();
    // wineserver -k ends every program of the prefix; -w waits until the server has gone.
    for (const char* step : {"-k", "-w"}) {
        auto server = Session().Start(wineserver_, {step}, {}, std::string("wineserver") + step + ".log");
        // A server that does not end is only reported, since this also runs from the destructor.
        if (!server->WaitForExit(kWineStartUp)) std::cerr << "wineserver " << step << " did not end\n";
    }
}

}  // namespace klikolov::testkit
