// Windows programs under Wine on a private bare X server, as a desktop of the tests: Wine shows
// Windows' windows as X windows of the program's process, so the server's tree, its input and its
// pixels are the bare server's; what differs is how a program starts and ends.
#pragma once

#include "XDesktop.h"

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

class WineDesktop : public XDesktop {
public:
    // `wine` is the wine64 loader, `wineserver` its server; the prefix is WINEPREFIX's, as the
    // caller's environment has it.
    WineDesktop(std::filesystem::path wine, std::filesystem::path wineserver, Size screen = {1280, 1024});
    // Wine and its server as KLIKOLOV_WINE and KLIKOLOV_WINESERVER name them; throws
    // std::runtime_error where they are not set.
    static std::unique_ptr<WineDesktop> FromEnvironment();
    ~WineDesktop() override;
    WineDesktop(const WineDesktop&) = delete;
    WineDesktop& operator=(const WineDesktop&) = delete;

    // Starts the Windows program under Wine; `environment` adds or replaces variables.
    void Launch(const std::filesystem::path& program,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) override;
    // Ends the program it launched, and Wine's helpers with it: they hold on to this X server.
    void EndProgram() override;
    // Wine sets up its services in a prefix at a program's first start there.
    Milliseconds StartUpTimeout() const override { return kWineStartUp; }
    bool HasDesktopEntries() const override { return false; }
    // Windows activates a window it shows; Wine with no window manager leaves X's keyboard focus
    // where it was. The desktop gives each window of the program the focus as it is first seen
    // shown (again after it was hidden), as Windows' activation would.
    std::vector<View> Views() override;
    // The press reaches the window as it is, and Windows activates the window pressed; the
    // desktop then gives it X's keyboard focus, which Wine leaves where it was.
    void Click(Point p, int button) override;
    using Desktop::Click;
    // Moves the window and tells the program where it now stands, as a window manager that does not
    // reparent tells it (ICCCM's synthetic ConfigureNotify): Wine places Windows' windows by what
    // it is told, and presses land by that.
    void Move(const std::string& title, Point frame) override;

private:
    std::filesystem::path wine_;
    std::set<XWindowId> shown_;
    std::filesystem::path wineserver_;
};

}  // namespace klikolov::testkit
