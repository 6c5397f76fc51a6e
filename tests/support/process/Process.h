// Child processes for the whole-program tests: a program a test started and how it ended, and beneath
// it starting programs, optionally as another user or in a process group of their own, waiting for
// them and ending them, by their process id only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

using Milliseconds = std::chrono::milliseconds;

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Reset();

private:
    int fd_;
};

// A log file for a child's output, created empty.
Fd OpenLog(const std::filesystem::path& file);

// Who a child runs as: a user and group id, with no supplementary groups.
struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
};

struct SpawnOptions {
    int input = -1;                   // standard input comes from here (/dev/null if -1)
    int output = -1;                  // standard output and error go here
    int errors = -1;                  // standard error goes here instead, if not -1
    int inherit = -1;                 // if not -1, stays open in the child under its own number
    std::optional<Identity> as{};     // run as this user instead of ours (needs root)
    bool ownProcessGroup = false;     // lead a new process group, so that what it starts can be ended with it
    std::filesystem::path directory{};  // working folder, if not ours
};

// Starts a program found on PATH; throws if it cannot be executed.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const SpawnOptions& options);

// The current environment with the given variables replaced or added.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes);

// Waits for a child of ours, polling; its wait status if it ended within the timeout.
std::optional<int> Reap(pid_t pid, Milliseconds timeout);

// Ends a child of ours: SIGTERM, then SIGKILL if it does not go within the grace time. A child that
// leads its own process group is ended together with its group.
std::optional<int> Terminate(pid_t pid, Milliseconds grace, bool group = false);

// Runs a program to its end and returns what it wrote to its standard output; throws if it cannot be
// started, fails, or takes longer than the timeout (it is then ended).
std::string RunAndRead(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       Milliseconds timeout);

// How a program ended, as waitpid reported it.
struct ExitStatus {
    int raw = 0;

    bool Exited() const;
    int Code() const;
    bool Signalled() const;
    int Signal() const;
    std::string Describe() const;
};

// A program a test started, its standard input /dev/null and both outputs kept in a file. It is ended
// (SIGTERM, then SIGKILL) when destroyed, if it still runs; one that leads a process group of its
// own is ended with its group.
class Process {
public:
    // Starts the program with the current environment, in which `environment` replaces or adds variables.
    // Throws when it cannot be started.
    Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment, const std::filesystem::path& log,
            bool ownProcessGroup = false);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running() { return !WaitForExit(Milliseconds(0)); }
    // How it ended, if it did within the timeout.
    std::optional<ExitStatus> WaitForExit(Milliseconds timeout);
    // Ends it if it still runs: SIGTERM, and SIGKILL if it is still there after `grace`. How it ended.
    std::optional<ExitStatus> Stop(Milliseconds grace = Milliseconds(2000));
    // What it wrote so far.
    std::string Output() const;

private:
    pid_t pid_ = 0;
    bool group_ = false;
    std::optional<ExitStatus> exit_;
    std::filesystem::path log_;
};

}  // namespace klikolov::testkit
