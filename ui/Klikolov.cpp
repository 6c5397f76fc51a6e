// Klikolov!: starts the application, creates its three windows and runs the event loop.
#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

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

#include <cstdlib>
#include <string>

namespace {

bool IsEmpty(const char* value) { return !value || !*value; }

// A folder of ours that no one else may enter: what Qt accepts as a runtime folder.
bool IsPrivateFolder(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == ::geteuid() &&
           (s.st_mode & 07777) == 0700;
}

// The game keeps nothing on disk and starts no other program. Outside a desktop session the
// toolkit would do both while it starts; this stops it, before the application exists.
void KeepTheToolkitFromWritingOrLaunching() {
    // Qt always looks into the runtime folder on the way up (for a Flatpak's "flatpak-info"), and
    // with XDG_RUNTIME_DIR unset it creates /tmp/runtime-<user> to look into. The login's folder
    // may be there with only the variable missing (su, ssh); else a private home folder serves
    // for a look that only reads. Only when neither exists does Qt make its folder.
    if (IsEmpty(std::getenv("XDG_RUNTIME_DIR"))) {
        const std::string login = "/run/user/" + std::to_string(::geteuid());
        const char* home = std::getenv("HOME");
        if (IsPrivateFolder(login))
            ::setenv("XDG_RUNTIME_DIR", login.c_str(), 1);
        else if (!IsEmpty(home) && IsPrivateFolder(home))
            ::setenv("XDG_RUNTIME_DIR", home, 1);
    }
    // Qt asks for the session bus on the way up; when there is none, libdbus runs dbus-launch to
    // start one. The game needs no bus, so it only uses one the session already has.
    if (IsEmpty(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat s {};
        const bool sessionBus = !IsEmpty(runtime) && ::stat((std::string(runtime) + "/bus").c_str(), &s) == 0 &&
                                S_ISSOCK(s.st_mode) && s.st_uid == ::geteuid();
        if (!sessionBus) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}

}  // namespace
#endif

namespace {

// Ends the process once the game's windows are gone. The game keeps nothing, so nothing is lost by
// leaving the toolkit's own teardown out, and that teardown can hang: Qt 6.4's Wayland platform at
// times waits for ever on its event thread while it disconnects. The display server removes
// whatever the program still had on it when the connection closes with the process.
[[noreturn]] void Leave(int code) {
    std::fflush(nullptr);
#if KLIKOLOV_LEAK_CHECK
    // A sanitizer build still finds what the game itself failed to free: its windows are destroyed
    // by now, while everything the toolkit holds is still in reach.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_UNIX
    KeepTheToolkitFromWritingOrLaunching();
#endif
    TApplication application(argc, argv);
    int code = 0;
    {
        TForm1 form1;  // first created, so the main window; its creation sets up the board
        TForm2 form2;
        Form2 = &form2;
        TForm3 form3;
        Form3 = &form3;
        form1.show();
        code = application.exec();
        Form3 = nullptr;
        Form2 = nullptr;
    }
    Leave(code);
}
