// The browser game's page in a Chromium app window as a desktop of the tests.
#include "BrowserDesktop.h"

#include "WaitUntil.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace klikolov::testkit {

namespace {

using namespace std::chrono_literals;

// The reader answers within this time, or the browser no longer does.
constexpr auto kAnswerTimeout = 10000ms;

std::string FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// A rectangle [left, top, width, height] of CSS pixels of the page, in screen pixels.
Rect OnScreen(const QJsonValue& box, Point viewport, double ratio) {
    const QJsonArray a = box.toArray();
    const auto at = [&](int i) { return a.at(i).toDouble() * ratio; };
    const int left = static_cast<int>(std::lround(at(0)));
    const int top = static_cast<int>(std::lround(at(1)));
    return {viewport.x + left, viewport.y + top, static_cast<int>(std::lround(at(0) + at(2))) - left,
            static_cast<int>(std::lround(at(1) + at(3))) - top};
}

}  // namespace

BrowserDesktop::BrowserDesktop(Size screen) : XDesktop("", screen) {}

BrowserDesktop::~BrowserDesktop() { EndProgram(); }

void BrowserDesktop::Launch(const std::filesystem::path& page,
                            const std::vector<std::pair<std::string, std::string>>& environment) {
    EndProgram();
    profile_ = Session().RuntimeDir() / ("chromium-" + std::to_string(++launches_));
    // A profile that offers no translation of the page (its bubble would lie over the game).
    std::filesystem::create_directories(profile_ / "Default");
    std::ofstream(profile_ / "Default" / "Preferences") << R"({"translate":{"enabled":false}})";
    std::vector<std::string> arguments{"--user-data-dir=" + profile_.string(), "--no-first-run",
                                       "--no-default-browser-check", "--disable-gpu", "--password-store=basic",
                                       "--disable-features=Translate", "--test-type", "--remote-debugging-port=0",
                                       "--window-position=0,0", "--window-size=" + std::to_string(OutputSize().width) + "," +
                                           std::to_string(OutputSize().height),
                                       "--start-fullscreen", "--app=file://" + std::filesystem::absolute(page).string()};
    // Chromium's sandbox does not run as root.
    if (::getuid() == 0) arguments.insert(arguments.begin(), "--no-sandbox");
    std::vector<std::pair<std::string, std::string>> changes{{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    changes.insert(changes.end(), environment.begin(), environment.end());
    // A process group of its own: its helper processes end with it.
    program_ = Session().Start(FromEnvironment("KLIKOLOV_CHROMIUM", "/usr/bin/chromium"), arguments, changes,
                               "chromium-" + std::to_string(launches_) + ".log", true);

    // The reader of the page, on two pipes; its errors go to a log of its own.
    int requests[2];
    int answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "BrowserDesktop: pipe");
    Fd requestRead(requests[0]);
    toReader_ = Fd(requests[1]);
    fromReader_ = Fd(answers[0]);
    Fd answerWrite(answers[1]);
    const Fd log = OpenLog(Session().RuntimeDir() / ("page-windows-" + std::to_string(launches_) + ".log"));
    unread_.clear();
    reader_ = Spawn({FromEnvironment("KLIKOLOV_NODE", KLIKOLOV_NODE), KLIKOLOV_PAGE_WINDOWS,
                     FromEnvironment("KLIKOLOV_WEB_MODULES", KLIKOLOV_WEB_MODULES), (profile_ / "DevToolsActivePort").string()},
                    EnvironmentWith({}), SpawnOptions{.input = requestRead.Get(), .output = answerWrite.Get(), .errors = log.Get()});
}

void BrowserDesktop::EndReader() {
    toReader_.Reset();
    fromReader_.Reset();
    if (reader_ > 0) Terminate(reader_, 2000ms);
    reader_ = 0;
}

void BrowserDesktop::EndProgram() {
    EndReader();
    XDesktop::EndProgram();
}

std::string BrowserDesktop::Ask(const std::string& request) {
    if (toReader_.Get() < 0) return {};
    const std::string line = request + "\n";
    if (::write(toReader_.Get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
    const auto deadline = Clock::now() + kAnswerTimeout;
    for (;;) {
        if (const auto end = unread_.find('\n'); end != std::string::npos) {
            std::string answer = unread_.substr(0, end);
            unread_.erase(0, end + 1);
            return answer;
        }
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        pollfd p{fromReader_.Get(), POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
            // No answer in time: the reader is of no more use.
            EndReader();
            return {};
        }
        char buffer[65536];
        const ssize_t got = ::read(fromReader_.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            EndReader();
            return {};
        }
        unread_.append(buffer, static_cast<std::size_t>(got));
    }
}

BrowserDesktop::PageState BrowserDesktop::ReadPage() {
    PageState state;
    // The app window as the X server has it: Chromium's own window, titled as the page is.
    const std::vector<View> windows = XDesktop::Views();
    if (windows.empty()) return state;
    const std::string answer = Ask(R"({"op":"views"})");
    const QJsonObject page = QJsonDocument::fromJson(QByteArray::fromStdString(answer)).object().value("page").toObject();
    if (page.isEmpty() || !page.value("game").toBool()) return state;
    const std::string title = page.value("title").toString().toStdString();
    const auto app = std::find_if(windows.begin(), windows.end(), [&](const View& w) { return w.title == title; });
    if (app == windows.end()) return state;

    // Until the page fills the screen, the app window may still change and move it.
    const double ratio = page.value("ratio").toDouble(1.0);
    const QJsonArray viewport = page.value("viewport").toArray();
    if (viewport != page.value("screen").toArray()) {
        // The reader has put the window back into full screen; with no window manager to size it,
        // it is sized to the screen here.
        if (const auto window = WindowId(title)) {
            const Size screen = OutputSize();
            XMoveResizeWindow(Session().Connection(), *window, 0, 0, static_cast<unsigned>(screen.width),
                              static_cast<unsigned>(screen.height));
            XSync(Session().Connection(), False);
        }
        return state;
    }
    const int height = static_cast<int>(std::lround(viewport.at(1).toDouble() * ratio));
    // Full screen, the window has no frame: the page is all of it.
    const Point origin{app->content.x, app->content.y};
    // The game's own window is the page's main element, drawn by the page without a frame.
    View main = *app;
    main.content = OnScreen(page.value("gameBox"), origin, ratio);
    main.frame = main.content;
    const bool pageFocused = app->focused && page.value("focused").toBool();

    const QJsonArray inPage = page.value("windows").toArray();
    std::vector<std::pair<double, PageWindow>> layered;
    bool anyFocused = false;
    for (const auto& value : inPage) {
        const QJsonObject w = value.toObject();
        PageWindow window;
        window.view.appId = main.appId;
        window.view.title = w.value("title").toString().toStdString();
        window.view.content = OnScreen(w.value("content"), origin, ratio);
        window.view.frame = OnScreen(w.value("frame"), origin, ratio);
        window.view.focused = pageFocused && w.value("focused").toBool();
        window.view.pid = main.pid;
        window.view.x11 = main.x11;
        if (w.value("modal").toBool()) window.view.transientFor = main.title;
        window.titleBar = OnScreen(w.value("titleBar"), origin, ratio);
        if (w.value("closeBox").isArray()) window.closeBox = OnScreen(w.value("closeBox"), origin, ratio);
        anyFocused = anyFocused || window.view.focused;
        layered.emplace_back(w.value("layer").toDouble(), window);
    }
    // The page's windows stack over the app window's own content, in the order of their layers.
    std::stable_sort(layered.begin(), layered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    main.focused = pageFocused && !anyFocused;
    state.area = {origin.x, origin.y, static_cast<int>(std::lround(viewport.at(0).toDouble() * ratio)), height};
    main.stacking = 0;
    state.appWindow = main;
    int level = 0;
    for (auto& [layer, window] : layered) {
        window.view.stacking = ++level;
        state.windows.push_back(window);
    }
    return state;
}

std::vector<View> BrowserDesktop::Views() {
    const PageState state = ReadPage();
    std::vector<View> views;
    if (!state.appWindow) return views;
    views.push_back(*state.appWindow);
    for (const PageWindow& window : state.windows) views.push_back(window.view);
    return views;
}

std::optional<BrowserDesktop::PageWindow> BrowserDesktop::FindPageWindow(const std::string& title) {
    for (const PageWindow& window : ReadPage().windows)
        if (window.view.title == title) return window;
    return std::nullopt;
}

void BrowserDesktop::Activate(const std::string& title) {
    const PageState state = ReadPage();
    for (const PageWindow& window : state.windows)
        if (window.view.title == title) {
            // A press on its title, left of the close box.
            Click({window.titleBar.x + std::min(10, window.titleBar.width / 2), window.titleBar.Centre().y});
            return;
        }
    if (!state.appWindow || state.appWindow->title != title) return;
    XDesktop::Activate(title);
    if (!state.appWindow->focused) {
        const Rect game = state.appWindow->content;
        Click({game.x + game.width - 5, game.y + 5});
    }
}

void BrowserDesktop::Centre(const std::string& title) {
    const PageState state = ReadPage();
    for (const PageWindow& window : state.windows)
        if (window.view.title == title) {
            // The middle of the page: a window of the page never leaves it.
            Move(title, {state.area.x + std::max(0, (state.area.width - window.view.frame.width) / 2),
                         state.area.y + std::max(0, (state.area.height - window.view.frame.height) / 2)});
            return;
        }
}

void BrowserDesktop::Move(const std::string& title, Point frame) {
    const PageState state = ReadPage();
    const auto window = std::find_if(state.windows.begin(), state.windows.end(),
                                     [&](const PageWindow& w) { return w.view.title == title; });
    if (window == state.windows.end()) return;
    // A window of the page stays inside it, as a desktop keeps a window on its screen (a drag past the
    // page's edge would make the page scroll).
    const Rect area = state.area;
    frame = {std::clamp(frame.x, area.x, std::max(area.x, area.x + area.width - window->view.frame.width)),
             std::clamp(frame.y, area.y, std::max(area.y, area.y + area.height - window->view.frame.height))};
    // Dragged by its title bar, in a few steps, as a hand drags.
    const Point grip{window->titleBar.x + std::min(10, window->titleBar.width / 2), window->titleBar.Centre().y};
    const Point to{grip.x + frame.x - window->view.frame.x, grip.y + frame.y - window->view.frame.y};
    XSession& x = Session();
    x.MoveTo(grip);
    x.ButtonDown(1);
    constexpr int kSteps = 5;
    for (int step = 1; step <= kSteps; ++step)
        x.MoveTo({grip.x + (to.x - grip.x) * step / kSteps, grip.y + (to.y - grip.y) * step / kSteps});
    x.ButtonUp(1);
    // Done once the page has it where it was dragged (or where the page keeps it).
    WaitUntil(
        [&] {
            const auto now = FindPageWindow(title);
            return !now || now->view.frame.x != window->view.frame.x || now->view.frame.y != window->view.frame.y ||
                   (frame.x == window->view.frame.x && frame.y == window->view.frame.y);
        },
        1000ms, 10ms);
}

void BrowserDesktop::Close(const std::string& title) {
    const auto window = FindPageWindow(title);
    if (!window) {
        XDesktop::Close(title);
        return;
    }
    if (window->closeBox) Click(window->closeBox->Centre());
}

}  // namespace klikolov::testkit
