// Whole-program test under strace: the game writes no file, runs no program, talks only to its display (and bus).
#include "Player.h"
#include "XDesktop.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace klikolov::testkit;
namespace fs = std::filesystem;


// One system call from a trace: "name(arguments) = result".
struct Call {
    std::string name;
    std::string arguments;
    std::string result;  // "?" when the call never returned
    std::string line;
};

std::optional<Call> Parse(const std::string& line) {
    if (line.empty() || line[0] == '+' || line[0] == '-' || line[0] == '<') return std::nullopt;
    const auto open = line.find('(');
    if (open == std::string::npos || open == 0) return std::nullopt;
    Call call;
    call.name = line.substr(0, open);
    const auto isNameCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (!std::all_of(call.name.begin(), call.name.end(), isNameCharacter)) return std::nullopt;
    call.line = line;
    const auto equals = line.rfind(") = ");
    if (equals == std::string::npos || equals < open) {
        call.arguments = line.substr(open + 1);
        call.result = "?";
    } else {
        call.arguments = line.substr(open + 1, equals - open - 1);
        call.result = line.substr(equals + 4);
    }
    return call;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The name of the account the tests run as, as Qt names its runtime folder after it.
std::string UserName() {
    const passwd* account = ::getpwuid(::geteuid());
    return account ? account->pw_name : std::to_string(::geteuid());
}

// Calls that make, remove, rename or change a file or folder, or change what the file system is.
const std::set<std::string> kChangingCalls{
    "creat",     "mkdir",     "mkdirat",     "rename",      "renameat", "renameat2",  "unlink",   "unlinkat",
    "rmdir",     "link",      "linkat",      "symlink",     "symlinkat", "mknod",     "mknodat",  "chmod",
    "fchmodat",  "chown",     "lchown",      "fchownat",    "truncate", "utime",      "utimes",   "utimensat",
    "futimesat", "setxattr",  "lsetxattr",   "removexattr", "lremovexattr", "mount", "umount2", "chroot",
    "pivot_root", "swapon",   "swapoff",     "acct"};

// What the program may connect to: its X display and, when there is one, the session bus.
struct Allowed {
    std::string program;
    std::string xSocket;    // /tmp/.X11-unix/X<n>
    std::string busSocket;  // empty without a bus
    // Without a runtime folder Qt makes a private one of its own, <TMPDIR>/runtime-<user>: the one
    // folder the program may make, and it must stay empty.
    std::string toolkitRuntimeFolder;
};

// Why the call breaks the rule that the game writes nothing, runs nothing and talks only to its
// display (and bus); empty when it does not.
std::string Finding(const Call& call, const Allowed& allowed, bool startsTheGame) {
    const bool failed = call.result.rfind("-1 ", 0) == 0;
    if (call.name == "open" || call.name == "openat" || call.name == "openat2") {
        for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"})
            if (Contains(call.arguments, flag)) return "opens a file for writing";
        return {};
    }
    if (kChangingCalls.count(call.name)) {
        // A folder that is there already is not made: Qt checks its runtime folder that way.
        if (call.result.rfind("-1 EEXIST", 0) == 0) return {};
        if ((call.name == "mkdir" || call.name == "mkdirat") && !allowed.toolkitRuntimeFolder.empty() &&
            Contains(call.arguments, "\"" + allowed.toolkitRuntimeFolder + "\", 0700"))
            return {};
        return "changes the file system";
    }
    if (call.name == "execve" || call.name == "execveat") {
        if (startsTheGame && !failed && Contains(call.arguments, "\"" + allowed.program + "\"")) return {};
        return "runs a program";
    }
    if (call.name == "fork" || call.name == "vfork") return "starts a process";
    if ((call.name == "clone" || call.name == "clone3") && !Contains(call.arguments, "CLONE_THREAD"))
        return "starts a process";
    if (Contains(call.arguments, "AF_INET")) return "uses the network";
    if (call.name == "socket" || call.name == "socketpair") {
        if (call.arguments.rfind("AF_UNIX", 0) == 0 || call.arguments.rfind("AF_LOCAL", 0) == 0) return {};
        return "opens a socket that is not a local one";
    }
    if (call.name == "connect") {
        for (const std::string& path : {allowed.xSocket, allowed.busSocket}) {
            if (path.empty()) continue;
            if (Contains(call.arguments, "sun_path=\"" + path + "\"") ||
                Contains(call.arguments, "sun_path=@\"" + path + "\""))
                return {};
        }
        // Naming Qt's runtime folder after the account asks the C library, which asks the name
        // service cache, if one runs: a lookup on this machine, not the game talking to anyone.
        if (!allowed.toolkitRuntimeFolder.empty() && (Contains(call.arguments, "sun_path=\"/var/run/nscd/socket\"") ||
                                                       Contains(call.arguments, "sun_path=\"/run/nscd/socket\"")))
            return {};
        return "connects to something other than its display or session bus";
    }
    if (call.name == "bind" || call.name == "listen" || call.name == "accept" || call.name == "accept4")
        return "offers a connection";
    return {};
}

// A folder of its own, removed at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) {
        std::string pattern = (fs::path(::testing::TempDir()) / (name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;  // 0700, as a private home is
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A session bus of its own, as a desktop runs one in its runtime folder; ended by its PID.
class PrivateBus {
public:
    explicit PrivateBus(const fs::path& socket) : socket_(socket) {
        const std::string address = "--address=unix:path=" + socket.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", address.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PrivateBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Ready() {
        return WaitUntil(
            [&] {
                struct stat s {};
                return ::stat(socket_.c_str(), &s) == 0 && S_ISSOCK(s.st_mode);
            },
            kSoon);
    }
    std::string Address() const { return "unix:path=" + socket_.string(); }

private:
    fs::path socket_;
    pid_t pid_ = -1;
};

bool HaveProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0) return true;
    return false;
}

// The sessions a player's game may start in.
enum class BusSetup { WithoutABus, WithASessionBus, NoRuntimeFolderAndNoBus };

std::string Describe(BusSetup setup) {
    switch (setup) {
        case BusSetup::WithoutABus: return "PrivateRuntimeFolderWithoutABus";
        case BusSetup::WithASessionBus: return "PrivateRuntimeFolderAndSessionBus";
        case BusSetup::NoRuntimeFolderAndNoBus: return "NoRuntimeFolderAndNoBus";
    }
    return {};
}

void PrintTo(BusSetup setup, std::ostream* out) { *out << Describe(setup); }

class NoFilesNoNetwork : public ::testing::TestWithParam<BusSetup> {
protected:
    void TearDown() override {
        // Should the test stop halfway, the game under the tracer is ended by its PID: the process
        // whose trace begins with running the game.
        if (desktop_ && desktop_->ProgramRunning())
            for (const auto& [pid, calls] : ReadTraces())
                if (!calls.empty() && calls.front().name == "execve" &&
                    Contains(calls.front().arguments, KLIKOLOV_BINARY))
                    ::kill(pid, SIGTERM);
        desktop_.reset();
    }

    // Every traced process's calls, by its PID.
    std::vector<std::pair<pid_t, std::vector<Call>>> ReadTraces() const {
        std::vector<std::pair<pid_t, std::vector<Call>>> traces;
        for (const auto& entry : fs::directory_iterator(traces_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("trace.", 0) != 0) continue;
            std::vector<Call> calls;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                if (auto call = Parse(line)) calls.push_back(*call);
            traces.emplace_back(static_cast<pid_t>(std::stol(name.substr(6))), std::move(calls));
        }
        std::sort(traces.begin(), traces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return traces;
    }

    TempFolder home_{"klikolov-home"};
    TempFolder tmp_{"klikolov-tmp"};
    TempFolder traces_{"klikolov-traces"};
    std::unique_ptr<XDesktop> desktop_;
    XSession* session_ = nullptr;  // the desktop's X server
};

TEST_P(NoFilesNoNetwork, AGameLevelsAndInformationWindowsWriteNothingRunNothingAndTalkOnlyToTheDisplay) {
    if (!HaveProgram("strace")) FAIL() << "strace is not installed (scripts/install-deps.sh installs it)";
    const BusSetup setup = GetParam();
    if (setup == BusSetup::WithASessionBus && !HaveProgram("dbus-daemon"))
        FAIL() << "dbus-daemon is not installed (scripts/install-deps.sh installs it)";

    desktop_ = std::make_unique<XDesktop>();
    session_ = &desktop_->Session();
    // A player's fresh account: a private, empty home and an empty /tmp, so that whatever the
    // program would leave there shows up as made, not as found.
    std::vector<std::pair<std::string, std::string>> environment{
        {"QT_QPA_PLATFORM", "xcb"}, {"HOME", home_.Path().string()}, {"TMPDIR", tmp_.Path().string()}};
    std::vector<std::string> strace{"-ff", "-s", "256", "-e", "trace=file,network,process",
                                    "-o", (traces_.Path() / "trace").string(),
                                    "-E", "XDG_CONFIG_HOME", "-E", "XDG_CACHE_HOME", "-E", "XDG_DATA_HOME"};
    std::optional<PrivateBus> bus;
    Allowed allowed{KLIKOLOV_BINARY, "/tmp/.X11-unix/X" + session_->DisplayName().substr(1), {}, {}};
    switch (setup) {
        case BusSetup::WithASessionBus:
            bus.emplace(session_->RuntimeDir() / "bus");
            ASSERT_TRUE(bus->Ready()) << "the private session bus did not start";
            environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus->Address());
            allowed.busSocket = (session_->RuntimeDir() / "bus").string();
            break;
        case BusSetup::WithoutABus:
            strace.insert(strace.end(), {"-E", "DBUS_SESSION_BUS_ADDRESS"});
            break;
        case BusSetup::NoRuntimeFolderAndNoBus:
            strace.insert(strace.end(), {"-E", "DBUS_SESSION_BUS_ADDRESS", "-E", "XDG_RUNTIME_DIR"});
            allowed.toolkitRuntimeFolder = (tmp_.Path() / ("runtime-" + UserName())).string();
            break;
    }
    strace.insert(strace.end(), {"--", KLIKOLOV_BINARY});
    desktop_->LaunchCommand("strace", strace, environment);

    // A game: a catch, a wrong click with the right button; a level; both information windows; Ctrl+X.
    Player player(*desktop_);
    ASSERT_TRUE(player.FindGame(kSlowStartUp)) << desktop_->ProgramOutput();
    desktop_->KeyChord({KEY_LEFTCTRL, KEY_N});
    const auto circle = player.WaitForCircle(kSoon);
    ASSERT_TRUE(circle) << "no circle after Ctrl+N";
    player.PressOnBoard(circle->Centre());
    player.PressOnBoard({5, 5}, BTN_RIGHT);
    ASSERT_TRUE(player.Choose(Menu::Level, 2));
    ASSERT_TRUE(WaitUntil([&] { return player.ReadMain() && player.Main().content.width == 700; }, kSoon))
        << "the Expert level did not widen the window";
    for (const int item : {kAboutItem, kAuthorItem}) {
        ASSERT_TRUE(player.OpenInfoWindow(item));
        ASSERT_TRUE(player.CloseInfoWindow(item == kAboutItem ? kAboutTitle : kAuthorTitle));
    }
    desktop_->KeyChord({KEY_LEFTCTRL, KEY_X});
    const auto exit = desktop_->WaitForExit(20000ms);
    ASSERT_TRUE(exit) << "Ctrl+X did not end the program";
    EXPECT_TRUE(exit->Exited() && exit->Code() == 0) << "the program " << exit->Describe() << '\n'
                                                     << desktop_->ProgramOutput();

    std::vector<std::string> findings;
    int displayConnections = 0;
    bool gameStarted = false;  // the one program run is the game itself, as the first call of its process
    for (const auto& [pid, calls] : ReadTraces()) {
        for (const Call& call : calls) {
            const bool startsTheGame = !gameStarted && &call == &calls.front() && call.name == "execve";
            if (startsTheGame) gameStarted = true;
            const std::string why = Finding(call, allowed, startsTheGame);
            if (!why.empty()) findings.push_back(why + ": [" + std::to_string(pid) + "] " + call.line);
            if (call.name == "connect" && Contains(call.arguments, allowed.xSocket) && call.result == "0")
                ++displayConnections;
        }
    }
    EXPECT_GE(displayConnections, 1) << "the trace shows no connection to the display: it traced nothing";
    if (!allowed.toolkitRuntimeFolder.empty() && fs::exists(allowed.toolkitRuntimeFolder)) {
        EXPECT_TRUE(fs::is_empty(allowed.toolkitRuntimeFolder)) << "the game put something in Qt's runtime folder";
    }
    std::ostringstream list;
    for (const std::string& finding : findings) list << "  " << finding << '\n';
    EXPECT_TRUE(findings.empty()) << "the game " << findings.size() << " times did what it must not:\n"
                                  << list.str() << "its output:\n"
                                  << desktop_->ProgramOutput();
}

INSTANTIATE_TEST_SUITE_P(Desktops, NoFilesNoNetwork,
                         ::testing::Values(BusSetup::WithoutABus, BusSetup::WithASessionBus,
                                           BusSetup::NoRuntimeFolderAndNoBus),
                         [](const auto& test) { return Describe(test.param); });

}  // namespace
