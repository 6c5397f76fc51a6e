// A GoogleTest listener that saves the screen of the watched desktop at a test's first failure.
#include "ScreenOnFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

namespace klikolov::testkit {

namespace {

Desktop* watched = nullptr;
bool savedThisTest = false;
// The running test's name, as its start told it: GoogleTest holds its lock while it reports a
// failure, so the running test cannot be asked for then.
std::string testName = "outside-a-test";

// Where a screen of the running test is saved: `when` tells a failure's screen from the last one.
std::string ScreenFile(const Desktop& desktop, const std::string& when) {
    std::string name = testName;
    std::replace(name.begin(), name.end(), '/', '-');
    const char* folder = std::getenv("KLIKOLOV_SCREENSHOTS");
    const std::string where = folder && *folder ? std::string(folder) + "/" : ::testing::TempDir();
    return where + "klikolov-" + name + when + desktop.ScreenFileExtension();
}

void Save(Desktop& desktop, const std::string& when) {
    try {
        const std::string file = ScreenFile(desktop, when);
        if (desktop.SaveScreen(file)) std::cerr << "the screen is saved as " << file << '\n';
    } catch (const std::exception& error) {
        std::cerr << "the screen could not be saved: " << error.what() << '\n';
    }
}

class Listener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        savedThisTest = false;
        testName = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || !watched || savedThisTest) return;
        savedThisTest = true;
        Save(*watched, "-failed");
    }
};

[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);  // GoogleTest owns it
    return true;
}();

}  // namespace

ScreenOnFailure::ScreenOnFailure(Desktop& desktop) { watched = &desktop; }

ScreenOnFailure::~ScreenOnFailure() {
    if (!watched) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const bool failed = info && info->result() && info->result()->Failed();
    const char* folder = std::getenv("KLIKOLOV_SCREENSHOTS");
    if (folder && *folder) Save(*watched, "");
    if (failed) std::cerr << "the game's output:\n" << watched->ProgramOutput() << '\n';
    watched = nullptr;
}

}  // namespace klikolov::testkit
