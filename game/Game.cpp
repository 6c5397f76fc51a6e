// The rules of Klikolov!, step by step.
#include "Game.h"

#include <charconv>
#include <utility>

namespace klikolov {

void Game::wipe() {
    Canvas& surface = canvas();
    surface.brush.color = kWhite;
    surface.fillRect(board_.rect());
    surface.brush.color = kRed;
}

void Game::resetCounts() { counts_ = Counts{}; }

std::string_view Game::countText(std::int32_t count) {
    char* const first = countText_.data();
    const auto written = std::to_chars(first, first + countText_.size(), count);  // always fits
    return {first, static_cast<std::size_t>(written.ptr - first)};
}

void Game::start() {
    canvas().brush.color = kRed;
    resetCounts();
}

void Game::newGame() {
    window_.setTicking(true);
    canvas().brush.color = kRed;
    resetCounts();
    window_.showCaught("0");
    window_.showWrongClicks(countText(counts_.wrongClicks));
}

void Game::tick() {
    wipe();
    random_.reseed(window_.millisecondsOfDay());
    const int x = random_.next(board_.width() - kCircleSize);
    const int y = random_.next(board_.height() - kCircleSize);
    canvas().drawEllipse(x, y, x + kCircleSize, y + kCircleSize);
    if (++counts_.circlesDrawn == kCirclesPerGame) window_.setTicking(false);
}

void Game::press(int x, int y) {
    // A catch is decided by the colour under the pointer: only the red brush counts, never the
    // black outline or the white board. A count changes only once the window shows its new value,
    // so that what the player sees and what the game counts never part.
    if (canvas().pixel(x, y) == kRed) {
        const std::int32_t caught = counts_.caught + 1;
        window_.showCaught(countText(caught));
        counts_.caught = caught;
        wipe();
    } else {
        const std::int32_t wrongClicks = counts_.wrongClicks + 1;
        window_.showWrongClicks(countText(wrongClicks));
        counts_.wrongClicks = wrongClicks;
    }
}

void Game::interrupt() {
    window_.setTicking(false);
    window_.showMessage(kEndText, kEndCaption);
}

void Game::setLevel(Level level) {
    const LevelLayout& layout = layoutOf(level);
    window_.setOuterHeight(layout.outerHeight);
    window_.setOuterWidth(layout.outerWidth);
    board_.setHeight(layout.boardSide);
    board_.setWidth(layout.boardSide);
    window_.placeCountRow(layout.countRowTop);
    fitBoardToWindow();
}

void Game::fitBoardToWindow() {
    Bitmap temporary;  // released on every way out of here
    temporary.setWidth(window_.outerWidth());
    temporary.setHeight(window_.outerHeight());
    // The temporary ends here, so the board may take its pixels rather than a copy of them: one
    // picture of the window's size in memory, not two.
    board_.setPicture(std::move(temporary));
}

}  // namespace klikolov
