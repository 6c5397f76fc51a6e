// Ending a test's descendants by their process ids.
#include "Descendants.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <thread>

namespace klikolov::testkit {

void BecomeSubreaper() {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        throw std::system_error(errno, std::generic_category(), "descendants: PR_SET_CHILD_SUBREAPER");
}

std::vector<pid_t> Children() {
    // Each thread's children are listed under it; orphans come back to one of them.
    std::set<pid_t> children;
    const std::filesystem::path tasks = "/proc/self/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream list(task.path() / "children");
        if (!list) throw std::runtime_error("descendants: cannot read " + (task.path() / "children").string());
        pid_t pid = 0;
        while (list >> pid) children.insert(pid);
    }
    return {children.begin(), children.end()};
}

namespace {

std::string NameOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return (name.empty() ? std::string("?") : name) + " (" + std::to_string(pid) + ")";
}

// Reaps every child that has ended; true when no child is left at all.
bool ReapEnded() {
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid > 0) continue;
        return pid < 0 && errno == ECHILD;
    }
}

}  // namespace

std::vector<std::string> EndDescendants(Milliseconds grace) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> found;
    std::set<pid_t> asked;
    const auto deadline = Clock::now() + grace;
    while (!ReapEnded()) {
        // Each child is asked once to end; after the grace time, whatever is still there (and
        // whatever comes back to us from then on) is forced.
        const bool force = Clock::now() >= deadline;
        for (const pid_t pid : Children()) {
            if (force) {
                ::kill(pid, SIGKILL);
            } else if (asked.insert(pid).second) {
                found.push_back(NameOf(pid));
                ::kill(pid, SIGTERM);
            }
        }
        std::this_thread::sleep_for(Milliseconds(10));
    }
    return found;
}

}  // namespace klikolov::testkit
