// A private headless sway with one program on it.
#include "SwaySession.h"

#include "WaylandClient.h"
#include "virtual-keyboard-client.h"
#include "virtual-pointer-client.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace klikolov::testkit {

namespace {

// Runs sway without a screen in a throwaway folder and plays a user on it. The constructor writes
// a configuration, spawns sway and waits for its two sockets. Input then travels over the Wayland
// socket through the virtual devices of the Input class, while window lists and window commands go
// through swaymsg on the other socket and pixels come from grim. Launch replaces the running
// program and records its exit status, which the other program methods share. End takes everything
// down in reverse order, after a failed start too.
constexpr Milliseconds kCompositorStartTimeout{10000};
constexpr Milliseconds kCompositorTermTimeout{3000};
constexpr Milliseconds kProgramTermTimeout{2000};
constexpr Milliseconds kToolTimeout{10000};
// Who runs the compositor and the program when the tests run as root.
constexpr Identity kNobody{65534, 65534};

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("SwaySession: " + what); }

// Gives the form sway's configuration takes: 0x2050A0 becomes "#2050A0". The mask keeps the number
// to six digits, so that with the sign and the terminating zero it fills the eight characters
// exactly.
std::string Hex(Rgb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFFu);
    return text;
}

// The count is cut to the 32 bits a Wayland timestamp has, so it wraps about every 49.7 days.
std::uint32_t NowMilliseconds() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<Milliseconds>(Clock::now().time_since_epoch()).count());
}

// The first entry of the folder whose name passes the test, if any.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder,
                                               const std::function<bool(const std::string&)>& wanted) {
    // With an error code, a folder that is missing or cannot be opened gives an empty listing, and
    // so no entry instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (wanted(entry.path().filename().string())) return entry.path();
    return std::nullopt;
}

// A binary PPM as grim writes it.
Image ReadPpm(const std::string& data) {
    std::istringstream in(data);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Reading the maximum stops before the single white-space byte that ends the header. Unless it
    // is skipped, every colour would be read one byte early.
    in.get();
    // A header that cannot be read leaves the name empty or a number at zero, so it fails here
    // too. A maximum of 255 means one byte for each colour component.
    if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) Fail("grim wrote no picture");
    const auto offset = static_cast<std::size_t>(in.tellg());
    // A 2 by 1 picture with the header "P6", "2 1", "255" on three lines has 11 bytes of header
    // and needs 2 * 1 * 3 = 6 more, so 17 at least.
    if (data.size() < offset + static_cast<std::size_t>(width) * height * 3) Fail("grim's picture is cut short");
    std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
    // Plain char may be signed, and a component above 127 would then turn negative and spoil the
    // shifts below.
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
    for (Rgb& pixel : pixels) {
        // The bytes 20, 50 and A0 (hexadecimal) become 0x2050A0, red in the highest place.
        pixel = (Rgb{p[0]} << 16) | (Rgb{p[1]} << 8) | Rgb{p[2]};
        p += 3;
    }
    return Image(width, height, std::move(pixels));
}

// Walks sway's tree depth first. Only nodes with a process are windows; outputs, workspaces and
// split containers are just passed through. A window that is not visible is left out, but the walk
// still goes below it.
void CollectViews(const QJsonObject& node, std::vector<View>& views) {
    if (node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("visible")).toBool()) {
        const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
        const QJsonObject inside = node.value(QStringLiteral("window_rect")).toObject();
        View view;
        view.appId = node.value(QStringLiteral("app_id")).toString().toStdString();
        view.title = node.value(QStringLiteral("name")).toString().toStdString();
        // sway gives window_rect relative to rect, so the two corners are added: a frame at (100,
        // 80) with its inside at (2, 20) has its content at (102, 100). The content's size is that
        // of the inside alone.
        view.content = Rect{rect.value(QStringLiteral("x")).toInt() + inside.value(QStringLiteral("x")).toInt(),
                            rect.value(QStringLiteral("y")).toInt() + inside.value(QStringLiteral("y")).toInt(),
                            inside.value(QStringLiteral("width")).toInt(),
                            inside.value(QStringLiteral("height")).toInt()};
        view.frame = Rect{rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                          rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt()};
        view.focused = node.value(QStringLiteral("focused")).toBool();
        view.pid = node.value(QStringLiteral("pid")).toInt();
        views.push_back(view);
    }
    // Floating children are listed after tiled ones, in the order sway stacks them.
    for (const char* children : {"nodes", "floating_nodes"}) {
        const QJsonArray nodes = node.value(QLatin1String(children)).toArray();
        for (const auto& child : nodes) CollectViews(child.toObject(), views);
    }
}

}  // namespace

// A Wayland client of the tests' own that holds a virtual pointer and a virtual keyboard on the
// compositor's seat: what it sends reaches the windows as a person's input would.
class SwaySession::Input {
public:
    // Making client_ already calls Bind for each global, so the body can check at once that the
    // seat and both managers were found.
    explicit Input(const std::filesystem::path& socket)
        : client_(socket, [this](wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
              Bind(registry, name, interface);
          }) {
        if (!seat_ || !pointerManager_ || !keyboardManager_) Fail("the compositor offers no virtual pointer or keyboard");
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager_, seat_);
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager_, seat_);
        // The protocol takes no key from a virtual keyboard that has no keymap, so this comes
        // before any call of Key.
        SendKeymap();
        // Requests are only queued until now. The round trip brings a refusal to light here
        // instead of at the first click or key.
        if (!client_.Sync()) Fail("the compositor refused the virtual input devices");
    }

    // The Wayland objects go while client_ is still connected, since members are destroyed after
    // this body. Each is checked, as any of them may be null.
    ~Input() {
        if (state_) xkb_state_unref(state_);
        if (keymap_) xkb_keymap_unref(keymap_);
        if (context_) xkb_context_unref(context_);
        if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
        if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
        // This manager's protocol has no request for destroying it, so only the client's side of
        // the object is freed.
        if (keyboardManager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keyboardManager_));
        if (pointerManager_) zwlr_virtual_pointer_manager_v1_destroy(pointerManager_);
        if (seat_) wl_seat_destroy(seat_);
    }

    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The point is sent as a fraction of the extent: x = 640 in a width of 1280 is the middle.
    // Coordinates must not be negative, because they are sent unsigned.
    void Move(Point p, Size extent) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMilliseconds(), static_cast<std::uint32_t>(p.x),
                                                static_cast<std::uint32_t>(p.y), static_cast<std::uint32_t>(extent.width),
                                                static_cast<std::uint32_t>(extent.height));
        // The compositor treats the events up to a frame as one action, so each motion or button
        // is closed with one.
        zwlr_virtual_pointer_v1_frame(pointer_);
        Sync();
    }

    void Button(int button, bool down) {
        zwlr_virtual_pointer_v1_button(pointer_, NowMilliseconds(), static_cast<std::uint32_t>(button),
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
        Sync();
    }

    // Takes an evdev code (KEY_A ...) and returns when the compositor has handled the key, which
    // does not mean that the program has reacted to it.
    void Key(int key, bool down) {
        zwp_virtual_keyboard_v1_key(keyboard_, NowMilliseconds(), static_cast<std::uint32_t>(key),
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        // Evdev codes are the keymap's key codes less 8.
        xkb_state_update_key(state_, static_cast<xkb_keycode_t>(key + 8), down ? XKB_KEY_DOWN : XKB_KEY_UP);
        // A virtual keyboard's client has to report the modifiers itself. Without this, Ctrl held
        // down with C would reach the program as a plain C. The state is updated first, so that a
        // modifier counts from its own press on.
        zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                          xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                          xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                          xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
        Sync();
    }

private:
    void Bind(wl_registry* registry, std::uint32_t name, const char* interface) {
        // The names are compared by content, since the announced one is not the same pointer as
        // the library's.
        const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
        // The first seat is kept if there are several, and globals of other kinds are ignored.
        // Version 1 is asked for because every compositor that offers an interface has it, and the
        // requests used here need no more.
        if (is(wl_seat_interface) && !seat_)
            seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (is(zwlr_virtual_pointer_manager_v1_interface))
            pointerManager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        else if (is(zwp_virtual_keyboard_manager_v1_interface))
            keyboardManager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }

    // A plain US keyboard, handed to the compositor as the keyboard's keymap.
    void SendKeymap() {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        // A missing context also leaves the keymap null, so one check covers both.
        keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
        if (!keymap_) Fail("no US keymap");
        state_ = xkb_state_new(keymap_);
        char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
        // The terminating zero is counted in, as Wayland clients expect the keymap text to end
        // with one.
        const std::size_t size = std::strlen(text) + 1;
        Fd fd(::memfd_create("keymap", MFD_CLOEXEC));
        // A write that stores only part of the text counts as a failure, since a cut keymap would
        // not compile.
        const bool written = fd.Get() >= 0 && ::write(fd.Get(), text, size) == static_cast<ssize_t>(size);
        // Freed before the check, so that the failing path releases it too.
        std::free(text);
        if (!written) Fail("cannot hand over the keymap");
        // libwayland duplicates the descriptor for sending, so fd may close when this method
        // returns.
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd.Get(),
                                       static_cast<std::uint32_t>(size));
    }

    void Sync() {
        if (!client_.Sync()) Fail("lost the connection to the compositor");
    }

    // Bound while client_ connects: declared before it.
    wl_seat* seat_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    WaylandClient client_;
};

SwaySession::SwaySession(Size output, Rgb background) : output_(output), background_(background) {
    std::string folder = (std::filesystem::temp_directory_path() / "klikolov-wayland-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so folder holds the real name afterwards. A
    // failure is thrown outside the try block, as there is nothing to clean up yet.
    if (!::mkdtemp(folder.data())) throw std::system_error(errno, std::generic_category(), "SwaySession: mkdtemp");
    sessionDir_ = folder;
    // A constructor that throws gets no destructor call, so the catch block calls End to stop sway
    // and remove the folder.
    try {
        // The program's copy and the configuration must be readable by the compositor's user; the
        // runtime folder is that user's alone, as Wayland requires.
        ::chmod(sessionDir_.c_str(), 0755);
        runtimeDir_ = sessionDir_ / "runtime";
        std::filesystem::create_directory(runtimeDir_);
        ::chmod(runtimeDir_.c_str(), 0700);
        if (const auto user = Unprivileged())
            if (::chown(runtimeDir_.c_str(), user->uid, user->gid) != 0) Fail("cannot hand over the runtime folder");

        const std::filesystem::path config = sessionDir_ / "sway.conf";
        {
            std::ofstream out(config);
            out << "output * resolution " << output_.width << 'x' << output_.height << '\n'
                << "output * bg " << Hex(background_) << " solid_color\n"
                << "xwayland disable\n"
                << "focus_on_window_activation focus\n";
        }
        ::chmod(config.c_str(), 0644);

        Fd log = OpenLog(sessionDir_ / "sway.log");
        // Nothing of a desktop the tests may run in: sway would take over a socket named in
        // SWAYSOCK, or nest itself in a display it finds.
        std::vector<std::string> environment =
            EnvironmentWith({{"XDG_RUNTIME_DIR", runtimeDir_.string()},
                             {"HOME", runtimeDir_.string()},
                             {"WLR_BACKENDS", "headless"},
                             {"WLR_RENDERER", "pixman"},
                             {"WLR_LIBINPUT_NO_DEVICES", "1"}});
        // The equals sign makes each test match a whole variable name, and the entries are removed
        // outright instead of being set to nothing.
        std::erase_if(environment, [](const std::string& entry) {
            return entry.starts_with("SWAYSOCK=") || entry.starts_with("WAYLAND_DISPLAY=") ||
                   entry.starts_with("DISPLAY=") || entry.starts_with("I3SOCK=");
        });
        swayPid_ = Spawn({"sway", "--config", config.string()}, environment,
                         SpawnOptions{.output = log.Get(), .as = Unprivileged(), .ownProcessGroup = true});
        std::optional<std::filesystem::path> wayland;
        std::optional<std::filesystem::path> ipc;
        // Ends as soon as both sockets exist or sway has exited, so a sway that fails at once does
        // not cost the full ten seconds.
        const bool up = WaitUntil(
            [&] {
                // The compositor keeps a lock file next to its socket, such as wayland-1.lock
                // beside wayland-1, which cannot be connected to.
                wayland = FindEntry(runtimeDir_, [](const std::string& name) {
                    return name.starts_with("wayland-") && !name.ends_with(".lock");
                });
                ipc = FindEntry(runtimeDir_, [](const std::string& name) {
                    return name.starts_with("sway-ipc.") && name.ends_with(".sock");
                });
                return (wayland && ipc) || Reap(swayPid_, Milliseconds(0)).has_value();
            },
            kCompositorStartTimeout, Milliseconds(10));
        // The wait also succeeds when sway has exited, so the sockets are checked separately.
        // sway's own log then goes into the message, before End removes it with the folder.
        if (!up || !wayland || !ipc) {
            std::ifstream in(sessionDir_ / "sway.log");
            Fail("sway did not start:\n" + std::string(std::istreambuf_iterator<char>(in), {}));
        }
        waylandSocket_ = *wayland;
        swaySocket_ = *ipc;
        input_ = std::make_unique<Input>(waylandSocket_);
    } catch (...) {
        End();
        throw;
    }
}

SwaySession::~SwaySession() { End(); }

// The input devices leave while the compositor still answers, then the program, then sway, and
// last the folder they all used. It copes with a session that is only partly built: what was not
// started is skipped.
void SwaySession::End() {
    input_.reset();
    EndProgram();
    if (swayPid_ > 0) Terminate(swayPid_, kCompositorTermTimeout, true);
    swayPid_ = 0;
    // Errors while deleting are dropped, because this also runs from the destructor, which must
    // not throw.
    std::error_code ignored;
    std::filesystem::remove_all(sessionDir_, ignored);
}

std::optional<Identity> SwaySession::Unprivileged() const {
    if (::geteuid() != 0) return std::nullopt;
    return kNobody;
}

std::vector<std::string> SwaySession::Environment(
    const std::vector<std::pair<std::string, std::string>>& more) const {
    // WAYLAND_DISPLAY holds only the socket's file name, which clients look up in XDG_RUNTIME_DIR.
    // The caller's variables are appended last, so that they can replace these.
    std::vector<std::pair<std::string, std::string>> changes{
        {"XDG_RUNTIME_DIR", runtimeDir_.string()},
        {"HOME", runtimeDir_.string()},
        {"WAYLAND_DISPLAY", waylandSocket_.filename().string()},
        {"SWAYSOCK", swaySocket_.string()},
        {"DISPLAY", ""},
        {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    changes.insert(changes.end(), more.begin(), more.end());
    return EnvironmentWith(changes);
}

void SwaySession::Launch(const std::filesystem::path& program,
                            const std::vector<std::pair<std::string, std::string>>& environment) {
    // This comes before the copy: Linux refuses to write to an executable that is running, and the
    // new program may have the old one's name.
    EndProgram();
    const std::filesystem::path copy = sessionDir_ / program.filename();
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    ::chmod(copy.c_str(), 0755);
    Fd log = OpenLog(sessionDir_ / "program.log");
    // Without this, the last program's exit status would make ProgramRunning report the new one as
    // ended.
    programExit_.reset();
    std::vector<std::pair<std::string, std::string>> more{{"QT_QPA_PLATFORM", "wayland"}};
    more.insert(more.end(), environment.begin(), environment.end());
    programPid_ = Spawn({copy.string()}, Environment(more),
                        SpawnOptions{.output = log.Get(), .as = Unprivileged(), .directory = runtimeDir_});
}

// A process's exit status can be collected only once, so it is kept in programExit_ for
// WaitForExit and EndProgram.
bool SwaySession::ProgramRunning() {
    if (programPid_ <= 0 || programExit_) return false;
    if (const auto status = Reap(programPid_, Milliseconds(0))) {
        programExit_ = ExitStatus{*status};
        return false;
    }
    return true;
}

// Gives nothing if no program was ever launched or if it still runs after the timeout. A status
// collected earlier is returned without waiting.
std::optional<ExitStatus> SwaySession::WaitForExit(Milliseconds timeout) {
    if (programPid_ <= 0) return std::nullopt;
    if (!programExit_)
        if (const auto status = Reap(programPid_, timeout)) programExit_ = ExitStatus{*status};
    return programExit_;
}

// programPid_ is left as it is, so WaitForExit can still give the status of a program ended here.
void SwaySession::EndProgram() {
    if (programPid_ > 0 && !programExit_)
        if (const auto status = Terminate(programPid_, kProgramTermTimeout)) programExit_ = ExitStatus{*status};
}

std::string SwaySession::ProgramOutput() const {
    std::ifstream in(sessionDir_ / "program.log");
    return {std::istreambuf_iterator<char>(in), {}};
}

// Asks sway for its tree afresh on each call. An answer that is not JSON parses to an empty object
// and gives no windows.
std::vector<View> SwaySession::Views() {
    const std::string tree =
        RunAndRead({"swaymsg", "--socket", swaySocket_.string(), "--raw", "--type", "get_tree"}, Environment(),
                   kToolTimeout);
    std::vector<View> views;
    CollectViews(QJsonDocument::fromJson(QByteArray::fromStdString(tree)).object(), views);
    return views;
}

// sway reads the title as a regular expression that may match any part of a window's title, so
// "Save" also finds "Save as". Centre, Move and Close choose their windows the same way.
void SwaySession::Activate(const std::string& title) { Command("[title=\"" + title + "\"] focus"); }

void SwaySession::Centre(const std::string& title) { Command("[title=\"" + title + "\"] move position center"); }

void SwaySession::Move(const std::string& title, Point frame) {
    Command("[title=\"" + title + "\"] move position " + std::to_string(frame.x) + " " + std::to_string(frame.y));
}

void SwaySession::Close(const std::string& title) { Command("[title=\"" + title + "\"] kill"); }

void SwaySession::Command(const std::string& command) {
    RunAndRead({"swaymsg", "--socket", swaySocket_.string(), command}, Environment(), kToolTimeout);
}

// Keys go down in the given order and up in reverse, as a hand does it: for Ctrl and C, Ctrl is
// held before C is pressed and until after C is released.
void SwaySession::KeyChord(const std::vector<int>& keys) {
    for (int key : keys) input_->Key(key, true);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) input_->Key(*key, false);
}

void SwaySession::MoveTo(Point p) { input_->Move(p, output_); }

// The pointer has to arrive first, because sway sends a press to the surface under it. The resting
// corner lies one pixel inside the size, at (1279, 1023) on a 1280 by 1024 output.
void SwaySession::Click(Point p, int button) {
    MoveTo(p);
    input_->Button(button, true);
    input_->Button(button, false);
    // sway draws the pointer into the screen's pixels: it waits in the corner, out of the way.
    MoveTo({output_.width - 1, output_.height - 1});
}

Image SwaySession::Capture(Rect r) {
    // grim takes the region as "x,y WxH", for example "10,20 300x200"; the final dash in its
    // arguments sends the picture to standard output.
    const std::string geometry = std::to_string(r.x) + ',' + std::to_string(r.y) + ' ' + std::to_string(r.width) +
                                 'x' + std::to_string(r.height);
    return ReadPpm(RunAndRead({"grim", "-t", "ppm", "-g", geometry, "-"}, Environment(), kToolTimeout));
}

}  // namespace klikolov::testkit
