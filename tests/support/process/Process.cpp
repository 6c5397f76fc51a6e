// Child processes of the whole-program tests.
#include "Process.h"

#include "WaitUntil.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

// Starts child processes with fork and exec, waits for them by polling and ends them with signals.
// Spawn is the single start routine: RunAndRead gives it a pipe to collect the output from,
// Process a log file. Reap does the timed waiting, and Terminate builds on it. The kernel hands
// out a child's status once, so Process keeps it in exit_ and answers from there afterwards.
extern char** environ;

namespace klikolov::testkit {

namespace {

// Reads errno itself, so it has to be called right after the failed call, or after errno was set
// on purpose as Spawn does.
[[noreturn]] void FailErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), "process: " + what);
}

}  // namespace

void Fd::Reset() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the object empty; otherwise the destructor would close the same number again, by then
    // perhaps another file's.
    fd_ = -1;
}

Fd OpenLog(const std::filesystem::path& file) {
    // The log closes on exec, yet the child still writes to it: dup2 in Spawn makes copies without
    // that flag.
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.Get() < 0) FailErrno("cannot create " + file.string());
    return fd;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const SpawnOptions& options) {
    // The pointers refer to the caller's strings and are collected before the fork, because
    // allocating memory in the child is not async-signal-safe.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    env.reserve(environment.size() + 1);
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    const std::string directory = options.directory.string();

    // Opened for reading and writing, as it can stand in for the input as well as for both
    // outputs.
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (devNull.Get() < 0) FailErrno("cannot open /dev/null");
    const int output = options.output >= 0 ? options.output : devNull.Get();
    // The child reports a failed exec through this pipe; a successful exec closes it silently.
    int execPipe[2];
    if (::pipe2(execPipe, O_CLOEXEC) != 0) FailErrno("pipe");
    Fd execRead(execPipe[0]);
    Fd execWrite(execPipe[1]);

    const pid_t pid = ::fork();
    if (pid < 0) FailErrno("fork");
    // The steps stop at the first failure and leave its errno for the pipe. Groups and group id
    // change before the user id, since a process that has given up root may no longer change them.
    // The folder is entered last, with the new user's rights.
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        const bool ready =
            ::dup2(options.input >= 0 ? options.input : devNull.Get(), STDIN_FILENO) >= 0 && ::dup2(output, STDOUT_FILENO) >= 0 &&
            ::dup2(options.errors >= 0 ? options.errors : output, STDERR_FILENO) >= 0 && (options.inherit < 0 || ::fcntl(options.inherit, F_SETFD, 0) == 0) &&
            (!options.ownProcessGroup || ::setpgid(0, 0) == 0) &&
            (!options.as || (::setgroups(0, nullptr) == 0 && ::setgid(options.as->gid) == 0 &&
                             ::setuid(options.as->uid) == 0)) &&
            (directory.empty() || ::chdir(directory.c_str()) == 0);
        // The search uses this process's own PATH, not one given in the new environment.
        if (ready) ::execvpe(args[0], args.data(), env.data());
        const int error = errno;
        (void)!::write(execWrite.Get(), &error, sizeof error);
        ::_exit(127);
    }
    // While the parent held this end, the read below would never see the pipe end after a
    // successful exec.
    execWrite.Reset();
    int error = 0;
    ssize_t got;
    do {
        got = ::read(execRead.Get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    // No bytes mean that exec succeeded. A whole int is the errno of the step that failed, such as
    // ENOENT for an unknown program.
    if (got == static_cast<ssize_t>(sizeof error)) {
        // The caller gets no pid when this throws, so the failed child is reaped here.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // waitpid may have changed errno; the exception has to carry the child's error.
        errno = error;
        FailErrno("cannot start " + argv.front());
    }
    // Also from here, so that a group can be ended as soon as this returns.
    if (options.ownProcessGroup) ::setpgid(pid, pid);
    return pid;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // Whole names are compared: a change of PATH leaves PATHEXT alone.
        const bool replaced =
            std::any_of(changes.begin(), changes.end(), [&](const auto& change) { return change.first == name; });
        if (!replaced) result.push_back(entry);
    }
    // Changes go to the end: A=1, B=2 with A changed to 3 gives B=2, A=3. An empty value leaves
    // the variable set but empty.
    for (const auto& [name, value] : changes) {
        std::string entry = name;
        entry += '=';
        entry += value;
        result.push_back(std::move(entry));
    }
    return result;
}

// An empty result means either that the child still runs or that it was already reaped. With a
// zero timeout it checks once.
std::optional<int> Reap(pid_t pid, Milliseconds timeout) {
    std::optional<int> result;
    WaitUntil(
        [&] {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) result = status;
            return r != 0;  // ended, or no such child any more
        },
        timeout);
    return result;
}

std::optional<int> Terminate(pid_t pid, Milliseconds grace, bool group) {
    // A negative number addresses the whole process group, so pid must be its leader.
    const pid_t target = group ? -pid : pid;
    ::kill(target, SIGTERM);
    std::optional<int> status = Reap(pid, grace);
    if (!status) {
        ::kill(target, SIGKILL);
        int raw = 0;
        // This wait may block, as SIGKILL cannot be caught. It fails if the child was reaped
        // before, and the status stays empty.
        if (::waitpid(pid, &raw, 0) == pid) status = raw;
    }
    // What the group's leader started may outlive it by a moment; it belongs to the group all the same.
    if (group) ::kill(target, SIGKILL);
    return status;
}

std::string RunAndRead(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       Milliseconds timeout) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) FailErrno("pipe");
    Fd read(out[0]);
    Fd write(out[1]);
    Fd devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (devNull.Get() < 0) FailErrno("cannot open /dev/null");
    const pid_t pid = Spawn(argv, environment, SpawnOptions{.output = write.Get(), .errors = devNull.Get()});
    // Only the child's copies may stay open, or the loop below would never reach the end of the
    // output.
    write.Reset();
    std::string text;
    // One deadline covers both reading the output and waiting for the exit.
    const auto deadline = Clock::now() + timeout;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        pollfd p{read.Get(), POLLIN, 0};
        // The time left is tested first because poll takes a negative timeout as no limit.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) == 0) {
            Terminate(pid, Milliseconds(500));
            throw std::runtime_error("process: " + argv.front() + " took too long");
        }
        const ssize_t got = ::read(read.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    // A program can close its output before it exits, so the end of the pipe is not yet its end.
    const std::optional<int> status = Reap(pid, std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()));
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        if (!status) Terminate(pid, Milliseconds(500));
        throw std::runtime_error("process: " + argv.front() + " failed");
    }
    return text;
}

// --- A program a test started -----------------------------------------------------------------------

bool ExitStatus::Exited() const { return WIFEXITED(raw); }
// Gives -1 for a program ended by a signal, which cannot be mistaken for the success code 0.
int ExitStatus::Code() const { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }
bool ExitStatus::Signalled() const { return WIFSIGNALED(raw); }
int ExitStatus::Signal() const { return WIFSIGNALED(raw) ? WTERMSIG(raw) : 0; }

// On Linux a raw status of 256 reads as exit code 1, and 9 as signal 9.
std::string ExitStatus::Describe() const {
    if (Exited()) return "exited with code " + std::to_string(Code());
    if (Signalled()) return "ended by signal " + std::to_string(Signal()) + " (" + ::strsignal(Signal()) + ")";
    return "ended with wait status " + std::to_string(raw);
}

Process::Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment,
                 const std::filesystem::path& log, bool ownProcessGroup)
    : group_(ownProcessGroup), log_(log) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // This descriptor closes when the constructor returns; the child keeps its own copies.
    const Fd output = OpenLog(log_);
    pid_ = Spawn(argv, EnvironmentWith(environment), SpawnOptions{.output = output.Get(), .ownProcessGroup = group_});
}

Process::~Process() { Stop(); }

std::optional<ExitStatus> Process::WaitForExit(Milliseconds timeout) {
    // Once the status is known it is not asked for again: a second waitpid would find no child.
    if (!exit_) {
        if (auto status = Reap(pid_, timeout)) exit_ = ExitStatus{*status};
    }
    return exit_;
}

std::optional<ExitStatus> Process::Stop(Milliseconds grace) {
    if (!exit_) {
        if (auto status = Terminate(pid_, grace, group_)) exit_ = ExitStatus{*status};
    } else if (group_) {
        // What the leader started may outlive it (Chromium's helpers): it belongs to the group all the same.
        Terminate(pid_, grace, true);
    }
    return exit_;
}

std::string Process::Output() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace klikolov::testkit
