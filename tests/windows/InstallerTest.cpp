// The Windows installer under Wine: installed silently into a fresh prefix, where it puts the game,
// its Start-menu shortcut and its entry in "Apps & features"; the installed game played at 100, 200
// and 150 %; and the uninstaller, which waits while the game runs and otherwise leaves the prefix as
// it found it. scripts/windows-test.sh sets KLIKOLOV_SETUP_EXE, KLIKOLOV_WINDOWS_EXE (the program in
// the unpacked zip), KLIKOLOV_PUBLISHER, KLIKOLOV_WINE and KLIKOLOV_WINESERVER.
//
// The cases run in the order written, on one installation: the last one uninstalls it.
#include "Player.h"
#include "WineDesktop.h"
#include "WinePrefix.h"

#include <linux/input-event-codes.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace klikolov::testkit;

constexpr auto kStartUp = kWineStartUp;
constexpr auto kInstall = 120s;
const std::string kUninstallKeys = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kUninstallKey = kUninstallKeys + "\\Klikolov";
const std::string kDesktopKey = "HKEY_CURRENT_USER\\Control Panel\\Desktop";
const std::string kShortcut = "Klikolov!.lnk";

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian numbers in a file's bytes; 0 past the end, which no check below accepts.
std::uint32_t Read32(const std::string& bytes, std::size_t at, int size = 4) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        const std::size_t byte = at + static_cast<std::size_t>(i);
        value = (value << 8) | (byte < bytes.size() ? static_cast<unsigned char>(bytes[byte]) : 0U);
    }
    return value;
}
std::uint32_t Read16(const std::string& bytes, std::size_t at) { return Read32(bytes, at, 2); }

std::string CString(const std::string& bytes, std::size_t at) {
    return at < bytes.size() ? std::string(bytes.c_str() + at) : std::string();
}

// What a Windows shortcut (.lnk) points at, read from its own fields: the target's full path, the
// folder it starts in and where its icon comes from.
struct ShellLink {
    std::string target;
    std::string workingFolder;
    std::string iconFile;
    int iconIndex = -1;
};

std::optional<ShellLink> ReadShellLink(const std::filesystem::path& file) {
    const std::string bytes = ReadBytes(file);
    constexpr std::uint32_t kHeaderSize = 0x4C;
    if (Read32(bytes, 0) != kHeaderSize) return std::nullopt;
    const std::uint32_t flags = Read32(bytes, 0x14);
    enum : std::uint32_t {
        kHasIdList = 0x1, kHasLinkInfo = 0x2, kHasName = 0x4, kHasRelativePath = 0x8,
        kHasWorkingFolder = 0x10, kHasArguments = 0x20, kHasIconLocation = 0x40, kUnicode = 0x80,
    };
    ShellLink link;
    link.iconIndex = static_cast<int>(Read32(bytes, 0x38));
    std::size_t at = kHeaderSize;
    if (flags & kHasIdList) at += 2 + Read16(bytes, at);
    if (flags & kHasLinkInfo) {
        const std::size_t info = at;
        constexpr std::uint32_t kVolumeAndLocalBasePath = 0x1;
        if (Read32(bytes, info + 8) & kVolumeAndLocalBasePath)
            link.target = CString(bytes, info + Read32(bytes, info + 16)) + CString(bytes, info + Read32(bytes, info + 24));
        at += Read32(bytes, info);
    }
    // Then counted strings, in this order, for the fields the flags say are there.
    const auto next = [&] {
        const std::size_t count = Read16(bytes, at);
        const std::size_t size = count * ((flags & kUnicode) ? 2 : 1);
        const std::string raw = at + 2 + size <= bytes.size() ? bytes.substr(at + 2, size) : std::string();
        at += 2 + size;
        std::string text = (flags & kUnicode) ? Utf8FromUtf16(raw) : raw;
        // Wine counts the terminating zero in.
        while (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    };
    for (const std::uint32_t field : {kHasName, kHasRelativePath, kHasWorkingFolder, kHasArguments, kHasIconLocation}) {
        if (!(flags & field)) continue;
        const std::string text = next();
        if (field == kHasWorkingFolder) link.workingFolder = text;
        if (field == kHasIconLocation) link.iconFile = text;
    }
    return link;
}

// The application manifests in a Windows program's resources (type 24), read from the file's own
// resource tables: one text for each.
std::vector<std::string> ManifestsOf(const std::filesystem::path& program) {
    const std::string bytes = ReadBytes(program);
    const std::size_t pe = Read32(bytes, 0x3C);
    if (bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return {};
    const std::size_t sections = Read16(bytes, pe + 6);
    const std::size_t optional = pe + 24;
    constexpr std::uint32_t kPe32Plus = 0x20B;
    if (Read16(bytes, optional) != kPe32Plus) return {};
    // The resource table's entry among the data directories, which begin 112 bytes in.
    constexpr std::size_t kResourceDirectory = 112 + 2 * 8;
    const std::uint32_t resourcesRva = Read32(bytes, optional + kResourceDirectory);
    const std::size_t table = optional + Read16(bytes, pe + 20);
    // A relative virtual address as a place in the file, through the section holding it.
    const auto place = [&](std::uint32_t rva) -> std::size_t {
        for (std::size_t s = 0; s < sections; ++s) {
            const std::size_t section = table + s * 40;
            const std::uint32_t start = Read32(bytes, section + 12), size = Read32(bytes, section + 8);
            if (rva >= start && rva < start + size) return Read32(bytes, section + 20) + (rva - start);
        }
        return bytes.size();
    };
    const std::size_t root = place(resourcesRva);
    // The entries of a resource directory: (id, offset from the root, whether it is a directory).
    struct Entry {
        std::uint32_t id;
        std::size_t offset;
        bool directory;
    };
    const auto entries = [&](std::size_t directory) {
        std::vector<Entry> list;
        const std::size_t count = Read16(bytes, directory + 12) + Read16(bytes, directory + 14);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = directory + 16 + i * 8;
            const std::uint32_t target = Read32(bytes, entry + 4);
            list.push_back({Read32(bytes, entry), target & 0x7FFFFFFFU, (target & 0x80000000U) != 0});
        }
        return list;
    };
    constexpr std::uint32_t kManifest = 24;
    std::vector<std::string> manifests;
    for (const Entry& type : entries(root)) {
        if (type.id != kManifest || !type.directory) continue;
        for (const Entry& name : entries(root + type.offset))
            for (const Entry& language : entries(root + name.offset)) {
                const std::size_t data = root + language.offset;
                manifests.push_back(bytes.substr(place(Read32(bytes, data)), Read32(bytes, data + 4)));
            }
    }
    return manifests;
}

// The picture behind a screen image enlarged by whole pixels, `factor` screen pixels a side for each:
// nothing if some block of the image holds more than one colour.
std::optional<Image> Shrink(const Image& image, int factor) {
    if (image.Width() % factor != 0 || image.Height() % factor != 0) return std::nullopt;
    std::vector<Rgb> pixels;
    for (int y = 0; y < image.Height(); y += factor)
        for (int x = 0; x < image.Width(); x += factor) {
            const Rgb p = image.Pixel(x, y);
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    if (image.Pixel(x + dx, y + dy) != p) return std::nullopt;
            pixels.push_back(p);
        }
    return Image(image.Width() / factor, image.Height() / factor, std::move(pixels));
}

// How text looks in an image: how many rows its tallest line of ink spans, and what share of the
// 2 x 2 blocks holding ink hold more than one colour. Text drawn at twice the density has blocks of
// two colours along every edge; text drawn at 100 % and enlarged has none.
struct TextLook {
    int inkRows = 0;
    double mixedBlocks = 0;
};

TextLook LookOfText(const Image& image) {
    TextLook look;
    for (const auto& [first, last] : InkRuns(image, false, 1)) look.inkRows = std::max(look.inkRows, last - first + 1);
    int inked = 0, mixed = 0;
    for (int y = 0; y + 1 < image.Height(); y += 2)
        for (int x = 0; x + 1 < image.Width(); x += 2) {
            const Rgb a = image.Pixel(x, y), b = image.Pixel(x + 1, y), c = image.Pixel(x, y + 1), d = image.Pixel(x + 1, y + 1);
            if (!IsInk(a) && !IsInk(b) && !IsInk(c) && !IsInk(d)) continue;
            ++inked;
            if (a != b || a != c || a != d) ++mixed;
        }
    look.mixedBlocks = inked ? static_cast<double>(mixed) / inked : 0;
    return look;
}

std::string Describe(const std::set<std::string>& paths) {
    std::string text;
    for (const auto& path : paths) text.append("\n  ").append(path);
    return text.empty() ? " none" : text;
}

std::string Describe(const std::optional<RegistryValues>& values) {
    if (!values) return "no key";
    std::string text;
    for (const auto& [name, value] : *values) text.append("\n  ").append(name).append(" = ").append(value);
    return text.empty() ? "a key with no values" : text;
}

// The installation every case looks at: a fresh prefix on a private X server, what it held before,
// and the game installed into it by a silent run of the installer.
struct Installation {
    std::unique_ptr<WineDesktop> desktop;
    std::unique_ptr<WinePrefix> wine;
    std::set<std::string> filesBefore;
    std::optional<RegistryValues> uninstallKeysBefore;
    std::string profile;     // C:\users\<name>
    std::string folder;      // where the game went, as Windows writes it
    std::string error;       // why there is no installation
};

class InstalledGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        installation_ = new Installation;
        Installation& it = *installation_;
        const std::string setup = Setting("KLIKOLOV_SETUP_EXE");
        if (setup.empty() || Setting("KLIKOLOV_WINE").empty() || Setting("KLIKOLOV_WINESERVER").empty()) {
            it.error = "run by scripts/windows-test.sh, which sets KLIKOLOV_SETUP_EXE, KLIKOLOV_WINE and KLIKOLOV_WINESERVER";
            return;
        }
        try {
            it.desktop = std::make_unique<WineDesktop>(Setting("KLIKOLOV_WINE"), Setting("KLIKOLOV_WINESERVER"));
            it.wine = std::make_unique<WinePrefix>(it.desktop->Session(), Setting("KLIKOLOV_WINE"), Setting("KLIKOLOV_WINESERVER"));
        } catch (const std::exception& e) {
            it.error = e.what();
            return;
        }
        it.profile = it.wine->ProfileWindowsPath();
        it.folder = it.profile + "\\AppData\\Local\\Programs\\Klikolov";
        it.uninstallKeysBefore = it.wine->ReadKey(kUninstallKeys);
        it.wine->WaitUntilIdle(kStartUp);
        it.filesBefore = it.wine->Files();

        const auto started = Clock::now();
        const auto installed = it.wine->Run({setup, "/S"}, kInstall);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (!installed || !installed->Exited() || installed->Code() != 0) {
            it.error = "the silent install " + (installed ? installed->Describe() : std::string("did not end"));
            return;
        }
        std::printf("installer %s: %.1f MiB, silent install under Wine %.1f s\n",
                    std::filesystem::path(setup).filename().c_str(),
                    static_cast<double>(std::filesystem::file_size(setup)) / (1024.0 * 1024.0), seconds);
    }

    static void TearDownTestSuite() {
        installation_->wine.reset();
        installation_->desktop.reset();
        delete installation_;
        installation_ = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(it().error.empty()) << it().error; }

    void TearDown() override {
        if (HasFailure() && it().desktop) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string file = ::testing::TempDir() + "klikolov-installer-" + info->name() + ".ppm";
            if (it().desktop->CaptureScreen().WritePpm(file)) std::fprintf(stderr, "the screen is saved as %s\n", file.c_str());
        }
        if (game_ && game_->Running()) {
            game_->Stop();
            it().wine->EndAll();
        }
        if (dpi_ != 96) it().wine->SetDword(kDesktopKey, "LogPixels", 96);
    }

    static Installation& it() { return *installation_; }
    std::filesystem::path Installed(const std::string& name = "") const {
        return it().wine->ToUnix(name.empty() ? it().folder : it().folder + "\\" + name);
    }
    std::filesystem::path StartMenuShortcut() const {
        return it().wine->ToUnix(it().profile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\" + kShortcut);
    }
    // Through the profile's Desktop, which Wine 8 links to the home folder and Wine 10 makes a folder.
    std::filesystem::path DesktopShortcut() const {
        return it().wine->ToUnix(it().profile + "\\Desktop\\" + kShortcut);
    }
    // The files of the installed folder, relative to it.
    std::set<std::string> InstalledFiles() const {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Installed()))
            if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), Installed()).string());
        return files;
    }

    // Starts the installed Klikolov.exe at this many dots per inch (96 is 100 %) and finds its board.
    ::testing::AssertionResult StartGame(Player& player, unsigned dpi) {
        dpi_ = dpi;
        if (!it().wine->SetDword(kDesktopKey, "LogPixels", dpi)) return ::testing::AssertionFailure() << "reg add failed";
        // Wine 10's desktop process, which outlives a program by a few seconds, keeps the DPI it
        // started with: the game starts once it is gone.
        if (!it().wine->WaitUntilIdle(kStartUp)) return ::testing::AssertionFailure() << "Wine still runs a program";
        game_ = it().wine->Start({it().folder + "\\Klikolov.exe"}, "game-" + std::to_string(dpi) + ".log");
        return player.FindGame(kStartUp);
    }
    // Ctrl+X, and the program is gone with exit code 0.
    void EndGame(Player& player) {
        player.KeysTo(kMainTitle, {KEY_LEFTCTRL, KEY_X});
        const auto exit = game_->WaitForExit(10s);
        ASSERT_TRUE(exit) << "Ctrl+X did not end the program";
        EXPECT_TRUE(exit->Exited() && exit->Code() == 0) << "the program " << exit->Describe();
    }
    void SaveScreen(const std::string& name) {
        const std::string folder = Setting("KLIKOLOV_SCREENSHOTS");
        if (!folder.empty()) it().desktop->CaptureScreen().WritePpm(std::filesystem::path(folder) / (name + ".ppm"));
    }

    // A game at `scale` times the board's pixels: Ctrl+N, the circle, in exact blocks, and a press on
    // its centre catches it.
    void PlayAtScale(Player& player, int scale, const std::string& screenshot) {
        player.SetBoard({kStartBoard.width * scale, kStartBoard.height * scale});
        ASSERT_EQ((player.ReadMain() ? player.Main().content.width : 0), kStartBoard.width * scale);
        EXPECT_TRUE(player.CaptureBoard().All(klikolov::testkit::kScreenWhite)) << "the board is not white all over";
        EXPECT_FALSE(player.CaptureBoard({0, player.Board().height, player.Board().width, 1}).All(klikolov::testkit::kScreenWhite))
            << "the board reaches further down than " << player.Board().height << " pixels";
        const Rect caught{kCaughtCountLeft * scale, (kStartBoard.width + kCountRowGap) * scale, kCountArea.width * scale,
                          kCountArea.height * scale};
        const Image caughtZero = player.CaptureBoard(caught);

        player.KeysTo(kMainTitle, {KEY_LEFTCTRL, KEY_N});
        ASSERT_TRUE(player.WaitForCircle(3000ms)) << "no circle within 3 s of Ctrl+N";
        const Image board = player.CaptureBoard();
        SaveScreen(screenshot);
        const auto picture = Shrink(board, scale);
        ASSERT_TRUE(picture) << "the board is not made of whole " << scale << " x " << scale << " blocks";
        EXPECT_EQ(CircleFault(*picture), "");

        const auto centre = RedBounds(board)->Centre();
        ASSERT_EQ(board.Pixel(centre), klikolov::testkit::kScreenRed);
        player.PressOnBoard(centre);
        EXPECT_TRUE(WaitUntil([&] { return player.CaptureBoard().All(klikolov::testkit::kScreenWhite); }, kSoon))
            << "a press on the circle's centre did not catch it";
        EXPECT_TRUE(WaitUntil([&] { return player.CaptureBoard(caught) != caughtZero; }, kSoon))
            << "the caught count did not change";
    }

    // The count row's captions and counts, below the board.
    Image CountRow(Player& player, int scale) {
        return player.CaptureBoard({0, (kStartBoard.width + kCountRowGap) * scale, kStartBoard.width * scale,
                                    kCountArea.height * scale});
    }

    std::unique_ptr<Process> game_;
    unsigned dpi_ = 96;

private:
    static Installation* installation_;
};

Installation* InstalledGame::installation_ = nullptr;

TEST_F(InstalledGame, PutsTheZipsFilesIntoLocalAppDataProgramsWithItsUninstallerAndNoDesktopShortcut) {
    const std::filesystem::path zip = std::filesystem::path(Setting("KLIKOLOV_WINDOWS_EXE")).parent_path();
    ASSERT_FALSE(zip.empty()) << "KLIKOLOV_WINDOWS_EXE is not set";
    std::set<std::string> expected{"Uninstall.exe"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(zip))
        if (entry.is_regular_file()) expected.insert(std::filesystem::relative(entry.path(), zip).string());
    ASSERT_EQ(InstalledFiles(), expected);
    for (const auto& file : expected) {
        if (file != "Uninstall.exe") {
            EXPECT_TRUE(ReadBytes(zip / file) == ReadBytes(Installed() / file)) << file << " differs from the zip's";
        }
    }
    EXPECT_FALSE(std::filesystem::exists(DesktopShortcut())) << "a desktop shortcut nobody asked for";
}

TEST_F(InstalledGame, TheStartMenuShortcutPointsAtTheInstalledProgramWithItsIcon) {
    const auto link = ReadShellLink(StartMenuShortcut());
    ASSERT_TRUE(link) << "no shortcut " << StartMenuShortcut();
    const std::string program = it().folder + "\\Klikolov.exe";
    EXPECT_EQ(link->target, program);
    EXPECT_EQ(link->workingFolder, it().folder);
    EXPECT_EQ(link->iconFile, program);
    EXPECT_EQ(link->iconIndex, 0);
}

TEST_F(InstalledGame, TheUninstallEntryNamesTheGameItsVersionPublisherIconFolderAndSize) {
    const auto values = it().wine->ReadKey(kUninstallKey);
    ASSERT_TRUE(values) << "no key " << kUninstallKey;
    const std::string uninstaller = "\"" + it().folder + "\\Uninstall.exe\"";
    const std::vector<std::pair<std::string, std::string>> expected{
        {"DisplayName", "Klikolov!"},
        {"DisplayVersion", KLIKOLOV_VERSION},
        {"Publisher", Setting("KLIKOLOV_PUBLISHER")},
        {"DisplayIcon", it().folder + "\\Klikolov.exe,0"},
        {"InstallLocation", it().folder},
        {"UninstallString", uninstaller},
        {"QuietUninstallString", uninstaller + " /S"},
        {"NoModify", "dword:00000001"},
        {"NoRepair", "dword:00000001"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(values->count(name) ? values->at(name) : "(none)", value) << name;

    ASSERT_TRUE(values->count("EstimatedSize")) << Describe(values);
    const std::string size = values->at("EstimatedSize");
    ASSERT_EQ(size.rfind("dword:", 0), 0U) << "EstimatedSize is " << size;
    std::uintmax_t bytes = 0;
    for (const auto& file : InstalledFiles()) bytes += std::filesystem::file_size(Installed() / file);
    const double kib = static_cast<double>(std::stoul(size.substr(6), nullptr, 16));
    EXPECT_NEAR(kib, static_cast<double>(bytes) / 1024.0, 16.0) << "EstimatedSize is not the installed files' KiB";
}

TEST_F(InstalledGame, TheProgramCarriesOneManifestForWindows10And11PerMonitorV2AndCommonControls6) {
    const auto manifests = ManifestsOf(Installed("Klikolov.exe"));
    ASSERT_EQ(manifests.size(), 1U);
    const std::string& manifest = manifests.front();
    for (const char* part : {
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
             ">PerMonitorV2</dpiAwareness>",
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             "<requestedExecutionLevel level=\"asInvoker\"",
         })
        EXPECT_NE(manifest.find(part), std::string::npos) << "the manifest lacks " << part << ":\n" << manifest;
}

TEST_F(InstalledGame, PlaysFromTheStartMenuShortcut) {
    Player player(*it().desktop);
    // As Explorer opens a shortcut.
    const auto started = it().wine->Run({"start", "/unix", StartMenuShortcut().string()}, kStartUp);
    ASSERT_TRUE(started && started->Exited() && started->Code() == 0) << "start did not open the shortcut";
    ASSERT_TRUE(player.FindGame(kStartUp)) << "the shortcut started no game";
    PlayAtScale(player, 1, "installed-100");
    const TextLook text = LookOfText(CountRow(player, 1));
    std::printf("at 100 %%: count row's text %d rows tall, %.0f %% of its 2 x 2 blocks of two colours\n", text.inkRows,
                100 * text.mixedBlocks);

    player.KeysTo(kMainTitle, {KEY_LEFTCTRL, KEY_X});
    EXPECT_TRUE(WaitUntil([&] { return !it().desktop->FindView(kMainTitle); }, 10s)) << "Ctrl+X did not end it";
    EXPECT_TRUE(it().wine->WaitUntilIdle(kStartUp)) << "Wine still runs a program";
}

TEST_F(InstalledGame, At200PercentTheBoardIsTwiceAsLargeInWholeBlocksAndTheTextIsDrawnSharp) {
    Player player(*it().desktop);
    ASSERT_TRUE(StartGame(player, 192)) << (game_ ? game_->Output() : std::string());
    PlayAtScale(player, 2, "installed-200");
    // Enlarged pixels of 100 % text would make every 2 x 2 block of one colour.
    const TextLook text = LookOfText(CountRow(player, 2));
    std::printf("at 200 %%: count row's text %d rows tall, %.0f %% of its 2 x 2 blocks of two colours\n", text.inkRows,
                100 * text.mixedBlocks);
    EXPECT_GE(text.inkRows, 20) << "the text is no taller than at 100 %";
    EXPECT_GE(text.mixedBlocks, 0.2) << "the text is 100 % text enlarged";
    EndGame(player);
}

TEST_F(InstalledGame, At150PercentTheBoardStaysCrisp) {
    Player player(*it().desktop);
    ASSERT_TRUE(StartGame(player, 144));
    // The scale is rounded down to a whole number: 1:1, not 1.5 nor 2.
    ASSERT_EQ((player.ReadMain() ? player.Main().content.width : 0), kStartBoard.width) << "the board is not drawn 1:1";
    PlayAtScale(player, 1, "installed-150");
    EndGame(player);
}

// An installation over the first one, as an update is installed, with the desktop shortcut asked for:
// the same files and entry, and the shortcut on the desktop (which the last case sees removed).
TEST_F(InstalledGame, InstallingAgainWithDesktopAddsTheDesktopShortcut) {
    const auto files = InstalledFiles();
    const auto entry = it().wine->ReadKey(kUninstallKey);
    const auto installed = it().wine->Run({Setting("KLIKOLOV_SETUP_EXE"), "/S", "/DESKTOP"}, kInstall);
    ASSERT_TRUE(installed && installed->Exited() && installed->Code() == 0);
    EXPECT_EQ(InstalledFiles(), files);
    EXPECT_EQ(Describe(it().wine->ReadKey(kUninstallKey)), Describe(entry));
    const auto link = ReadShellLink(DesktopShortcut());
    ASSERT_TRUE(link) << "no desktop shortcut";
    EXPECT_EQ(link->target, it().folder + "\\Klikolov.exe");
}

TEST_F(InstalledGame, TheUninstallerLeavesEverythingInPlaceWhileTheGameRuns) {
    Player player(*it().desktop);
    ASSERT_TRUE(StartGame(player, 96));
    const auto files = InstalledFiles();
    // In place (_?=), as the copy it starts of itself would run, so that its exit code comes back.
    const auto uninstalled = it().wine->Run({it().folder + "\\Uninstall.exe", "/S", "_?=" + it().folder}, kInstall);
    ASSERT_TRUE(uninstalled && uninstalled->Exited());
    EXPECT_EQ(uninstalled->Code(), 2) << "the uninstaller did not give up";
    EXPECT_EQ(InstalledFiles(), files);
    EXPECT_TRUE(std::filesystem::exists(StartMenuShortcut()));
    EXPECT_TRUE(it().wine->ReadKey(kUninstallKey));
    EndGame(player);
}

// Last: the uninstaller as "Apps & features" runs it.
TEST_F(InstalledGame, TheUninstallerLeavesThePrefixAsItWasBefore) {
    const auto values = it().wine->ReadKey(kUninstallKey);
    ASSERT_TRUE(values && values->count("QuietUninstallString"));
    const std::string command = values->at("QuietUninstallString");
    const auto quote = command.find('"', 1);
    ASSERT_TRUE(command[0] == '"' && quote != std::string::npos) << command;

    const auto started = Clock::now();
    auto uninstaller = it().wine->Start({command.substr(1, quote - 1), command.substr(quote + 2)}, "uninstall.log");
    // It goes on from a copy of itself in the temporary folder: the folder's going is the sign.
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(Installed()); }, kInstall, 20ms))
        << "the installed folder is still there";
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_TRUE(it().wine->WaitUntilIdle(kStartUp)) << "the uninstaller did not end";
    std::printf("silent uninstall under Wine: %.1f s\n", seconds);

    EXPECT_EQ(Describe(it().wine->ReadKey(kUninstallKeys)), Describe(it().uninstallKeysBefore));
    EXPECT_FALSE(it().wine->ReadKey(kUninstallKey)) << "the uninstall entry is still there";
    // The temporary folder is Windows' to empty: the uninstaller's copy of itself stays there. It is
    // where the user's TEMP says (Wine 8: the profile's Temp, Wine 10: AppData\Local\Temp).
    const auto environment = it().wine->ReadKey("HKEY_CURRENT_USER\\Environment");
    ASSERT_TRUE(environment && environment->count("TEMP")) << "the user has no TEMP";
    const std::string temp = std::filesystem::relative(it().wine->ToUnix(environment->at("TEMP")), it().wine->Prefix().parent_path()).string();
    const auto outsideTemp = [&](const std::set<std::string>& files) {
        std::set<std::string> kept;
        for (const auto& file : files)
            if (file != temp && file.rfind(temp + "/", 0) != 0) kept.insert(file);
        return kept;
    };
    const auto before = outsideTemp(it().filesBefore), after = outsideTemp(it().wine->Files());
    std::set<std::string> added, removed;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(removed, removed.end()));
    EXPECT_TRUE(added.empty() && removed.empty()) << "left behind:" << Describe(added) << "\ngone:" << Describe(removed);
}

}  // namespace
