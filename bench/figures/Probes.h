// What the whole-program figures read from outside a program: the X server's pixels, the program's CPU time and memory.
#pragma once

#include "XSession.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;
struct _XImage;  // NOLINT(bugprone-reserved-identifier) Xlib's own name for an XImage

namespace figures {

// Milliseconds on CLOCK_MONOTONIC.
double NowMs();
// Sleeps this long, with the thread's timer slack cut to a microsecond so short sleeps stay short.
void SleepMs(double ms);

// A rectangle of the screen: the harness's own.
using Box = xsession::Rect;

// Reads rectangles of the root window into shared memory (MIT-SHM), or with plain XGetImage where the
// server lacks it. One read is one round trip: its pixels are what the server showed at some moment
// between the call and its return.
class ScreenReader {
public:
    ScreenReader(_XDisplay* display, int maxWidth, int maxHeight);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // 0xRRGGBB pixels, box.width per row, valid until the next read.
    const std::uint32_t* Read(const Box& box);
    bool SharedMemory() const { return shared_; }

private:
    _XImage* ImageFor(int width, int height);

    _XDisplay* display_;
    bool shared_ = false;
    void* segment_ = nullptr;  // an XShmSegmentInfo
    std::map<std::pair<int, int>, _XImage*> images_;
    std::vector<std::uint32_t> pixels_;
};

bool AllOf(const std::uint32_t* pixels, const Box& box, std::uint32_t colour);
bool AnyOf(const std::uint32_t* pixels, const Box& box, std::uint32_t colour);

// One program started by us, its output kept in a file; ended (SIGTERM, then SIGKILL) by its PID.
class Process {
public:
    Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment, const std::filesystem::path& log);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Ends it if it still runs; returns its wait status.
    int Stop();
    // Waits for it to end by itself.
    int Wait();

private:
    pid_t pid_ = 0;
    bool reaped_ = false;
    int status_ = 0;
};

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
