// A private headless KWin with one program on it.
#include "KWinSession.h"

#include "WaylandClient.h"
#include "fake-input-client.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace klikolov::testkit {

namespace {

constexpr Milliseconds kStartTimeout{15000};
constexpr Milliseconds kTermTimeout{3000};
constexpr Milliseconds kProgramTermTimeout{2000};
constexpr int kCallTimeoutMs = 10000;
constexpr Milliseconds kPictureTimeout{10000};
constexpr Milliseconds kFlipTimeout{500};

constexpr const char* kBackdropTitle = "klikolov-backdrop";

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("KWinSession: " + what); }

// What KWin reads at start: no animations (each picture is final at once), no dimming of a window
// behind a dialog, no translucent or blurred windows, and Breeze's title bar without its shadow.
// KWin 6 dropped the "kwin4_effect_" from its scripted effects' names: both are turned off.
void WriteConfiguration(const std::filesystem::path& config, Size output) {
    std::filesystem::create_directories(config);
    std::ofstream(config / "kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";
    std::ofstream kwin(config / "kwinrc");
    kwin << "[Compositing]\nAnimationSpeed=0\n"
         << "[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n"
         << "[Plugins]\n";
    for (const char* effect : {"dialogparent", "dimscreen", "fade", "fadingpopups", "frozenapp", "login", "logout",
                               "maximize", "morphingpopups", "scale", "squash", "translucency", "windowaperture"})
        kwin << "kwin4_effect_" << effect << "Enabled=false\n" << effect << "Enabled=false\n";
    for (const char* effect : {"slidingpopups", "blur", "contrast", "screenedge"}) kwin << effect << "Enabled=false\n";
    // The backdrop, where one is shown: below every window, over the whole output, never active.
    std::ofstream(config / "kwinrulesrc")
        << "[General]\ncount=1\nrules=1\n[1]\nDescription=backdrop\ntitle=" << kBackdropTitle
        << "\ntitlematch=1\nacceptfocus=false\nacceptfocusrule=2\nbelow=true\nbelowrule=2\nnoborder=true\n"
           "noborderrule=2\nposition=0,0\npositionrule=2\nsize="
        << output.width << ',' << output.height << "\nsizerule=2\nskiptaskbar=true\nskiptaskbarrule=2\n";
    std::ofstream(config / "breezerc") << "[Common]\nShadowSize=ShadowNone\nShadowStrength=0\nOutlineIntensity=OutlineOff\n";
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The windows KWin manages, in a script: KWin 5 lists them with clientList(), KWin 6 with
// windowList(), which has KWin's own windows among them too.
constexpr const char* kWindowList =
    "const windows = typeof workspace.clientList === 'function' ? workspace.clientList()\n"
    "    : workspace.windowList().filter(w => w.managed && !w.deleted && (w.normalWindow || w.dialog));\n";

// KWin 6 gives geometry in fractions of a pixel (a dialog centred over its window may stand at
// 525.5) and draws it at the nearest pixel.
int PixelOf(const QJsonValue& v) { return static_cast<int>(std::lround(v.toDouble())); }
Rect RectOf(const QJsonArray& a) { return Rect{PixelOf(a.at(0)), PixelOf(a.at(1)), PixelOf(a.at(2)), PixelOf(a.at(3))}; }

// KWin's screenshot service writes QImage's 32-bit ARGB, one native word a pixel.
constexpr std::uint32_t kFormatArgb32 = 5;
constexpr std::uint32_t kFormatArgb32Premultiplied = 6;

}  // namespace

// A private connection to the session's bus: plain blocking method calls to KWin.
class KWinSession::Bus {
public:
    explicit Bus(const std::string& address) {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_connection_open_private(address.c_str(), &error);
        if (connection_ && !dbus_bus_register(connection_, &error)) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
            connection_ = nullptr;
        }
        if (!connection_) {
            const std::string why = error.message ? error.message : "unknown";
            dbus_error_free(&error);
            Fail("cannot connect to the session bus: " + why);
        }
        dbus_connection_set_exit_on_disconnect(connection_, false);
    }
    ~Bus() {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // A message to KWin, whose arguments the caller appends.
    using Message = std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)>;

    static Message Call(const char* path, const char* interface, const char* method) {
        return Message(dbus_message_new_method_call("org.kde.KWin", path, interface, method), &dbus_message_unref);
    }

    // Sends the call and waits for its answer; the answer, or nothing if it failed (why in `why`).
    Message Send(const Message& call, std::string* why = nullptr) {
        DBusError error;
        dbus_error_init(&error);
        Message reply(dbus_connection_send_with_reply_and_block(connection_, call.get(), kCallTimeoutMs, &error),
                      &dbus_message_unref);
        if (!reply.get() && why) *why = error.message ? error.message : "no answer";
        dbus_error_free(&error);
        return reply;
    }

    // Sends the call without waiting; its answer is waited for with Finish.
    DBusPendingCall* Start(DBusMessage* call) {
        DBusPendingCall* pending = nullptr;
        if (!dbus_connection_send_with_reply(connection_, call, &pending, kCallTimeoutMs) || !pending)
            Fail("cannot send to KWin");
        dbus_connection_flush(connection_);
        return pending;
    }
    static Message Finish(DBusPendingCall* pending) {
        dbus_pending_call_block(pending);
        Message reply(dbus_pending_call_steal_reply(pending), &dbus_message_unref);
        dbus_pending_call_unref(pending);
        return reply;
    }

private:
    DBusConnection* connection_ = nullptr;
};

// A Wayland client of the tests' own that KWin lets send input through its fake-input protocol:
// what it sends goes through KWin's own input handling, as a person's would.
class KWinSession::Input {
public:
    explicit Input(const std::filesystem::path& socket)
        : client_(socket, [this](wl_registry* registry, std::uint32_t name, const char* interface,
                                 std::uint32_t version) {
              // Absolute motion came with version 3, keys with version 4.
              if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
                  fakeInput_ = static_cast<org_kde_kwin_fake_input*>(
                      wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
          }) {
        if (!fakeInput_) Fail("KWin offers no fake input");
        org_kde_kwin_fake_input_authenticate(fakeInput_, "Klikolov tests", "plays the game in a test");
        Sync();
    }
    ~Input() {
        if (fakeInput_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(fakeInput_));
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    void Move(Point p) {
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput_, wl_fixed_from_int(p.x), wl_fixed_from_int(p.y));
        Sync();
    }
    void Button(int button, bool down) {
        org_kde_kwin_fake_input_button(fakeInput_, static_cast<std::uint32_t>(button),
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        Sync();
    }
    // A Linux input key code; KWin keeps the modifiers' state itself.
    void Key(int key, bool down) {
        org_kde_kwin_fake_input_keyboard_key(fakeInput_, static_cast<std::uint32_t>(key),
                                             down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        Sync();
    }

private:
    void Sync() {
        if (!client_.Sync()) Fail("lost the connection to KWin");
    }

    org_kde_kwin_fake_input* fakeInput_ = nullptr;  // bound while client_ connects: declared before it
    WaylandClient client_;
};

KWinSession::KWinSession(Size output, Rgb background) : output_(output), background_(background) {
    std::string folder = (std::filesystem::temp_directory_path() / "klikolov-kwin-XXXXXX").string();
    if (!::mkdtemp(folder.data())) throw std::system_error(errno, std::generic_category(), "KWinSession: mkdtemp");
    sessionDir_ = folder;  // mkdtemp makes it 0700, as Wayland wants its runtime folder
    try {
        runtimeDir_ = sessionDir_ / "runtime";
        std::filesystem::create_directory(runtimeDir_);
        ::chmod(runtimeDir_.c_str(), 0700);
        WriteConfiguration(sessionDir_ / "config", output_);
        socketName_ = "wayland-klikolov";

        // The session's own bus, ended by its process id: dbus-run-session would leave what it
        // started behind when ended. Whatever the bus starts for KWin is in its process group.
        const std::filesystem::path busSocket = runtimeDir_ / "bus";
        busAddress_ = "unix:path=" + busSocket.string();
        {
            const Fd log = OpenLog(sessionDir_ / "dbus.log");
            busPid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + busAddress_},
                            Environment(), SpawnOptions{.output = log.Get(), .ownProcessGroup = true});
        }
        if (!WaitUntil([&] { return std::filesystem::exists(busSocket) || Reap(busPid_, Milliseconds(0)); },
                       kStartTimeout, Milliseconds(5)) ||
            !std::filesystem::exists(busSocket))
            Fail("the session bus did not start:\n" + ReadFile(sessionDir_ / "dbus.log"));

        const std::vector<std::string> common{"--width", std::to_string(output_.width), "--height",
                                              std::to_string(output_.height), "--no-lockscreen",
                                              "--no-global-shortcuts", "--no-kactivities", "--socket", socketName_};
        // Once a KWin here has shown that it takes no screenshots on a virtual output, the rest go
        // straight to an X server.
        static bool virtualTakesScreenshots = true;
        std::vector<std::string> virtualOutput{"--virtual"};
        virtualOutput.insert(virtualOutput.end(), common.begin(), common.end());
        if (virtualTakesScreenshots && StartKWin(virtualOutput, "O2")) {
            WaitForScreenshots();
        } else {
            virtualTakesScreenshots = false;
            if (kwin_) kwin_->Stop(kTermTimeout);
            kwin_.reset();
            bus_.reset();
            screen_ = std::make_unique<XSession>(output_);
            std::vector<std::string> nested{"--x11-display", screen_->DisplayName()};
            nested.insert(nested.end(), common.begin(), common.end());
            StartKWin(nested, "Q");
            // KWin's output is its one X window of the output's size.
            if (!WaitUntil(
                    [&] {
                        for (const WindowInfo& w : screen_->TopLevelWindows())
                            if (w.mapped && !w.overrideRedirect && w.geometry.width == output_.width &&
                                w.geometry.height == output_.height)
                                outputWindow_ = w.id;
                        return outputWindow_ != 0 || !kwin_->Running();
                    },
                    kStartTimeout, Milliseconds(20)) ||
                !kwin_->Running())
                Fail("KWin did not show its output on " + screen_->DisplayName() + ":\n" + CompositorOutput());
        }
        WaitForScripting();
        // KWin draws no background of its own: where its pixels have no opacity to read, a window
        // of one colour below the program's shows what would show through them.
        if (screen_) ShowBackdrop();
        input_ = std::make_unique<Input>(runtimeDir_ / socketName_);
    } catch (...) {
        End();
        throw;
    }
}

bool KWinSession::StartKWin(const std::vector<std::string>& arguments, const std::string& compose) {
    // The installed kwin_wayland carries a file capability that a container's bounding set may
    // lack, and then cannot be executed at all; a copy carries none. KWin knows itself by its
    // program's name: the copy keeps it.
    const std::filesystem::path kwin = sessionDir_ / "kwin_wayland";
    if (!std::filesystem::exists(kwin)) std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin);
    std::filesystem::remove(sessionDir_ / "kwin.log");
    kwin_ = std::make_unique<Process>(kwin, arguments,
                                      SessionEnvironment({{"KWIN_COMPOSE", compose},
                                                          {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1"},
                                                          {"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"},
                                                          {"QT_QPA_PLATFORM", ""}}),
                                      sessionDir_ / "kwin.log");
    if (!bus_) bus_ = std::make_unique<Bus>(busAddress_);
    // KWin's compositor is up once its effects answer; they say whether the screenshot effect can
    // run under the compositing KWin chose (it needs OpenGL).
    dbus_bool_t supported = FALSE;
    WaitForAnswer("KWin", [&](std::string* why) {
        auto call = Bus::Call("/Effects", "org.kde.kwin.Effects", "isEffectSupported");
        const char* effect = "screenshot";
        dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &effect, DBUS_TYPE_INVALID);
        const auto reply = bus_->Send(call, why);
        return reply.get() && dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
               dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_BOOLEAN, &supported, DBUS_TYPE_INVALID);
    });
    return supported != FALSE;
}

void KWinSession::WaitForAnswer(const std::string& service, const std::function<bool(std::string* why)>& answered) {
    std::string why;
    const bool up = WaitUntil([&] { return !kwin_->Running() || answered(&why); }, kStartTimeout, Milliseconds(20));
    if (!up || !kwin_->Running()) Fail(service + " did not start (" + why + "):\n" + CompositorOutput());
}

void KWinSession::WaitForScreenshots() {
    WaitForAnswer("KWin's screenshot service", [&](std::string* why) {
        auto call = Bus::Call("/org/kde/KWin/ScreenShot2", "org.freedesktop.DBus.Properties", "Get");
        const char* interface = "org.kde.KWin.ScreenShot2";
        const char* property = "Version";
        dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                 DBUS_TYPE_INVALID);
        return bus_->Send(call, why).get() != nullptr;
    });
}

void KWinSession::ShowBackdrop() {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(background_ & 0xFFFFFFu));
    backdrop_ = std::make_unique<Process>(
        KLIKOLOV_BACKDROP, std::vector<std::string>{colour},
        SessionEnvironment({{"QT_QPA_PLATFORM", "wayland"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}),
        sessionDir_ / "backdrop.log");
    const Rect whole{0, 0, output_.width, output_.height};
    if (!WaitUntil(
            [&] {
                if (!backdrop_->Running()) return true;
                const std::string printed = RunScript(std::string(kWindowList) +
                                                      "for (const c of windows) if (c.caption == '" + kBackdropTitle +
                                                      "') { const f = c.bufferGeometry; print([f.x, f.y, f.width, "
                                                      "f.height].join(' ')); }");
                return printed.find("0 0 " + std::to_string(output_.width) + ' ' + std::to_string(output_.height)) !=
                           std::string::npos &&
                       OutputPixels(whole).All(background_);
            },
            kStartTimeout, Milliseconds(50)) ||
        !backdrop_->Running())
        Fail("the backdrop did not cover the output:\n" + backdrop_->Output() + CompositorOutput());
}

Image KWinSession::OutputPixels(Rect r) {
    std::vector<std::uint32_t> pixels = screen_->Capture(outputWindow_, r).Pixels();
    for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
    return Image(r.width, r.height, std::move(pixels));
}

// KWin shows a change in its X window a frame after it has made it: a change of the backdrop's
// corner, asked for now and seen there, comes after everything KWin did before. A window of the
// program over the corner hides it: then the wait ends without it.
void KWinSession::ShownAll() {
    if (!backdrop_ || !backdrop_->Running()) return;
    ::kill(backdrop_->Pid(), SIGUSR1);
    ++flips_;
    const Rgb expected = flips_ % 2 != 0 ? (background_ ^ 1u) : background_;
    const Rect corner{output_.width - 1, output_.height - 1, 1, 1};
    WaitUntil([&] { return OutputPixels(corner).Pixel(0, 0) == expected; }, kFlipTimeout, Milliseconds(1));
}

void KWinSession::WaitForScripting() {
    WaitForAnswer("KWin's scripting", [&](std::string* why) {
        auto call = Bus::Call("/Scripting", "org.freedesktop.DBus.Introspectable", "Introspect");
        return bus_->Send(call, why).get() != nullptr;
    });
}

KWinSession::~KWinSession() { End(); }

void KWinSession::End() {
    input_.reset();
    EndProgram();
    if (backdrop_) backdrop_->Stop(kProgramTermTimeout);
    backdrop_.reset();
    bus_.reset();
    if (kwin_) kwin_->Stop(kTermTimeout);
    kwin_.reset();
    screen_.reset();
    if (busPid_ > 0) Terminate(busPid_, kTermTimeout, true);
    busPid_ = 0;
    std::error_code ignored;
    std::filesystem::remove_all(sessionDir_, ignored);
}

std::vector<std::pair<std::string, std::string>> KWinSession::SessionEnvironment(
    std::vector<std::pair<std::string, std::string>> more) const {
    // Nothing of a desktop the tests may run in: no display to nest in, no bus but the session's.
    std::vector<std::pair<std::string, std::string>> changes{
        {"XDG_RUNTIME_DIR", runtimeDir_.string()},
        {"XDG_CONFIG_HOME", (sessionDir_ / "config").string()},
        {"XDG_DATA_HOME", (sessionDir_ / "data").string()},
        {"XDG_CACHE_HOME", (sessionDir_ / "cache").string()},
        {"HOME", sessionDir_.string()},
        {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
        {"WAYLAND_DISPLAY", socketName_},
        {"DISPLAY", ""},
        {"XDG_SESSION_TYPE", "wayland"}};
    for (auto& change : more) {
        const auto same =
            std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.first == change.first; });
        if (same != changes.end())
            same->second = std::move(change.second);
        else
            changes.push_back(std::move(change));
    }
    return changes;
}

std::vector<std::string> KWinSession::Environment() const { return EnvironmentWith(SessionEnvironment({})); }

std::string KWinSession::CompositorOutput() const { return ReadFile(sessionDir_ / "kwin.log"); }

void KWinSession::Launch(const std::filesystem::path& program,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    EndProgram();
    // The game needs no bus: it gets none, as under the other desktops of the tests.
    std::vector<std::pair<std::string, std::string>> more{{"QT_QPA_PLATFORM", "wayland"},
                                                          {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    more.insert(more.end(), environment.begin(), environment.end());
    const auto changes = SessionEnvironment(std::move(more));
    program_ = std::make_unique<Process>(program, std::vector<std::string>{}, changes, sessionDir_ / "program.log");
}

// Loads the script into KWin, runs it and takes back what it printed: each line KWin logs as
// "js: " between the script's own start and end marks.
std::string KWinSession::RunScript(const std::string& body) {
    const int serial = ++scripts_;
    const std::string begin = "klikolov-script-" + std::to_string(serial) + "-begin";
    const std::string end = "klikolov-script-" + std::to_string(serial) + "-end";
    const std::filesystem::path file = sessionDir_ / ("script-" + std::to_string(serial) + ".js");
    std::ofstream(file) << "print(\"" << begin << "\");\n" << body << "\nprint(\"" << end << "\");\n";
    const std::string plugin = "klikolov-" + std::to_string(serial);

    auto load = Bus::Call("/Scripting", "org.kde.kwin.Scripting", "loadScript");
    const std::string path = file.string();
    const char* pathText = path.c_str();
    const char* pluginText = plugin.c_str();
    dbus_message_append_args(load.get(), DBUS_TYPE_STRING, &pathText, DBUS_TYPE_STRING, &pluginText,
                             DBUS_TYPE_INVALID);
    std::string why;
    const auto loaded = bus_->Send(load, &why);
    dbus_int32_t id = -1;
    if (!loaded.get() || !dbus_message_get_args(loaded.get(), nullptr, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID) ||
        id < 0)
        Fail("KWin did not load a script: " + why);
    const std::string object = "/Scripting/Script" + std::to_string(id);
    // KWin 5.27 puts a loaded script at "/<id>"; later versions at "/Scripting/Script<id>".
    auto run = Bus::Call(("/" + std::to_string(id)).c_str(), "org.kde.kwin.Script", "run");
    if (!bus_->Send(run, &why).get()) {
        auto again = Bus::Call(object.c_str(), "org.kde.kwin.Script", "run");
        if (!bus_->Send(again, &why).get()) Fail("KWin did not run a script: " + why);
    }

    std::string printed;
    const bool done = WaitUntil(
        [&] {
            const std::string log = CompositorOutput();
            const auto from = log.find(begin);
            const auto to = log.find(end);
            if (from == std::string::npos || to == std::string::npos) return false;
            std::istringstream lines(log.substr(from, to - from));
            printed.clear();
            for (std::string line; std::getline(lines, line);)
                if (const auto at = line.find("js: "); at != std::string::npos && line.find(begin) == std::string::npos)
                    printed += line.substr(at + 4) + '\n';
            return true;
        },
        Milliseconds(kCallTimeoutMs), Milliseconds(5));
    auto unload = Bus::Call("/Scripting", "org.kde.kwin.Scripting", "unloadScript");
    dbus_message_append_args(unload.get(), DBUS_TYPE_STRING, &pluginText, DBUS_TYPE_INVALID);
    bus_->Send(unload);
    if (!done) Fail("a script of KWin's printed nothing");
    return printed;
}

std::vector<KWinWindow> KWinSession::Windows() {
    // KWin 5.27's scripting has no client geometry of its own: the buffer is the client's surface.
    const std::string printed = RunScript(std::string(kWindowList) + R"(
for (const c of windows) {
    const f = c.frameGeometry, b = c.bufferGeometry;
    print(JSON.stringify({id: String(c.internalId), title: c.caption, appId: c.desktopFileName, pid: c.pid,
        frame: [f.x, f.y, f.width, f.height], content: [b.x, b.y, b.width, b.height], active: c.active,
        stacking: c.stackingOrder, transientFor: c.transientFor ? c.transientFor.caption : ""}));
})");
    std::vector<KWinWindow> windows;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (o.isEmpty()) continue;
        KWinWindow w;
        w.id = o.value(QStringLiteral("id")).toString().toStdString();
        w.title = o.value(QStringLiteral("title")).toString().toStdString();
        w.appId = o.value(QStringLiteral("appId")).toString().toStdString();
        w.pid = o.value(QStringLiteral("pid")).toInt();
        w.frame = RectOf(o.value(QStringLiteral("frame")).toArray());
        w.content = RectOf(o.value(QStringLiteral("content")).toArray());
        w.focused = o.value(QStringLiteral("active")).toBool();
        w.stacking = o.value(QStringLiteral("stacking")).toInt();
        w.transientFor = o.value(QStringLiteral("transientFor")).toString().toStdString();
        if (backdrop_ && w.pid == backdrop_->Pid()) continue;
        windows.push_back(std::move(w));
    }
    return windows;
}

std::optional<KWinWindow> KWinSession::FindWindow(const std::string& title) {
    for (KWinWindow& window : Windows())
        if (window.title == title) return std::move(window);
    return std::nullopt;
}

std::optional<Rgb> KWinSession::Background() const {
    if (TakesScreenshots()) return std::nullopt;
    return background_;
}

std::optional<bool> KWinSession::Opaque(const View& window) {
    if (!TakesScreenshots()) return std::nullopt;
    const auto found = FindWindow(window.title);
    if (!found) return false;
    const auto pixels = CaptureWindow(*found);
    return pixels && pixels->opaque;
}

std::vector<View> KWinSession::Views() {
    std::vector<View> views;
    for (const KWinWindow& window : Windows()) views.push_back(window);
    return views;
}

void KWinSession::ForWindow(const std::string& title, const std::string& statement) {
    const QString quoted = QString::fromUtf8(
        QJsonDocument(QJsonArray{QString::fromStdString(title)}).toJson(QJsonDocument::Compact));
    RunScript(std::string(kWindowList) + "for (const c of windows) if (c.caption == " + quoted.toStdString() + "[0]) { " +
              statement + " }");
}

void KWinSession::Activate(const std::string& title) {
    ForWindow(title, "if ('activeWindow' in workspace) workspace.activeWindow = c; else workspace.activeClient = c;");
}

void KWinSession::Centre(const std::string& title) {
    ForWindow(title, "const f = c.frameGeometry; c.frameGeometry = {x: Math.round((" + std::to_string(output_.width) +
                         " - f.width) / 2), y: Math.max(0, Math.round((" + std::to_string(output_.height) +
                         " - f.height) / 2)), width: f.width, height: f.height};");
}

void KWinSession::Move(const std::string& title, Point frame) {
    ForWindow(title, "const f = c.frameGeometry; c.frameGeometry = {x: " + std::to_string(frame.x) +
                         ", y: " + std::to_string(frame.y) + ", width: f.width, height: f.height};");
}

void KWinSession::Close(const std::string& title) { ForWindow(title, "c.closeWindow();"); }

void KWinSession::Maximise(const std::string& title) { ForWindow(title, "c.setMaximize(true, true);"); }

void KWinSession::SetFrame(const std::string& title, Rect frame) {
    ForWindow(title, "c.frameGeometry = {x: " + std::to_string(frame.x) + ", y: " + std::to_string(frame.y) +
                         ", width: " + std::to_string(frame.width) + ", height: " + std::to_string(frame.height) +
                         "};");
}

void KWinSession::KeyChord(const std::vector<int>& keys) {
    for (int key : keys) input_->Key(key, true);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) input_->Key(*key, false);
}

void KWinSession::MoveTo(Point p) { input_->Move(p); }

void KWinSession::Click(Point p, int button) {
    // KWin gives a press to the surface it last saw the pointer move over: a pointer already resting
    // there while windows changed under it may still be over what was there before.
    MoveTo({p.x > 2 ? p.x - 2 : p.x + 2, p.y});
    MoveTo(p);
    input_->Button(button, true);
    input_->Button(button, false);
}

void KWinSession::DoubleClick(Point p) {
    MoveTo({p.x > 2 ? p.x - 2 : p.x + 2, p.y});
    MoveTo(p);
    for (int press = 0; press < 2; ++press) {
        input_->Button(BTN_LEFT, true);
        input_->Button(BTN_LEFT, false);
    }
}

namespace {

// Reads what KWin writes into the pipe until it closes its end.
std::string ReadPipe(int fd) {
    std::string data;
    const auto deadline = Clock::now() + kPictureTimeout;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) == 0) Fail("KWin's picture did not come");
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    return data;
}

// The picture's size and layout from the screenshot service's answer (a{sv}).
struct PictureLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    std::uint32_t format = 0;
};

PictureLayout ReadLayout(DBusMessage* reply) {
    PictureLayout layout;
    DBusMessageIter args;
    DBusMessageIter dict;
    if (!dbus_message_iter_init(reply, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return layout;
    dbus_message_iter_recurse(&args, &dict);
    while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        DBusMessageIter variant;
        dbus_message_iter_recurse(&dict, &entry);
        const char* key = nullptr;
        // libdbus writes a string's pointer through its void* argument.
        dbus_message_iter_get_basic(&entry, static_cast<void*>(&key));
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_UINT32) {
            std::uint32_t value = 0;
            dbus_message_iter_get_basic(&variant, &value);
            const std::string name = key ? key : "";
            if (name == "width") layout.width = value;
            else if (name == "height") layout.height = value;
            else if (name == "stride") layout.stride = value;
            else if (name == "format") layout.format = value;
        }
        dbus_message_iter_next(&dict);
    }
    return layout;
}

// Options of a capture: a{sv} of booleans.
void AppendOptions(DBusMessageIter* args, const std::vector<std::pair<const char*, bool>>& options) {
    DBusMessageIter dict;
    dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    for (const auto& [name, on] : options) {
        DBusMessageIter entry;
        DBusMessageIter variant;
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        // libdbus reads a string's pointer through its const void* argument.
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, static_cast<const void*>(&name));
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
        const dbus_bool_t value = on ? TRUE : FALSE;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(args, &dict);
}

}  // namespace

// Sends the capture with the write end of a pipe as its last argument, reads the picture from the
// read end while KWin writes it, then takes KWin's answer that says how it is laid out. Every pixel
// as 0xAARRGGBB. The call is the function's to free: the copy of the pipe's write end that it holds
// must go before the pipe can end.
std::vector<std::uint32_t> KWinSession::TakePicture(DBusMessage* message, Size* size) {
    Bus::Message call(message, &dbus_message_unref);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "KWinSession: pipe");
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);
    const int fd = writeEnd.Get();
    dbus_message_append_args(call.get(), DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID);
    DBusPendingCall* pending = bus_->Start(call.get());
    // Sent: the pipe ends when KWin closes the copy it received.
    writeEnd.Reset();
    dbus_message_unref(call.release());
    const std::string data = ReadPipe(readEnd.Get());
    const Bus::Message reply = Bus::Finish(pending);
    if (!reply.get() || dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
        const char* name = reply.get() ? dbus_message_get_error_name(reply.get()) : nullptr;
        Fail(std::string("KWin took no picture: ") + (name ? name : "no answer"));
    }
    const PictureLayout layout = ReadLayout(reply.get());
    if ((layout.format != kFormatArgb32 && layout.format != kFormatArgb32Premultiplied) || layout.width == 0 ||
        layout.height == 0 || layout.stride < layout.width * 4 ||
        data.size() < static_cast<std::size_t>(layout.stride) * layout.height)
        Fail("KWin's picture is not laid out as expected (format " + std::to_string(layout.format) + ", " +
             std::to_string(data.size()) + " bytes)");
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(layout.width) * layout.height);
    for (std::uint32_t y = 0; y < layout.height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * layout.width,
                    data.data() + static_cast<std::size_t>(y) * layout.stride, std::size_t{layout.width} * 4);
    *size = Size{static_cast<int>(layout.width), static_cast<int>(layout.height)};
    return pixels;
}

Image KWinSession::Capture(Rect r) {
    if (screen_) {
        ShownAll();
        // The X server's fourth byte is no opacity: only the colour counts.
        return OutputPixels(r);
    }
    auto call = Bus::Call("/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureArea");
    const dbus_int32_t x = r.x;
    const dbus_int32_t y = r.y;
    const dbus_uint32_t width = static_cast<dbus_uint32_t>(r.width);
    const dbus_uint32_t height = static_cast<dbus_uint32_t>(r.height);
    dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32, &width,
                             DBUS_TYPE_UINT32, &height, DBUS_TYPE_INVALID);
    DBusMessageIter args;
    dbus_message_iter_init_append(call.get(), &args);
    AppendOptions(&args, {{"include-cursor", false}, {"native-resolution", true}});
    Size size;
    std::vector<std::uint32_t> pixels = TakePicture(call.release(), &size);
    if (size.width != r.width || size.height != r.height) Fail("KWin's picture has another size");
    // What the screen shows is opaque: only the colour counts.
    for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
    return Image(size.width, size.height, std::move(pixels));
}

std::optional<KWinSession::WindowPixels> KWinSession::CaptureWindow(const KWinWindow& window) {
    if (screen_) return std::nullopt;
    auto call = Bus::Call("/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWindow");
    const char* id = window.id.c_str();
    dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID);
    DBusMessageIter args;
    dbus_message_iter_init_append(call.get(), &args);
    AppendOptions(&args, {{"include-decoration", false}, {"include-cursor", false}, {"native-resolution", true}});
    Size size;
    std::vector<std::uint32_t> pixels = TakePicture(call.release(), &size);
    WindowPixels result;
    result.opaque = true;
    for (std::uint32_t& p : pixels) {
        result.opaque = result.opaque && (p >> 24) == 0xFF;
        p &= 0xFFFFFFu;
    }
    result.image = Image(size.width, size.height, std::move(pixels));
    return result;
}

}  // namespace klikolov::testkit
