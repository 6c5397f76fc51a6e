// Pixels from the X server, CPU time and memory from /proc, and the programs under measurement.
#include "Probes.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace figures {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void SleepMs(double ms) {
    static const bool slack = [] { return prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0; }();
    (void)slack;
    if (ms <= 0) return;
    const double whole = std::floor(ms / 1e3);
    timespec t{static_cast<time_t>(whole), static_cast<long>((ms - whole * 1e3) * 1e6)};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// --- Pixels -------------------------------------------------------------------------------------------

ScreenReader::ScreenReader(_XDisplay* display, int maxWidth, int maxHeight) : display_(display) {
    pixels_.resize(static_cast<std::size_t>(maxWidth) * static_cast<std::size_t>(maxHeight));
    if (!XShmQueryExtension(display_)) return;
    auto* info = new XShmSegmentInfo{};
    const std::size_t bytes = pixels_.size() * sizeof(std::uint32_t);
    info->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info->shmid < 0) {
        delete info;
        return;
    }
    info->shmaddr = static_cast<char*>(shmat(info->shmid, nullptr, 0));
    info->readOnly = False;
    const bool mapped = reinterpret_cast<std::intptr_t>(info->shmaddr) != -1;  // shmat fails with (void*)-1
    const bool attached = mapped && XShmAttach(display_, info);
    XSync(display_, False);
    // Marked for removal at once: it goes away with the last detach, even if we are killed.
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (mapped) shmdt(info->shmaddr);
        delete info;
        return;
    }
    segment_ = info;
    shared_ = true;
}

ScreenReader::~ScreenReader() {
    for (auto& [size, image] : images_) {
        image->data = nullptr;  // the segment is not the image's to free
        XDestroyImage(image);
    }
    if (auto* info = static_cast<XShmSegmentInfo*>(segment_)) {
        XShmDetach(display_, info);
        XSync(display_, False);
        shmdt(info->shmaddr);
        delete info;
    }
}

_XImage* ScreenReader::ImageFor(int width, int height) {
    auto& image = images_[{width, height}];
    if (!image) {
        auto* info = static_cast<XShmSegmentInfo*>(segment_);
        const int screen = DefaultScreen(display_);
        image = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, nullptr, info,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image) throw std::runtime_error("XShmCreateImage failed");
        image->data = info->shmaddr;
    }
    return image;
}

const std::uint32_t* ScreenReader::Read(const Box& box) {
    const std::size_t count = static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height);
    if (count > pixels_.size()) throw std::runtime_error("a read larger than the reader was made for");
    const Window root = DefaultRootWindow(display_);
    XImage* image = nullptr;
    if (shared_) {
        image = ImageFor(box.width, box.height);
        if (!XShmGetImage(display_, root, image, box.x, box.y, AllPlanes))
            throw std::runtime_error("XShmGetImage failed");
    } else {
        image = XGetImage(display_, root, box.x, box.y, static_cast<unsigned>(box.width),
                          static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
        if (!image) throw std::runtime_error("XGetImage failed");
    }
    if (image->bits_per_pixel != 32 || image->red_mask != 0xFF0000 || image->green_mask != 0x00FF00 ||
        image->blue_mask != 0x0000FF)
        throw std::runtime_error("the screen is not 24-bit RGB in 32-bit pixels");
    for (int y = 0; y < box.height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) *
                                                                                  image->bytes_per_line);
        std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width);
        for (int x = 0; x < box.width; ++x) out[x] = in[x] & 0xFFFFFF;
    }
    if (!shared_) XDestroyImage(image);
    return pixels_.data();
}

bool AllOf(const std::uint32_t* pixels, const Box& box, std::uint32_t colour) {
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

Process::Process(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment,
                 const std::filesystem::path& log) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& change : environment) replaced = replaced || change.first == name;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : environment) env.push_back((name + '=').append(value));
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start " + program.string());
}

Process::~Process() { Stop(); }

bool Process::Running() {
    if (reaped_) return false;
    const pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_ || r < 0) reaped_ = true;
    return !reaped_;
}

int Process::Stop() {
    if (!Running()) return status_;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 2000 && Running(); ++i) SleepMs(1);
    if (Running()) {
        kill(pid_, SIGKILL);
        return Wait();
    }
    return status_;
}

int Process::Wait() {
    if (!reaped_) {
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    return status_;
}

std::uint64_t CpuNs(pid_t pid) {
    std::uint64_t total = 0;
    std::error_code ignored;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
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
        volatile std::uint64_t spin = 0;
        for (;;) spin = spin + 1;
    }
    return pid;
}

void StopCpuHog(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace figures
