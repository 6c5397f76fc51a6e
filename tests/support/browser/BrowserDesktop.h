// The page of the browser game in a Chromium app window on a private X server, as a desktop of the
// tests: real X input and the X server's pixels (what the browser shows), and the windows as the
// page shows them (the app window, and "O hre", "Autor" and the boxes inside it), read from the
// page's DOM through Chromium's DevTools protocol by a small Node.js helper.
#pragma once

#include "XDesktop.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

class BrowserDesktop : public XDesktop {
public:
    explicit BrowserDesktop(Size screen = {1280, 1024});
    ~BrowserDesktop() override;
    BrowserDesktop(const BrowserDesktop&) = delete;
    BrowserDesktop& operator=(const BrowserDesktop&) = delete;

    // Opens the page (an HTML file) in a Chromium app window of a fresh profile, as an installed
    // web app opens, full screen: the page then has room beside the game for its own windows, as a
    // desktop has beside the game's window (an app window of its own size the page fits to the game,
    // which the web tests check). `environment` adds or replaces variables of Chromium's.
    void Launch(const std::filesystem::path& page,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) override;
    // Ends Chromium with its helpers (its process group) and the reader of the page.
    void EndProgram() override;

    // The game's window in the page ("Klikolov!", the app window's title; its content the page's main
    // element, which has no frame of its own), then the page's windows over it ("O hre", "Autor", the
    // boxes) with their title bars, bottom first. None until the page shows the game.
    std::vector<View> Views() override;
    // For a window of the page: a press on its title bar, a drag by it, a press on its close box,
    // as a player does. The game's window stands where the page puts it: the player activates it
    // with a press on its menu bar's free end, and closes it with the app window's close box.
    void Activate(const std::string& title) override;
    void Centre(const std::string& title) override;
    void Move(const std::string& title, Point frame) override;
    void Close(const std::string& title) override;

    // The page's menus are drawn in the page, not in windows of their own: the player reads them
    // under their titles.
    std::optional<Rect> MenuArea() override { return std::nullopt; }
    // The app window is the browser's: its class is Chromium's, and the page has no desktop entry.
    bool HasDesktopEntries() const override { return false; }

private:
    struct PageWindow {
        View view;
        Rect titleBar;               // the title's place on its title bar, on the screen
        std::optional<Rect> closeBox;
    };
    // The page's windows on the screen, with the app window they are in; nothing while it shows no game.
    struct PageState {
        Rect area;                     // the page's area on the screen
        std::optional<View> appWindow;
        std::vector<PageWindow> windows;
    };
    PageState ReadPage();
    std::optional<PageWindow> FindPageWindow(const std::string& title);
    // One request to the reader of the page, and its answer: a JSON line each.
    std::string Ask(const std::string& request);
    void EndReader();

    int launches_ = 0;
    std::filesystem::path profile_;
    pid_t reader_ = 0;
    Fd toReader_;
    Fd fromReader_;
    std::string unread_;  // what the reader wrote past the last answer
};

}  // namespace klikolov::testkit
