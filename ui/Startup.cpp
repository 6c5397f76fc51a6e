// Start-up settings and the way out.
#include "Startup.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define KLIKOLOV_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KLIKOLOV_LEAK_CHECK 1
#endif
#endif
#ifndef KLIKOLOV_LEAK_CHECK
#define KLIKOLOV_LEAK_CHECK 0
#endif
#if KLIKOLOV_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

// The font library keeps its configuration for the life of the process and frees it only in the
// toolkit's teardown, which the game leaves out at exit: that memory is not the game's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#endif

namespace klikolov::ui {

#ifdef Q_OS_UNIX
namespace {

bool isEmpty(const char* value) { return !value || !*value; }

// Whether the colon-separated desktop list names `desktop`, as the session's XDG_CURRENT_DESKTOP does
// ("GNOME", "ubuntu:GNOME").
bool namesDesktop(const char* list, std::string_view desktop) {
    if (isEmpty(list)) return false;
    const std::string_view names(list);
    for (std::size_t start = 0; start <= names.size();) {
        const std::size_t end = std::min(names.find(':', start), names.size());
        if (names.substr(start, end - start) == desktop) return true;
        start = end + 1;
    }
    return false;
}

// A folder of ours that no one else may enter: what Qt accepts as a runtime folder.
bool isPrivateFolder(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == ::geteuid() &&
           (s.st_mode & 07777) == 0700;
}

}  // namespace
#endif

void prepareEnvironment() {
    // Each pixel of the board's picture is shown as a whole number of screen pixels: at a display
    // scale of 150 % the windows are drawn 1:1, from 175 % on at twice the size. Qt would otherwise
    // scale by 1.5 and show the picture's pixels one or two screen pixels wide, unevenly.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
#ifdef Q_OS_UNIX
    // GNOME Shell draws no frame for a Wayland client: Qt draws its own there, with a maximise box on
    // every window whatever its flags and the titles cut short. Through XWayland the shell frames the
    // window itself, by its fixed size and flags. A platform the player chose is left alone.
    // The session's own word (as Qt 5 decided) rather than asking the compositor before Qt does.
    if (isEmpty(std::getenv("QT_QPA_PLATFORM")) && !isEmpty(std::getenv("DISPLAY")) &&
        namesDesktop(std::getenv("XDG_CURRENT_DESKTOP"), "GNOME"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt looks into the runtime folder on the way up. A login that lost only the variable (su,
    // ssh) still has its folder: use it. Where there is none at all, Qt makes its own private
    // folder, /tmp/runtime-<user>, and the game puts nothing in it.
    if (isEmpty(std::getenv("XDG_RUNTIME_DIR"))) {
        const std::string login = "/run/user/" + std::to_string(::geteuid());
        if (isPrivateFolder(login)) ::setenv("XDG_RUNTIME_DIR", login.c_str(), 1);
    }
    // Qt asks for the session bus on the way up; when there is none, libdbus runs dbus-launch to
    // start one. The game needs no bus, so it only uses one the session already has.
    if (isEmpty(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat s {};
        const bool sessionBus = !isEmpty(runtime) && ::stat((std::string(runtime) + "/bus").c_str(), &s) == 0 &&
                                S_ISSOCK(s.st_mode) && s.st_uid == ::geteuid();
        if (!sessionBus) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
#endif
}

// The game keeps nothing, so nothing is lost by leaving the toolkit's own teardown out, and that
// teardown can hang: Qt 6.4's Wayland platform at times waits for ever on its event thread while
// it disconnects. The display server removes whatever the program still had on it when the
// connection closes with the process.
void exitNow(int code) {
    std::fflush(nullptr);
#if KLIKOLOV_LEAK_CHECK
    // A sanitizer build still finds what the game itself failed to free: its windows are destroyed
    // by now, while everything the toolkit holds is still in reach.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

}  // namespace klikolov::ui
