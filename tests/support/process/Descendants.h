// Every process a test starts, however it detaches. A test program that is its descendants' reaper
// (PR_SET_CHILD_SUBREAPER) gets back, as its own children, the daemons that leave their parents
// (a session bus's services, an accessibility bus, Wine's server and services) instead of init, so
// that it can end them by their process ids when it is done.
#pragma once

#include "Process.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace klikolov::testkit {

// Makes this process the reaper of all it starts from now on; throws if the system refuses.
void BecomeSubreaper();

// This process's living children (with PR_SET_CHILD_SUBREAPER: also its orphaned descendants).
std::vector<pid_t> Children();

// Ends every child of this process, and each descendant that comes back to it as its parent ends,
// by its process id: SIGTERM, then SIGKILL for what still runs after the grace time; reaps them
// all. Returns what it found still running, as "name (pid)".
std::vector<std::string> EndDescendants(Milliseconds grace);

}  // namespace klikolov::testkit
