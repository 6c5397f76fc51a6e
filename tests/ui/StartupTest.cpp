// What the game settles before Qt starts: the platform it asks for under each desktop.
#include "Startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The variables the test changes, as they were, put back when it ends.
class SavedVariables {
public:
    explicit SavedVariables(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            const char* value = std::getenv(name.c_str());
            values_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~SavedVariables() {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (values_[i])
                ::setenv(names_[i].c_str(), values_[i]->c_str(), 1);
            else
                ::unsetenv(names_[i].c_str());
        }
    }
    SavedVariables(const SavedVariables&) = delete;
    SavedVariables& operator=(const SavedVariables&) = delete;

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> values_;
};

void setOrUnset(const char* name, const char* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

// GNOME Shell frames only X windows: under it, with an X display there and no platform chosen, the
// game asks for X11; anywhere else, or when the player chose, the platform stays as it was.
TEST(StartupTest, TheGameAsksForX11OnlyUnderGnomeWithAnXDisplayAndNoPlatformChosen) {
    struct Case {
        const char* platform;
        const char* display;
        const char* desktop;
        const char* expected;  // nullptr: left unset
    };
    const Case cases[] = {
        {nullptr, ":0", "GNOME", "xcb"},
        {"", ":0", "GNOME", "xcb"},
        {nullptr, ":1", "ubuntu:GNOME", "xcb"},
        {nullptr, ":0", "GNOME-Classic:GNOME", "xcb"},
        {"wayland", ":0", "GNOME", "wayland"},  // the player's choice
        {nullptr, nullptr, "GNOME", nullptr},   // no X server to go to
        {nullptr, "", "GNOME", nullptr},
        {nullptr, ":0", "KDE", nullptr},
        {nullptr, ":0", "sway", nullptr},
        {nullptr, ":0", "GNOMEISH", nullptr},
        {nullptr, ":0", nullptr, nullptr},
    };
    const SavedVariables saved({"QT_QPA_PLATFORM", "DISPLAY", "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS"});
    for (const Case& c : cases) {
        setOrUnset("QT_QPA_PLATFORM", c.platform);
        setOrUnset("DISPLAY", c.display);
        setOrUnset("XDG_CURRENT_DESKTOP", c.desktop);
        klikolov::ui::prepareEnvironment();
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const std::string shown = std::string("platform ") + (c.platform ? c.platform : "(unset)") + ", DISPLAY " +
                                  (c.display ? c.display : "(unset)") + ", desktop " + (c.desktop ? c.desktop : "(unset)");
        if (c.expected)
            EXPECT_STREQ(platform, c.expected) << shown;
        else
            EXPECT_TRUE(!platform || !*platform) << shown << ": " << (platform ? platform : "");
    }
}

}  // namespace
