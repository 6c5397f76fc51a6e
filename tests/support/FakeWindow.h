// A main window without a screen: records what the rules show and lets a test set the clock.
#pragma once

#include "Game.h"

#include <string>
#include <vector>

namespace klikolov::testkit {

struct ShownMessage {
    std::string text;
    std::string caption;
};

class FakeWindow : public GameWindow {
public:
    std::string caughtText = "0";
    std::string wrongClicksText = "0";
    bool timerOn = false;
    int timerStarts = 0;  // switches from off to on
    std::vector<ShownMessage> messages;
    std::uint32_t clock = 0;
    int width = 308;
    int height = 372;
    int countRowTop = 304;

    void showCaught(std::string_view text) override { caughtText = text; }
    void showWrongClicks(std::string_view text) override { wrongClicksText = text; }
    void setTicking(bool ticking) override {
        if (ticking && !timerOn) ++timerStarts;
        timerOn = ticking;
    }
    void showMessage(std::string_view text, std::string_view caption) override {
        messages.push_back({std::string(text), std::string(caption)});
    }
    std::uint32_t millisecondsOfDay() override { return clock; }
    int outerWidth() const override { return width; }
    int outerHeight() const override { return height; }
    void setOuterWidth(int w) override { width = w; }
    void setOuterHeight(int h) override { height = h; }
    void placeCountRow(int top) override { countRowTop = top; }
};

// The clock reading for a time of day.
constexpr std::uint32_t At(int hour, int minute, int second, int millisecond) {
    return static_cast<std::uint32_t>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond);
}

}  // namespace klikolov::testkit
