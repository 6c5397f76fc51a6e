// run_reaped COMMAND [ARGUMENT...]: runs COMMAND as the child of a reaper, so that every daemon it
// starts that detaches (Wine's server and services, say) comes back to this program instead of
// init; when COMMAND ends, ends by their process ids whatever of its descendants still run, and
// exits as COMMAND did. Interrupting or terminating this program passes the signal to COMMAND.
#include "Descendants.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

volatile sig_atomic_t command = 0;

void PassOn(int number) {
    if (command > 0) ::kill(command, number);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: run_reaped COMMAND [ARGUMENT...]\n";
        return 2;
    }
    klikolov::testkit::BecomeSubreaper();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("run_reaped: fork");
        return 1;
    }
    if (pid == 0) {
        ::execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    command = pid;
    struct sigaction passOn{};
    passOn.sa_handler = PassOn;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(number, &passOn, nullptr);

    // Orphans that come back to us and end are reaped as they end, not when the command does: a
    // daemon restarted again and again (a service its bus activates) would otherwise fill the
    // process table with zombies.
    int status = 0;
    for (;;) {
        int ended = 0;
        const pid_t reaped = ::waitpid(-1, &ended, 0);
        if (reaped == pid) {
            status = ended;
            break;
        }
        if (reaped < 0 && errno != EINTR) {
            std::perror("run_reaped: waitpid");
            return 1;
        }
    }
    command = 0;
    for (const std::string& process : klikolov::testkit::EndDescendants(klikolov::testkit::Milliseconds(5000)))
        std::cerr << "run_reaped: ended " << process << ", left running by " << argv[1] << '\n';
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
