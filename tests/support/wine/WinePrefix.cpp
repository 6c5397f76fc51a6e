// A fresh Wine prefix of a test's own: set up, its programs run on the test's X server, its registry
// read through reg's exports, its files listed, and everything Wine started ended at the end.
#include "WinePrefix.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace klikolov::testkit {

namespace {

using namespace std::chrono_literals;

// The first start of Wine in a new prefix sets up its services and registry.
constexpr auto kSetUp = 180s;
constexpr auto kSettle = 60s;

// A .reg file's value lines: "Name"="text with \\ and \" escaped", "Name"=dword:0000007d.
RegistryValues ParseValues(const std::string& text) {
    RegistryValues values;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] != '"') continue;
        // A quoted string from `i` on, unescaped; `i` is left after its closing quote.
        const auto unquote = [&](std::size_t& i) {
            std::string out;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                out += line[i];
            }
            ++i;
            return out;
        };
        std::size_t i = 0;
        const std::string name = unquote(i);
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        values[name] = i < line.size() && line[i] == '"' ? unquote(i) : line.substr(i);
    }
    return values;
}

std::string WindowsPath(const std::filesystem::path& unixPath) {
    std::string path = "Z:" + unixPath.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace

std::string Utf8FromUtf16(const std::string& bytes) {
    std::string text;
    std::size_t i = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0;
    const auto unit = [&](std::size_t at) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

WinePrefix::WinePrefix(XSession& session, std::filesystem::path wine, std::filesystem::path wineserver)
    : session_(session), wine_(std::move(wine)), wineserver_(std::move(wineserver)) {
    if (!std::filesystem::exists(wine_) || !std::filesystem::exists(wineserver_))
        throw std::runtime_error("Wine is not installed at " + wine_.string());
    std::string pattern = (std::filesystem::temp_directory_path() / "klikolov-wine-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for a Wine prefix");
    folder_ = pattern;
    prefix_ = folder_ / "prefix";
    home_ = folder_ / "home";
    scratch_ = folder_ / "scratch";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(scratch_);
    const auto booted = Run({"wineboot", "--init"}, kSetUp);
    if (!booted || !booted->Exited() || booted->Code() != 0)
        throw std::runtime_error("wineboot --init failed in " + prefix_.string());
    if (!WaitUntilIdle(kSettle)) throw std::runtime_error("Wine did not settle after creating its prefix");
}

WinePrefix::~WinePrefix() {
    EndAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::pair<std::string, std::string>> WinePrefix::Environment() const {
    return {
        {"WINEPREFIX", prefix_.string()},
        // The profile's folders (Desktop, Documents, ...) link here, not to the tester's home.
        {"HOME", home_.string()},
        // The caches of the libraries Wine draws with (Wine 10's Mesa keeps a shader cache) go to
        // the scratch folder, not into the home folder whose files the tests compare.
        {"XDG_CACHE_HOME", (scratch_ / "cache").string()},
        {"WINEDEBUG", "-all"},
        // No download prompts for .NET and the HTML engine, which nothing here uses, and no menu
        // entries on this machine's desktop for the shortcuts Windows programs make.
        {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"},
    };
}

std::unique_ptr<Process> WinePrefix::Start(const std::vector<std::string>& arguments, const std::string& logName) {
    return session_.Start(wine_, arguments, Environment(), logName);
}

std::optional<ExitStatus> WinePrefix::Run(const std::vector<std::string>& arguments, Milliseconds timeout) {
    auto process = Start(arguments, "wine-run-" + std::to_string(++runs_) + ".log");
    auto status = process->WaitForExit(timeout);
    if (!status) process->Stop();
    return status;
}

bool WinePrefix::WaitUntilIdle(Milliseconds timeout) {
    auto server = session_.Start(wineserver_, {"-w"}, Environment(), "wineserver-wait.log");
    const bool gone = server->WaitForExit(timeout).has_value();
    if (!gone) server->Stop();
    return gone;
}

void WinePrefix::EndAll() {
    auto kill = session_.Start(wineserver_, {"-k"}, Environment(), "wineserver-kill.log");
    kill->WaitForExit(kSettle);
    WaitUntilIdle(kSettle);
}

std::string WinePrefix::ProfileWindowsPath() const {
    for (const auto& entry : std::filesystem::directory_iterator(prefix_ / "drive_c" / "users"))
        if (entry.path().filename() != "Public") return "C:\\users\\" + entry.path().filename().string();
    throw std::runtime_error("the prefix has no user profile");
}

std::filesystem::path WinePrefix::ToUnix(const std::string& windowsPath) const {
    if (windowsPath.size() < 3 || (windowsPath.compare(0, 3, "C:\\") != 0 && windowsPath.compare(0, 3, "c:\\") != 0))
        throw std::invalid_argument("not a path on drive C: " + windowsPath);
    std::string rest = windowsPath.substr(3);
    for (char& c : rest)
        if (c == '\\') c = '/';
    return prefix_ / "drive_c" / rest;
}

std::optional<RegistryValues> WinePrefix::ReadKey(const std::string& key) {
    const auto file = scratch_ / ("key-" + std::to_string(runs_) + ".reg");
    std::filesystem::remove(file);
    // reg export, a console program: Wine 10's regedit /E asks in a message box when the key is
    // missing, and waits for an answer.
    const auto exported = Run({"reg", "export", key, WindowsPath(file), "/y"}, kSettle);
    if (!exported || !std::filesystem::exists(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string text = Utf8FromUtf16(bytes);
    // The key's own section only, not its subkeys'.
    const std::string header = "[" + key + "]";
    const auto begin = text.find(header);
    if (begin == std::string::npos) return std::nullopt;
    const auto next = text.find("\n[", begin);
    return ParseValues(text.substr(begin, next == std::string::npos ? std::string::npos : next - begin));
}

bool WinePrefix::SetDword(const std::string& key, const std::string& name, unsigned value) {
    const auto set = Run({"reg", "add", key, "/v", name, "/t", "REG_DWORD", "/d", std::to_string(value), "/f"}, kSettle);
    return set && set->Exited() && set->Code() == 0;
}

std::set<std::string> WinePrefix::Files() const {
    std::set<std::string> files;
    for (const auto& top : {prefix_, home_})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
            files.insert(std::filesystem::relative(entry.path(), folder_).string());
    return files;
}

}  // namespace klikolov::testkit
