// A main window without a screen: records what the rules show and lets a test set the clock.
#pragma once

#include "Game.h"

#include <array>
#include <string>
#include <vector>

namespace klikolov::testing {

struct ShownMessage {
    std::string text;
    std::string caption;
    unsigned flags;
};

class FakeWindow : public GameWindow {
public:
    std::string label2 = "0";
    std::string label4 = "0";
    bool timerOn = false;
    int timerStarts = 0;  // switches from off to on
    std::vector<ShownMessage> messages;
    std::uint32_t clock = 0;
    int width = 308;
    int height = 372;
    std::array<int, 4> labelTops{304, 304, 304, 304};

    void SetLabel2Caption(std::string_view text) override { label2 = text; }
    void SetLabel4Caption(std::string_view text) override { label4 = text; }
    bool Timer1Enabled() const override { return timerOn; }
    void SetTimer1Enabled(bool enabled) override {
        if (enabled && !timerOn) ++timerStarts;
        timerOn = enabled;
    }
    void ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags) override {
        messages.push_back({std::string(text), std::string(caption), flags});
    }
    std::uint32_t MillisecondsOfDay() override { return clock; }
    int OuterWidth() const override { return width; }
    int OuterHeight() const override { return height; }
    void SetOuterWidth(int w) override { width = w; }
    void SetOuterHeight(int h) override { height = h; }
    void SetLabelTop(CountLabel label, int top) override {
        labelTops[static_cast<std::size_t>(label) - 1] = top;
    }
};

// The clock reading for a time of day.
constexpr std::uint32_t At(int hour, int minute, int second, int millisecond) {
    return static_cast<std::uint32_t>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond);
}

}  // namespace klikolov::testing
