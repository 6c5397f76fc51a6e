// A private headless GNOME Shell with one program on it.
#include "GnomeSession.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace klikolov::testkit {

namespace {

constexpr Milliseconds kBusStartTimeout{5000};
// The shell answers about 1.4 s after it starts; far longer on a busy machine.
constexpr Milliseconds kShellStartTimeout{60000};
constexpr Milliseconds kShellTermTimeout{5000};
constexpr Milliseconds kBusTermTimeout{2000};
constexpr Milliseconds kCallTimeout{10000};

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("GnomeSession: " + what); }

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A string as a GVariant text literal, which is how gdbus reads its arguments.
std::string VariantString(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return quoted + '\'';
}

// A string as a JavaScript (and JSON) literal.
std::string ScriptString(const std::string& text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1)
        .toStdString();
}

// gdbus prints a reply such as (true, '"text"'): whether the call succeeded and the string it
// returned, quoted as GVariant text.
std::pair<bool, std::string> ParseReply(const std::string& reply) {
    const bool succeeded = reply.starts_with("(true, ");
    const std::size_t open = reply.find_first_of("'\"");
    if (open == std::string::npos) return {succeeded, {}};
    const char quote = reply[open];
    std::string text;
    for (std::size_t i = open + 1; i < reply.size() && reply[i] != quote; ++i) {
        if (reply[i] == '\\' && i + 1 < reply.size()) ++i;
        text += reply[i];
    }
    return {succeeded, text};
}

int ClutterButton(int button) {
    switch (button) {
    case BTN_RIGHT:
        return 3;
    case BTN_MIDDLE:
        return 2;
    default:
        return 1;
    }
}

}  // namespace

GnomeSession::GnomeSession(Size output) : output_(output) {
    std::string folder = (std::filesystem::temp_directory_path() / "klikolov-gnome-XXXXXX").string();
    if (!::mkdtemp(folder.data())) throw std::system_error(errno, std::generic_category(), "GnomeSession: mkdtemp");
    sessionDir_ = folder;
    try {
        runtimeDir_ = sessionDir_ / "runtime";
        std::filesystem::create_directory(runtimeDir_);
        ::chmod(runtimeDir_.c_str(), 0700);
        for (const char* name : {"home", "config", "cache", "data"}) std::filesystem::create_directory(sessionDir_ / name);
        // The shell's screen recorder is a service of its own that needs PipeWire, which this session
        // has none of: started, it may hang the shell's start-up until the bus gives up on it (25 s,
        // seen with GNOME 48). The session's bus finds a service that fails at once first.
        const std::filesystem::path services = sessionDir_ / "data" / "dbus-1" / "services";
        std::filesystem::create_directories(services);
        std::ofstream(services / "org.gnome.Shell.Screencast.service")
            << "[D-BUS Service]\nName=org.gnome.Shell.Screencast\nExec=/bin/false\n";

        // Its own session bus, and a second one as the system bus: without a system bus the shell
        // gives up where logind keeps seats. Each leads a process group, so that what it starts for
        // the shell ends with it.
        const std::filesystem::path sessionSocket = runtimeDir_ / "bus";
        const std::filesystem::path systemSocket = runtimeDir_ / "system_bus";
        sessionBus_ = "unix:path=" + sessionSocket.string();
        systemBus_ = "unix:path=" + systemSocket.string();
        const std::vector<std::string> busEnvironment = Environment();
        Fd sessionLog = OpenLog(sessionDir_ / "session-bus.log");
        sessionBusPid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--address=" + sessionBus_}, busEnvironment,
                               SpawnOptions{.output = sessionLog.Get(), .ownProcessGroup = true});
        Fd systemLog = OpenLog(sessionDir_ / "system-bus.log");
        systemBusPid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--address=" + systemBus_}, busEnvironment,
                              SpawnOptions{.output = systemLog.Get(), .ownProcessGroup = true});
        if (!WaitUntil([&] { return std::filesystem::exists(sessionSocket) && std::filesystem::exists(systemSocket); },
                       kBusStartTimeout, Milliseconds(10)))
            Fail("the buses did not start:\n" + ReadAll(sessionDir_ / "session-bus.log") +
                 ReadAll(sessionDir_ / "system-bus.log"));

        // The shell's X server puts its socket in the machine's X socket folder, which the shell wants
        // shared by all (sticky, writable by everyone), as the system makes it at boot: a fresh root
        // has none, and the shell would make one only its owner may write to.
        const std::filesystem::path xSockets = "/tmp/.X11-unix";
        struct stat sockets {};
        if (::stat(xSockets.c_str(), &sockets) != 0) ::mkdir(xSockets.c_str(), 01777);
        if (::stat(xSockets.c_str(), &sockets) == 0 && sockets.st_uid == ::geteuid() && (sockets.st_mode & 07777) != 01777)
            ::chmod(xSockets.c_str(), 01777);

        // The user's own session, in unsafe mode: the shell then answers Eval and takes screenshots for
        // any caller on its bus (43 and 48 alike take the option, though neither lists it in --help),
        // which is all the tests add to it.
        Fd shellLog = OpenLog(sessionDir_ / "gnome-shell.log");
        shellPid_ = Spawn({"gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                           std::to_string(output_.width) + 'x' + std::to_string(output_.height), "--unsafe-mode"},
                          Environment(), SpawnOptions{.output = shellLog.Get(), .ownProcessGroup = true});
        // The shell answers Eval once it has started.
        bool exited = false;
        const bool up = WaitUntil(
            [&] {
                if (Reap(shellPid_, Milliseconds(0))) {
                    exited = true;
                    shellPid_ = 0;
                    return true;
                }
                try {
                    return ParseReply(Call({"--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell", "--method",
                                            "org.gnome.Shell.Eval", VariantString("1")}))
                        .first;
                } catch (const std::exception&) {
                    return false;
                }
            },
            kShellStartTimeout, Milliseconds(50));
        if (!up || exited) Fail("gnome-shell did not start:\n" + ReadAll(sessionDir_ / "gnome-shell.log"));
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtimeDir_, error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("wayland-") && !name.ends_with(".lock")) waylandSocket_ = name;
        }
        if (waylandSocket_.empty()) Fail("gnome-shell opened no Wayland socket");
        // Its X display (XWayland) and the key to it, as the shell gives them to the session.
        const QJsonArray x = QJsonDocument::fromJson(QByteArray::fromStdString(Eval(
                                                         "const {GLib} = imports.gi;"
                                                         "[GLib.getenv('DISPLAY') || '', GLib.getenv('XAUTHORITY') || '']")))
                                 .array();
        xDisplay_ = x.at(0).toString().toStdString();
        xAuthority_ = x.at(1).toString().toStdString();
        if (xDisplay_.empty()) Fail("gnome-shell offers no X display:\n" + ReadAll(sessionDir_ / "gnome-shell.log"));

        // A desktop as a player meets it after logging in, without the overview the shell opens with,
        // and with no notification banner coming over the windows; a virtual pointer and keyboard on
        // the shell's seat, whose input reaches windows as a person's does.
        Eval("Main.messageTray.bannerBlocked = true;"
             "const seat = imports.gi.Clutter.get_default_backend().get_default_seat();"
             "global.klikolovPointer = seat.create_virtual_device(imports.gi.Clutter.InputDeviceType.POINTER_DEVICE);"
             "global.klikolovKeyboard = seat.create_virtual_device(imports.gi.Clutter.InputDeviceType.KEYBOARD_DEVICE);"
             "true");
        // The shell opens the overview as the last step of its start-up, which may be after it first
        // answers; it is closed only once the start-up is over. Closed while it opens, it never
        // finishes opening (GNOME 48 waits for its first layout, which a hidden overview never gets),
        // and the shell stays starting up.
        if (!WaitUntil(
                [&] {
                    return Eval("if (!Main.layoutManager._startingUp && Main.overview.visible &&"
                                "    !Main.overview.animationInProgress) Main.overview.hide();"
                                "Main.layoutManager._startingUp || Main.overview.visible") == "false";
                },
                kShellStartTimeout, Milliseconds(50)))
            Fail("the overview stays open: starting up, shown, animated: " +
                 Eval("[Main.layoutManager._startingUp, Main.overview.visible, Main.overview.animationInProgress]") +
                 "\n" + ReadAll(sessionDir_ / "gnome-shell.log"));
    } catch (...) {
        End();
        throw;
    }
}

GnomeSession::~GnomeSession() { End(); }

void GnomeSession::End() {
    EndProgram();
    program_.reset();
    if (shellPid_ > 0) Terminate(shellPid_, kShellTermTimeout, true);
    shellPid_ = 0;
    for (pid_t* bus : {&sessionBusPid_, &systemBusPid_}) {
        if (*bus > 0) Terminate(*bus, kBusTermTimeout, true);
        *bus = 0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(sessionDir_, ignored);
}

std::vector<std::pair<std::string, std::string>> GnomeSession::Variables() const {
    return {{"XDG_RUNTIME_DIR", runtimeDir_.string()},
            {"HOME", (sessionDir_ / "home").string()},
            {"XDG_CONFIG_HOME", (sessionDir_ / "config").string()},
            {"XDG_CACHE_HOME", (sessionDir_ / "cache").string()},
            {"XDG_DATA_HOME", (sessionDir_ / "data").string()},
            {"DBUS_SESSION_BUS_ADDRESS", sessionBus_},
            {"DBUS_SYSTEM_BUS_ADDRESS", systemBus_},
            // What GNOME's own login sets for the session: toolkits choose their look by it.
            {"XDG_SESSION_TYPE", "wayland"},
            {"XDG_CURRENT_DESKTOP", "GNOME"},
            {"XDG_SESSION_DESKTOP", "gnome"},
            {"DESKTOP_SESSION", "gnome"}};
}

std::vector<std::string> GnomeSession::Environment() const {
    std::vector<std::string> environment = EnvironmentWith(Variables());
    // Nothing of a desktop the tests may run in: the shell would nest itself in a display it finds.
    std::erase_if(environment, [](const std::string& entry) {
        return entry.starts_with("DISPLAY=") || entry.starts_with("XAUTHORITY=") ||
               entry.starts_with("WAYLAND_DISPLAY=") || entry.starts_with("GNOME_") ||
               entry.starts_with("SWAYSOCK=") || entry.starts_with("I3SOCK=");
    });
    return environment;
}

std::string GnomeSession::Call(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"gdbus", "call", "--address", sessionBus_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    try {
        return RunAndRead(argv, Environment(), kCallTimeout);
    } catch (const std::exception& error) {
        std::string call;
        for (const std::string& argument : arguments) call += ' ' + argument;
        Fail(std::string(error.what()) + " on" + call.substr(0, 300));
    }
}

std::string GnomeSession::Eval(const std::string& script) {
    const auto [succeeded, value] = ParseReply(Call({"--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                                                     "--method", "org.gnome.Shell.Eval", VariantString(script)}));
    if (!succeeded) Fail("the shell refused " + script + ": " + value);
    return value;
}

void GnomeSession::Launch(const std::filesystem::path& program,
                          const std::vector<std::pair<std::string, std::string>>& environment) {
    EndProgram();
    std::vector<std::pair<std::string, std::string>> changes = Variables();
    changes.insert(changes.end(), {{"WAYLAND_DISPLAY", waylandSocket_},
                                   {"DISPLAY", xDisplay_},
                                   {"XAUTHORITY", xAuthority_},
                                   {"QT_QPA_PLATFORM", ""}});
    changes.insert(changes.end(), environment.begin(), environment.end());
    program_.reset();
    program_ = std::make_unique<Process>(program, std::vector<std::string>{}, changes, sessionDir_ / "program.log");
}

std::vector<ShellWindow> GnomeSession::Windows() {
    const std::string json = Eval(
        "const {Meta} = imports.gi; const r = x => [x.x, x.y, x.width, x.height];"
        "global.display.sort_windows_by_stacking(global.display.list_all_windows()).map(w => ({"
        "title: w.get_title() || '', appId: w.get_wm_class() || '', frame: r(w.get_frame_rect()),"
        "client: r(w.frame_rect_to_client_rect(w.get_frame_rect())),"
        "focused: w.has_focus(), pid: w.get_pid(),"
        "transientFor: w.get_transient_for() ? (w.get_transient_for().get_title() || '') : '',"
        // GNOME 48 dropped is_client_decorated() for the property `decorated` (whether the shell
        // draws the frame).
        "clientDecorated: typeof w.is_client_decorated === 'function' ? w.is_client_decorated() : !w.decorated,"
        "modal: w.get_window_type() === Meta.WindowType.MODAL_DIALOG,"
        "maximised: w.maximized_horizontally || w.maximized_vertically,"
        // What the shell's own frame, keys and window menu offer.
        "canMaximise: w.can_maximize(), canMinimise: w.can_minimize(), resizable: w.allows_resize(),"
        // A menu on X is a window no window manager frames; on Wayland it has a menu's type.
        "menu: w.is_override_redirect() || [Meta.WindowType.MENU, Meta.WindowType.DROPDOWN_MENU, Meta.WindowType.POPUP_MENU]"
        ".includes(w.get_window_type()),"
        "x11: w.get_client_type() === Meta.WindowClientType.X11,"
        // The shell draws a window, and finds what a press lands on, by its actor, which follows a
        // move of the window a moment later.
        "shownInPlace: (a => !!a && a.x === w.get_buffer_rect().x && a.y === w.get_buffer_rect().y)"
        "(w.get_compositor_private())}))");
    std::vector<ShellWindow> windows;
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(json)).array();
    for (const auto& entry : list) {
        const QJsonObject object = entry.toObject();
        const QJsonArray frame = object.value(QStringLiteral("frame")).toArray();
        ShellWindow window;
        window.title = object.value(QStringLiteral("title")).toString().toStdString();
        window.appId = object.value(QStringLiteral("appId")).toString().toStdString();
        window.frame = Rect{frame.at(0).toInt(), frame.at(1).toInt(), frame.at(2).toInt(), frame.at(3).toInt()};
        const QJsonArray client = object.value(QStringLiteral("client")).toArray();
        window.client = Rect{client.at(0).toInt(), client.at(1).toInt(), client.at(2).toInt(), client.at(3).toInt()};
        window.focused = object.value(QStringLiteral("focused")).toBool();
        window.pid = object.value(QStringLiteral("pid")).toInt();
        window.transientFor = object.value(QStringLiteral("transientFor")).toString().toStdString();
        window.stackPosition = static_cast<int>(windows.size());
        window.clientDecorated = object.value(QStringLiteral("clientDecorated")).toBool();
        window.modal = object.value(QStringLiteral("modal")).toBool();
        window.maximised = object.value(QStringLiteral("maximised")).toBool();
        window.canMaximise = object.value(QStringLiteral("canMaximise")).toBool();
        window.canMinimise = object.value(QStringLiteral("canMinimise")).toBool();
        window.resizable = object.value(QStringLiteral("resizable")).toBool();
        window.x11 = object.value(QStringLiteral("x11")).toBool();
        window.menu = object.value(QStringLiteral("menu")).toBool();
        window.shownInPlace = object.value(QStringLiteral("shownInPlace")).toBool();
        windows.push_back(window);
    }
    return windows;
}

std::optional<ShellWindow> GnomeSession::FindWindow(const std::string& title) {
    for (const ShellWindow& window : Windows())
        if (window.title == title) return window;
    return std::nullopt;
}

std::optional<ShellWindow> GnomeSession::WaitForWindow(const std::string& title, Milliseconds timeout) {
    std::optional<ShellWindow> window;
    WaitUntil([&] { return (window = FindWindow(title)).has_value(); }, timeout, Milliseconds(20));
    return window;
}

void GnomeSession::MoveWindow(const std::string& title, Point to) {
    Eval("global.display.list_all_windows().find(w => w.get_title() === " + ScriptString(title) +
         ").move_frame(true, " + std::to_string(to.x) + ", " + std::to_string(to.y) + "); true");
}

std::vector<View> GnomeSession::Views() {
    std::vector<View> views;
    for (const ShellWindow& window : Windows()) {
        if (window.menu) continue;
        views.push_back(View{.appId = window.appId,
                             .title = window.title,
                             .content = window.client,
                             .frame = window.frame,
                             .focused = window.focused,
                             .pid = window.pid,
                             .stacking = window.stackPosition,
                             .transientFor = window.transientFor,
                             .x11 = window.x11});
    }
    return views;
}

void GnomeSession::Activate(const std::string& title) {
    Eval("global.display.list_all_windows().find(w => w.get_title() === " + ScriptString(title) +
         ").activate(global.get_current_time()); true");
}

void GnomeSession::Centre(const std::string& title) {
    Eval("const w = global.display.list_all_windows().find(w => w.get_title() === " + ScriptString(title) +
         "); const a = global.workspace_manager.get_active_workspace().get_work_area_all_monitors();"
         "const f = w.get_frame_rect();"
         "w.move_frame(true, a.x + Math.max(0, Math.round((a.width - f.width) / 2)),"
         " a.y + Math.max(0, Math.round((a.height - f.height) / 2))); true");
}

void GnomeSession::Close(const std::string& title) {
    Eval("global.display.list_all_windows().find(w => w.get_title() === " + ScriptString(title) +
         ").delete(global.get_current_time()); true");
}

void GnomeSession::KeyChord(const std::vector<int>& keys) {
    std::string list;
    for (int key : keys) list += (list.empty() ? "" : ", ") + std::to_string(key);
    Eval("const {Clutter, GLib} = imports.gi; const k = global.klikolovKeyboard; const keys = [" + list + "];"
         "keys.forEach(c => k.notify_key(GLib.get_monotonic_time(), c, Clutter.KeyState.PRESSED));"
         "keys.reverse().forEach(c => k.notify_key(GLib.get_monotonic_time(), c, Clutter.KeyState.RELEASED));"
         "true");
}

void GnomeSession::MoveTo(Point p) {
    const std::string x = std::to_string(p.x);
    const std::string y = std::to_string(p.y);
    Eval("global.klikolovPointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), " + x + ", " + y +
         "); true");
    // The shell moves the pointer on its input thread: a press sent before it has arrived could
    // land where the pointer was.
    const std::string there = "[" + x + "," + y + ",";
    if (!WaitUntil([&] { return Eval("global.get_pointer()").starts_with(there); }, kCallTimeout, Milliseconds(5)))
        Fail("the pointer did not reach " + x + ", " + y + "; it is at " + Eval("global.get_pointer()"));
}

void GnomeSession::Click(Point p, int button) {
    MoveTo(p);
    const std::string b = std::to_string(ClutterButton(button));
    Eval("const {Clutter, GLib} = imports.gi; const p = global.klikolovPointer;"
         "p.notify_button(GLib.get_monotonic_time(), " + b + ", Clutter.ButtonState.PRESSED);"
         "p.notify_button(GLib.get_monotonic_time(), " + b + ", Clutter.ButtonState.RELEASED);"
         "true");
}

bool GnomeSession::SaveScreen(const std::filesystem::path& png) {
    const std::filesystem::path file = std::filesystem::absolute(png);
    try {
        return ParseReply(Call({"--dest", "org.gnome.Shell.Screenshot", "--object-path", "/org/gnome/Shell/Screenshot",
                                "--method", "org.gnome.Shell.Screenshot.Screenshot", "false", "false",
                                VariantString(file.string())}))
            .first;
    } catch (const std::exception&) {
        return false;
    }
}

Image GnomeSession::Capture(Rect r) {
    if (r.width <= 0 || r.height <= 0) return Image(std::max(r.width, 0), std::max(r.height, 0), {});
    // The shell writes the picture itself, so the path is absolute and in the session's own folder.
    const std::filesystem::path file = sessionDir_ / ("capture-" + std::to_string(captures_++) + ".png");
    const auto [succeeded, written] = ParseReply(Call(
        {"--dest", "org.gnome.Shell.Screenshot", "--object-path", "/org/gnome/Shell/Screenshot", "--method",
         "org.gnome.Shell.Screenshot.ScreenshotArea", std::to_string(r.x), std::to_string(r.y),
         std::to_string(r.width), std::to_string(r.height), "false", VariantString(file.string())}));
    if (!succeeded) Fail("the shell took no screenshot of " + std::to_string(r.width) + 'x' + std::to_string(r.height));
    const QImage picture = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (picture.isNull()) Fail("the shell's screenshot cannot be read");
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) pixels.push_back(row[x] & 0xFFFFFFu);
    }
    return Image(picture.width(), picture.height(), std::move(pixels));
}

}  // namespace klikolov::testkit
