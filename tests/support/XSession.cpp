// A private X server with one program on it: starting and ending both, real input, pixels read back.
#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

// The constructor starts an Xvfb of its own and opens the display connection that the window,
// input and pixel methods share; Launch then starts the program with DISPLAY naming that server.
// Both processes come from Spawn, which reports a failed start as an exception, and write into log
// files in a temporary session folder. Windows are found by walking the server's window tree,
// input goes in through XTEST, and pixels are read from the root window. Waits poll through
// WaitUntil. The destructor ends the program, then the server, and removes the folder, so
// ProgramOutput has to be read before that.
extern char** environ;

namespace xsession {

namespace {

constexpr Milliseconds kServerStartTimeout{10000};
// This and the next are how long SIGTERM gets in Terminate before SIGKILL follows.
constexpr Milliseconds kProgramTermTimeout{2000};
constexpr Milliseconds kServerTermTimeout{3000};

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("XSession: " + what); }

// Reads errno on entry, so a caller has to come here before another call can change it.
[[noreturn]] void FailErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), "XSession: " + what);
}

// Windows come and go while the tree is walked; their errors are expected, not fatal.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    // The source is left with -1, so just one of the two objects closes the descriptor.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    // Setting -1 makes a second call harmless: the destructor then cannot close a number the
    // process has since given to another file.
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Close-on-exec keeps this descriptor itself out of the children; they get the log through the
// dup2 copies in Spawn, which do not carry the flag.
Fd OpenLog(const std::filesystem::path& file) {
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.Get() < 0) FailErrno("cannot create " + file.string());
    return fd;
}

// Starts a program with standard input from /dev/null and both outputs into `output`. `inherit`, if
// not -1, stays open in the child under its own number. Throws if the program cannot be executed.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int output,
            int inherit = -1) {
    // Both pointer arrays are built before the fork, because the child may not allocate memory.
    // They point into the caller's strings and end with a null pointer, for which the extra place
    // is reserved. The casts only satisfy exec's signature; it does not write to the strings.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    env.reserve(environment.size() + 1);
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    Fd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (devNull.Get() < 0) FailErrno("cannot open /dev/null");
    // The child reports a failed exec through this pipe; a successful exec closes it silently.
    int execPipe[2];
    if (::pipe2(execPipe, O_CLOEXEC) != 0) FailErrno("pipe");
    Fd execRead(execPipe[0]);
    Fd execWrite(execPipe[1]);

    const pid_t pid = ::fork();
    if (pid < 0) FailErrno("fork");
    // In the child, `inherit` loses its close-on-exec flag; the parent's own copy keeps it, so
    // processes started later do not get that descriptor.
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        if (::dup2(devNull.Get(), STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
            ::dup2(output, STDERR_FILENO) < 0 || (inherit >= 0 && ::fcntl(inherit, F_SETFD, 0) != 0)) {
            // Saved first, as write may change errno.
            const int error = errno;
            (void)!::write(execWrite.Get(), &error, sizeof error);
            ::_exit(127);
        }
        ::execvpe(args[0], args.data(), env.data());
        // Reached only if the exec failed, since a successful one does not return.
        const int error = errno;
        (void)!::write(execWrite.Get(), &error, sizeof error);
        ::_exit(127);
    }
    // The parent has to give up its own write end: while it is open, the read below would never
    // see the end of the pipe after a successful exec and would block for good.
    execWrite.Reset();
    int error = 0;
    ssize_t got;
    do {
        got = ::read(execRead.Get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    // A whole int means the child failed before or at the exec; nothing read means the program is
    // running. The failed child is reaped here so that it does not stay a zombie.
    if (got == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Set after waitpid, which may change errno, so that the exception carries the child's
        // error.
        errno = error;
        FailErrno("cannot start " + argv.front());
    }
    return pid;
}

// The current environment with the given variables replaced or added.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    // Replaced variables are dropped from the copy and the new ones appended at the end: a change
    // {"DISPLAY", ":5"} leaves out "DISPLAY=:0" and adds "DISPLAY=:5". This process's own
    // environment stays as it is.
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // An entry without '=' counts as a name as a whole, since find then gives npos.
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced =
            std::any_of(changes.begin(), changes.end(), [&](const auto& change) { return change.first == name; });
        if (!replaced) result.push_back(entry);
    }
    for (const auto& [name, value] : changes) result.push_back((name + '=').append(value));
    return result;
}

// Waits for the child, polling; true and the status if it ended within the timeout.
std::optional<int> Reap(pid_t pid, Milliseconds timeout) {
    // Stays empty on a timeout, but also when waitpid fails because the child was already reaped,
    // so an empty result does not prove that the child still runs.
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

// Ends a child of ours: SIGTERM, then SIGKILL if it does not go.
std::optional<int> Terminate(pid_t pid, Milliseconds grace) {
    ::kill(pid, SIGTERM);
    // Reap also collects the child, so the SIGKILL below is sent only when no status came within
    // the grace time.
    if (auto status = Reap(pid, grace)) return status;
    ::kill(pid, SIGKILL);
    int status = 0;
    // This wait has no time limit, as a process cannot catch or ignore SIGKILL.
    if (::waitpid(pid, &status, 0) == pid) return status;
    return std::nullopt;
}

// Prefers the UTF-8 title in _NET_WM_NAME and falls back to the older WM_NAME, which XFetchName
// reads. A window with neither, or one that has gone, gives an empty string.
std::string TitleOf(::Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        std::string title(reinterpret_cast<const char*>(data), count);
        // Freed before the type is checked, so a property of the wrong type or format does not
        // leak on the way to the fallback.
        XFree(data);
        if (type == utf8 && format == 8) return title;
    }
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The direct children, bottom of the stack first. A window that has gone gives an empty list, as
// does one without children, where Xlib hands back a null pointer and there is nothing to free.
std::vector<Window> ChildrenOf(::Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        result.assign(children, children + count);
        if (children) XFree(children);
    }
    return result;
}

// One colour channel of a pixel, scaled to eight bits.
Rgb Channel(unsigned long pixel, unsigned long mask) {
    // Without this the search for the mask's lowest set bit would never find one.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1UL)) ++shift;
    // With a mask of 0xF800 the shift is 11 and max is 31, so a value of 31 becomes 255 and 16
    // becomes 16 * 255 / 31 = 131.
    const unsigned long max = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<Rgb>(value * 255UL / max);
}

}  // namespace

// ------------------------------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& out, Point p) { return out << '(' << p.x << ", " << p.y << ')'; }
std::ostream& operator<<(std::ostream& out, Size s) { return out << s.width << " x " << s.height; }
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ')';
}

// Prints a hash in place of the pixels, so two images of one size but different content can be
// told apart in a test's message. The stream is left in decimal afterwards.
std::ostream& operator<<(std::ostream& out, const Image& image) {
    std::uint64_t digest = 1469598103934665603ULL;  // FNV-1a over the pixels
    for (Rgb p : image.pixels_) digest = (digest ^ p) * 1099511628211ULL;
    return out << image.width_ << " x " << image.height_ << " image #" << std::hex << digest << std::dec;
}

Image::Image(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    // Checks the member, since the parameter has been moved from by now. Pixel access relies on
    // this match of size and pixel count.
    if (pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        Fail("an image's pixels do not match its size");
}

// True for an image without pixels, where Any is false.
bool Image::All(Rgb colour) const {
    return std::all_of(pixels_.begin(), pixels_.end(), [colour](Rgb p) { return p == colour; });
}

bool Image::Any(Rgb colour) const { return std::find(pixels_.begin(), pixels_.end(), colour) != pixels_.end(); }

std::optional<Rect> Image::Bounds(Rgb colour) const {
    // The limits start outside the image, so the first match sets all four, and a `right` still at
    // -1 means there was none. Matches at x 3 and 5 on row 2 alone give a box at (3, 2), 3 wide
    // and 1 high: the ends are inclusive, hence the + 1.
    int left = width_, top = height_, right = -1, bottom = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (Pixel(x, y) == colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

// The rectangle may touch the right and bottom edges and may be empty, but one that reaches
// outside throws; it is not cut to fit.
Image Image::Crop(Rect r) const {
    if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.x + r.width > width_ || r.y + r.height > height_)
        Fail("a crop outside the image");
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) pixels.push_back(Pixel(x, y));
    return Image(r.width, r.height, std::move(pixels));
}

// Writes a binary PPM, three bytes a pixel with red first: 0x2050A0 becomes 20 50 A0. If the file
// cannot be opened, the stream is in a failed state, the writes do nothing and the result is
// false.
bool Image::WritePpm(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width_ << ' ' << height_ << "\n255\n";
    for (Rgb p : pixels_) {
        const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                             static_cast<char>(p & 0xFF)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

// ------------------------------------------------------------------------------------------------------

bool ExitStatus::Exited() const { return WIFEXITED(raw); }
// -1 cannot be mistaken for a real exit code, as those run from 0 to 255.
int ExitStatus::Code() const { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }
bool ExitStatus::Signalled() const { return WIFSIGNALED(raw); }
int ExitStatus::Signal() const { return WIFSIGNALED(raw) ? WTERMSIG(raw) : 0; }

std::string ExitStatus::Describe() const {
    if (Exited()) return "exited with code " + std::to_string(Code());
    if (Signalled()) return "ended by signal " + std::to_string(Signal()) + " (" + ::strsignal(Signal()) + ")";
    return "ended with wait status " + std::to_string(raw);
}

// ------------------------------------------------------------------------------------------------------

bool IsInk(Rgb p) { return ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80; }

// Looks at whole columns (`alongX`) or whole rows; one dark pixel anywhere across makes the line
// count as ink. Both ends of a run are inclusive. A line joins the last run if it is at most
// `minGap` past its end: with minGap 3 and ink at 2, 3, 6 and 10, 6 - 3 = 3 joins and 10 - 6 = 4
// does not, giving (2, 6) and (10, 10). With minGap 0 even neighbouring lines stay apart.
std::vector<std::pair<int, int>> InkRuns(const Image& image, bool alongX, int minGap) {
    const int lines = alongX ? image.Width() : image.Height();
    const int across = alongX ? image.Height() : image.Width();
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < lines; ++i) {
        bool ink = false;
        for (int j = 0; j < across && !ink; ++j) ink = IsInk(alongX ? image.Pixel(i, j) : image.Pixel(j, i));
        if (!ink) continue;
        if (!runs.empty() && i - runs.back().second <= minGap)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

bool WaitUntil(const std::function<bool()>& predicate, Milliseconds timeout, Milliseconds poll) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Tested before the deadline, so a timeout of zero still makes one attempt, which Reap and
        // ProgramRunning rely on. The predicate's own running time is not cut short.
        if (predicate()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll);
    }
}

// ------------------------------------------------------------------------------------------------------

XSession::XSession(Size screen) : screen_(screen) {
    // The destructor does not run for an object whose constructor throws, so a half-done start is
    // cleaned up here. EndServer copes with any stage of it, and the folder's name is still empty
    // if mkdtemp failed.
    try {
        StartServer();
    } catch (...) {
        EndServer();
        std::error_code ignored;
        if (!sessionDir_.empty()) std::filesystem::remove_all(sessionDir_, ignored);
        throw;
    }
}

XSession::~XSession() {
    // The program goes first, while its display still exists; otherwise it would lose its
    // connection and end for that reason.
    EndProgram();
    EndServer();
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::filesystem::remove_all(sessionDir_, ignored);
}

void XSession::StartServer() {
    // mkdtemp writes the chosen name over the X's, so it needs a string of our own that it can
    // change.
    std::string pattern = (std::filesystem::temp_directory_path() / "xsession-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) FailErrno("cannot create a temporary folder");
    sessionDir_ = pattern;  // mkdtemp makes it 0700
    runtimeDir_ = sessionDir_ / "runtime";
    // Launch hands this folder to the program as XDG_RUNTIME_DIR, which has to be accessible to
    // its owner alone.
    if (::mkdir(runtimeDir_.c_str(), 0700) != 0) FailErrno("cannot create " + runtimeDir_.string());

    // Xvfb picks a free display number itself and writes it into this pipe.
    int displayPipe[2];
    if (::pipe2(displayPipe, O_CLOEXEC) != 0) FailErrno("pipe");
    Fd displayRead(displayPipe[0]);
    Fd displayWrite(displayPipe[1]);
    Fd log = OpenLog(sessionDir_ / "xvfb.log");
    const std::string screen = std::to_string(screen_.width) + "x" + std::to_string(screen_.height) + "x24";
    // The write end keeps its number in the child, so the number can be passed as text after
    // -displayfd. With -noreset the server keeps its state when its last client disconnects.
    serverPid_ = Spawn({"Xvfb", "-displayfd", std::to_string(displayWrite.Get()), "-screen", "0", screen, "-noreset",
                        "-nolisten", "tcp"},
                       EnvironmentWith({}), log.Get(), displayWrite.Get());
    // With our copy closed, the server holds the only write end, so its early death shows below as
    // the end of the pipe and not as a timeout.
    displayWrite.Reset();

    std::string number;
    const auto deadline = Clock::now() + kServerStartTimeout;
    // The number may arrive in pieces; the newline tells that it is complete.
    while (number.empty() || number.back() != '\n') {
        // Worked out afresh each round, so interrupted or partial reads cannot stretch the total
        // wait. When poll times out, the next round ends here.
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) Fail("Xvfb did not report its display in time");
        pollfd p{displayRead.Get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) FailErrno("poll");
        if (ready == 0) continue;
        char buffer[32];
        const ssize_t got = ::read(displayRead.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // The server's own words go into the exception, because the log is deleted with the
            // session folder.
            std::ifstream in(sessionDir_ / "xvfb.log");
            Fail("Xvfb ended before reporting its display: " +
                 std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    // Drops the newline: "7\n" becomes the display name ":7".
    number.pop_back();
    displayName_ = ":" + number;

    // Xlib's default handler ends the process on a protocol error. This setting holds for the
    // whole process, and it lets a query on a vanished window simply return failure, which the
    // methods below depend on.
    XSetErrorHandler(IgnoreXError);
    display_ = XOpenDisplay(displayName_.c_str());
    if (!display_) Fail("cannot open display " + displayName_);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor))
        Fail("the X server has no XTEST extension");
    // From here on the size is what the server reports, and Capture checks against it.
    screen_ = {DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
}

void XSession::EndProgram() {
    // A program already reaped is not signalled, since its pid may belong to another process by
    // then. The pid is kept, so the status can still be asked for and Launch still refuses a
    // second program.
    if (programPid_ > 0 && !programExit_) {
        if (auto status = Terminate(programPid_, kProgramTermTimeout)) programExit_ = ExitStatus{*status};
    }
}

void XSession::EndServer() {
    // The connection is closed before the server ends, because Xlib by default exits the process
    // when it finds its connection broken.
    if (display_) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (serverPid_ > 0) {
        Terminate(serverPid_, kServerTermTimeout);
        serverPid_ = 0;
    }
}

// Sends the buffered requests and waits until the server has handled them. It does not wait for
// the program to react; tests have to wait for that themselves.
void XSession::Sync() { XSync(display_, False); }

XWindowId XSession::Root() const { return DefaultRootWindow(display_); }

// --- The program --------------------------------------------------------------------------------------

void XSession::Launch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    if (programPid_ > 0) Fail("a session runs one program");
    std::vector<std::pair<std::string, std::string>> changes{{"DISPLAY", displayName_},
                                                             {"XDG_RUNTIME_DIR", runtimeDir_.string()}};
    changes.insert(changes.end(), environment.begin(), environment.end());
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Fd log = OpenLog(sessionDir_ / "program.log");
    programPid_ = Spawn(argv, EnvironmentWith(changes), log.Get());
}

// A single probe without waiting. If the program has ended, the probe reaps it and WaitForExit
// keeps the status for later calls.
bool XSession::ProgramRunning() { return programPid_ > 0 && !WaitForExit(Milliseconds(0)); }

std::optional<ExitStatus> XSession::WaitForExit(Milliseconds timeout) {
    // A child can be reaped only once, so later calls get the stored status. Before Launch the
    // result is empty.
    if (programExit_ || programPid_ <= 0) return programExit_;
    if (auto status = Reap(programPid_, timeout)) programExit_ = ExitStatus{*status};
    return programExit_;
}

std::string XSession::ProgramOutput() const {
    // Holds standard output and standard error together, as far as the program has written them
    // when this is called.
    std::ifstream in(sessionDir_ / "program.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- Windows ------------------------------------------------------------------------------------------

std::optional<WindowInfo> XSession::Info(XWindowId window) {
    XWindowAttributes attributes{};
    // The window may vanish between any two requests, so each failure gives an empty result, not
    // an exception.
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    WindowInfo info;
    info.id = window;
    info.title = TitleOf(display_, window);
    // Viewable means that its ancestors are mapped as well, not just the window itself.
    info.mapped = attributes.map_state == IsViewable;
    info.overrideRedirect = attributes.override_redirect;
    Window child = 0;
    int x = 0, y = 0;
    // The attributes give a position relative to the parent, which can be a window manager's
    // frame, so the window's own origin is translated to the root.
    if (!XTranslateCoordinates(display_, window, Root(), 0, 0, &x, &y, &child)) return std::nullopt;
    info.geometry = {x, y, attributes.width, attributes.height};
    return info;
}

std::vector<WindowInfo> XSession::TopLevelWindows() {
    std::vector<WindowInfo> result;
    // Only direct children of the root are listed, so a window inside a window manager's frame is
    // not; FindWindow searches further down. Windows that vanish meanwhile are left out.
    for (Window window : ChildrenOf(display_, Root()))
        if (auto info = Info(window)) result.push_back(*info);
    return result;
}

std::optional<XWindowId> XSession::FindWindow(const std::string& title) {
    // A depth-first search that takes the last entry first, so of several windows with the same
    // exact title one higher in the stack is found before one below it.
    std::vector<Window> pending = ChildrenOf(display_, Root());
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        XWindowAttributes attributes{};
        // The whole subtree is skipped with the window, as nothing inside an unviewable window is
        // viewable.
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) continue;
        if (TitleOf(display_, window) == title) return window;
        const std::vector<Window> children = ChildrenOf(display_, window);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return std::nullopt;
}

std::optional<XWindowId> XSession::WaitForWindow(const std::string& title, Milliseconds timeout) {
    std::optional<XWindowId> found;
    WaitUntil([&] { return (found = FindWindow(title)).has_value(); }, timeout);
    return found;
}

std::optional<WindowInfo> XSession::WaitForNewPopup(const std::vector<WindowInfo>& before, Milliseconds timeout) {
    std::optional<WindowInfo> found;
    WaitUntil(
        [&] {
            for (const WindowInfo& w : TopLevelWindows()) {
                // Menus and other popups set override-redirect to bypass the window manager;
                // ordinary windows do not.
                if (!w.mapped || !w.overrideRedirect) continue;
                // A window known from before counts as new if it was unmapped then, since a
                // program may show the same popup window again. The caller therefore has to take
                // `before` ahead of opening the popup.
                const bool wasMapped = std::any_of(before.begin(), before.end(),
                                                   [&](const WindowInfo& b) { return b.id == w.id && b.mapped; });
                if (!wasMapped) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool XSession::IsMapped(XWindowId window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

Rect XSession::Geometry(XWindowId window) {
    auto info = Info(window);
    if (!info) Fail("no such window");
    return info->geometry;
}

Point XSession::ToRoot(XWindowId window, Point p) {
    Window child = 0;
    Point result;
    if (!XTranslateCoordinates(display_, window, Root(), p.x, p.y, &result.x, &result.y, &child))
        Fail("cannot translate window coordinates");
    return result;
}

void XSession::Focus(XWindowId window) {
    // The server refuses the focus to a window that is not viewable, and the error handler drops
    // that error, so a caller has to check the focus if it matters.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    Sync();
}

// Asks as a window manager does for a close box: the program gets WM_DELETE_WINDOW and decides
// itself, so the window may stay open. With an empty event mask the message goes to the client
// that created the window.
void XSession::RequestClose(XWindowId window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    Sync();
}

// --- Input --------------------------------------------------------------------------------------------

void XSession::KeyChord(const std::vector<XKeySym>& keys) {
    // All keys are looked up before the first is pressed, so an unknown one throws without leaving
    // others held down.
    std::vector<unsigned int> codes;
    for (XKeySym key : keys) {
        // Only the key that carries the symbol is found; a Shift it may need is not added and has
        // to be in the chord.
        const KeyCode code = XKeysymToKeycode(display_, key);
        if (code == 0) Fail("no key for keysym " + std::to_string(key));
        codes.push_back(code);
    }
    for (unsigned int code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
    // Released in reverse, so for Control and n the modifier is still down when n comes up.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display_, *code, False, CurrentTime);
    Sync();
}

void XSession::MoveTo(Point root) {
    // Screen -1 stands for the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, root.x, root.y, CurrentTime);
    Sync();
}

void XSession::MoveTo(XWindowId window, Point p) { MoveTo(ToRoot(window, p)); }

void XSession::ButtonDown(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), True, CurrentTime);
    Sync();
}

void XSession::ButtonUp(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), False, CurrentTime);
    Sync();
}

void XSession::Click(Point root, int button) {
    // A button event carries no position; it lands wherever the pointer is, so the move comes
    // first.
    MoveTo(root);
    ButtonDown(button);
    ButtonUp(button);
}

void XSession::Click(XWindowId window, Point p, int button) { Click(ToRoot(window, p), button); }

// --- Pixels -------------------------------------------------------------------------------------------

Image XSession::Capture(Rect r) {
    if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.x + r.width > screen_.width ||
        r.y + r.height > screen_.height)
        Fail("a capture outside the screen");
    // Reading the root gives what is visible on the screen, including windows that overlap each
    // other.
    XImage* image = XGetImage(display_, Root(), r.x, r.y, static_cast<unsigned int>(r.width),
                              static_cast<unsigned int>(r.height), AllPlanes, ZPixmap);
    if (!image) Fail("cannot read the screen");
    std::vector<Rgb> pixels(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    // Tells whether a row in memory already has the layout of Rgb and can be copied whole; other
    // formats go pixel by pixel through Channel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0x00FF00 && image->blue_mask == 0x0000FF;
    for (int y = 0; y < r.height; ++y) {
        Rgb* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width);
        if (direct) {
            // Copied row by row, as the image's rows may be padded to more than the width.
            std::memcpy(out, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                        static_cast<std::size_t>(r.width) * sizeof(Rgb));
            // The top byte is unused and may hold anything; cleared, so that comparing with a
            // colour works.
            for (int x = 0; x < r.width; ++x) out[x] &= 0xFFFFFF;
        } else {
            for (int x = 0; x < r.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out[x] = Channel(p, image->red_mask) << 16 | Channel(p, image->green_mask) << 8 |
                         Channel(p, image->blue_mask);
            }
        }
    }
    XDestroyImage(image);
    return Image(r.width, r.height, std::move(pixels));
}

Image XSession::Capture(XWindowId window, Rect r) {
    // Taken from the screen, so a window lying on top shows in the result, and a part beyond the
    // screen's edge throws.
    const Point origin = ToRoot(window, {r.x, r.y});
    return Capture(Rect{origin.x, origin.y, r.width, r.height});
}

Rgb XSession::PixelAt(XWindowId window, Point p) { return Capture(window, Rect{p.x, p.y, 1, 1}).Pixel(0, 0); }

std::optional<Point> XSession::FindWhiteAreaBelowTop(XWindowId window) {
    const Rect g = Geometry(window);
    const Image image = Capture(window, Rect{0, 0, g.width, g.height});
    // The first row that is white across the full width, in window coordinates: below a menu bar
    // of 24 rows that each have another colour in them, the result is (0, 24).
    for (int y = 0; y < image.Height(); ++y) {
        bool white = true;
        for (int x = 0; x < image.Width() && white; ++x) white = image.Pixel(x, y) == kWhite;
        if (white) return Point{0, y};
    }
    return std::nullopt;
}

}  // namespace xsession
