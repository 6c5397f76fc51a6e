// What the whole-program figures read from outside a program: its CPU time and memory, and the clock.
#pragma once

#include "XSession.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace figures {

// Milliseconds on CLOCK_MONOTONIC.
double NowMs();
// Sleeps this long, with the thread's timer slack cut to a microsecond so short sleeps stay short.
void SleepMs(double ms);

// A rectangle of the screen: the harness's own.
using Box = klikolov::testkit::Rect;

bool AllOf(const std::uint32_t* pixels, const Box& box, std::uint32_t colour);
bool AnyOf(const std::uint32_t* pixels, const Box& box, std::uint32_t colour);

// Nanoseconds the process's threads have spent on a CPU, summed from /proc/<pid>/task/*/schedstat.
std::uint64_t CpuNs(pid_t pid);
// The process's peak resident set in KiB (VmHWM in /proc/<pid>/status); 0 if unknown.
long PeakRssKiB(pid_t pid);
// Its memory lines (VmHWM, VmRSS, RssAnon, RssFile, RssShmem) on one line, for looking closer.
std::string MemoryLine(pid_t pid);

// A child that burns one CPU until it is killed.
pid_t StartCpuHog();
void StopCpuHog(pid_t pid);

}  // namespace figures
