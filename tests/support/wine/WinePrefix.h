// A fresh Wine prefix of a test's own, its programs shown on the test's X server: Windows programs
// started and waited for, the registry read, and the prefix's files listed.
#pragma once

#include "XSession.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace klikolov::testkit {

// A registry key's values by name: a string as it is, a DWORD as "dword:0000007d", other types as
// reg export writes them ("hex(2):...").
using RegistryValues = std::map<std::string, std::string>;

// UTF-16LE text, as Windows writes it (a byte-order mark at the start is dropped), as UTF-8.
std::string Utf8FromUtf16(const std::string& bytes);

class WinePrefix {
public:
    // Creates the prefix (wineboot --init) with an empty home folder of its own in a temporary folder,
    // and waits until Wine has settled. `wine` is the wine64 loader, `wineserver` its server. Throws
    // std::runtime_error when Wine cannot set it up.
    WinePrefix(XSession& session, std::filesystem::path wine, std::filesystem::path wineserver);
    // Ends every program of the prefix and its server, and removes the folder.
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Starts a program under Wine, e.g. {"C:\\...\\Klikolov.exe"} or {"/tmp/.../setup.exe", "/S"}; it
    // ends when destroyed if it still runs.
    std::unique_ptr<Process> Start(const std::vector<std::string>& arguments, const std::string& logName);
    // Runs a program under Wine to its end: how it ended, or nothing if it still ran after the timeout
    // (it is ended then).
    std::optional<ExitStatus> Run(const std::vector<std::string>& arguments, Milliseconds timeout);
    // Waits until every program of the prefix has ended and its server is gone, which also writes
    // the registry to disk.
    bool WaitUntilIdle(Milliseconds timeout);
    // Ends every program of the prefix and its server (wineserver -k), and waits for them to go.
    void EndAll();

    // The folder of the user's profile (C:\users\<name>) and Windows' paths below drive C as this
    // machine's paths.
    std::string ProfileWindowsPath() const;
    std::filesystem::path ToUnix(const std::string& windowsPath) const;
    const std::filesystem::path& Prefix() const { return prefix_; }
    const std::filesystem::path& Home() const { return home_; }

    // The values of a key (e.g. "HKEY_CURRENT_USER\\Software\\..."), or nothing if there is no such
    // key. Read through `reg export`'s file, which keeps every character (the console of `reg query`
    // does not).
    std::optional<RegistryValues> ReadKey(const std::string& key);
    // Sets a DWORD value, as `reg add` does.
    bool SetDword(const std::string& key, const std::string& name, unsigned value);

    // Every file, folder and link in the prefix and the home folder, as paths relative to the
    // temporary folder ("prefix/drive_c/..."), links not followed: the profile's folders link to
    // the home folder, drive Z: to the whole file system.
    std::set<std::string> Files() const;

private:
    std::vector<std::pair<std::string, std::string>> Environment() const;

    XSession& session_;
    std::filesystem::path wine_;
    std::filesystem::path wineserver_;
    std::filesystem::path folder_;
    std::filesystem::path prefix_;
    std::filesystem::path home_;
    std::filesystem::path scratch_;  // reg's exports, outside what Files() lists
    int runs_ = 0;
};

}  // namespace klikolov::testkit
