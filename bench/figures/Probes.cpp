// The clock, pixels read back, CPU time and memory from /proc, and a CPU hog.
#include "Probes.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace figures {

// Measures processes from outside through /proc, reads the monotonic clock, tests pixel buffers
// for a colour and keeps a CPU busy with a forked child. The functions share no state; the one
// required order is that a pid from StartCpuHog goes to StopCpuHog, which kills and reaps it.
double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void SleepMs(double ms) {
    // A static initialiser, so the call is made once, for the thread that sleeps first.
    static const bool slack = [] { return prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0; }();
    (void)slack;
    if (ms <= 0) return;
    const double whole = std::floor(ms / 1e3);
    // nanosleep rejects a nanosecond part of a full second or more, hence the split: 2500.5 ms
    // becomes 2 s and 500500000 ns.
    timespec t{static_cast<time_t>(whole), static_cast<long>((ms - whole * 1e3) * 1e6)};
    // After a signal t holds the time still left, so the retry doesn't start the sleep over.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// --- Pixels -------------------------------------------------------------------------------------------

bool AllOf(const std::uint32_t* pixels, const Box& box, std::uint32_t colour) {
    // The pixels are the box's own, row after row without padding; its position isn't used. An
    // empty box gives true here and false in AnyOf.
    const std::size_t count = static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height);
    for (std::size_t i = 0; i < count; ++i)
        if (pixels[i] != colour) return false;
    return true;
}

bool AnyOf(const std::uint32_t* pixels, const Box& box, std::uint32_t colour) {
    const std::size_t count = static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height);
    for (std::size_t i = 0; i < count; ++i)
        if (pixels[i] == colour) return true;
    return false;
}

// --- Programs -----------------------------------------------------------------------------------------

std::uint64_t CpuNs(pid_t pid) {
    std::uint64_t total = 0;
    std::error_code ignored;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // Only living threads are listed; with the error code, a vanished process yields no entries
    // and a total of 0.
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t onCpu = 0;
        if (in >> onCpu) total += onCpu;
    }
    return total;
}

long PeakRssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long kib = 0;
            fields >> kib;
            return kib;
        }
    }
    return 0;
}

std::string MemoryLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line, result;
    while (std::getline(in, line))
        for (const char* name : {"VmHWM:", "VmRSS:", "RssAnon:", "RssFile:", "RssShmem:"})
            if (line.rfind(name, 0) == 0) {
                // The entries come out in the order of the status file, not of the name list.
                std::istringstream fields(line.substr(std::strlen(name)));
                long kib = 0;
                fields >> kib;
                result += std::string(name) + " " + std::to_string(kib) + " kB  ";
            }
    return result;
}

pid_t StartCpuHog() {
    const pid_t pid = fork();
    if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0) {
        // volatile keeps the endless loop doing real work; the child never returns to the caller's
        // code.
        volatile std::uint64_t spin = 0;
        for (;;) spin = spin + 1;
    }
    return pid;
}

void StopCpuHog(pid_t pid) {
    // kill would take 0 or a negative pid as a whole group of processes.
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace figures
