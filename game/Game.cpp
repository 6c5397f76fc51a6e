// The rules of Klikolov!, step by step.
#include "Game.h"

#include <charconv>
#include <utility>

namespace klikolov {

void Game::Wipe() {
    TCanvas& platno = Platno();
    platno.Brush.Color = clWhite;
    platno.Brush.Style = bsSolid;
    platno.FillRect(plocha_.ClientRect());
    platno.Brush.Color = clRed;
}

void Game::ResetCounts() { counts_ = Counts{}; }

std::string_view Game::CountText(std::int32_t count) {
    char* const first = countText_.data();
    const auto written = std::to_chars(first, first + countText_.size(), count);  // always fits
    return {first, static_cast<std::size_t>(written.ptr - first)};
}

void Game::FormCreate() {
    Platno().Brush.Color = clRed;
    ResetCounts();
}

void Game::NovhraClick() {
    window_.SetTimer1Enabled(true);
    Platno().Brush.Color = clRed;
    ResetCounts();
    window_.SetLabel2Caption("0");
    window_.SetLabel4Caption(CountText(counts_.PocetChybnych));
}

void Game::Timer1Timer() {
    Wipe();
    random_.Randomize(window_.MillisecondsOfDay());
    const int X = random_.Random(plocha_.Width() - kCircleSize);
    const int Y = random_.Random(plocha_.Height() - kCircleSize);
    Platno().Ellipse(X, Y, X + kCircleSize, Y + kCircleSize);
    if (++counts_.PocetKruhov == kCirclesPerGame) window_.SetTimer1Enabled(false);
}

void Game::PlochaMouseDown(int X, int Y) {
    // A catch is decided by the colour under the pointer: only the red brush counts, never the
    // black outline or the white board.
    if (Platno().Pixels(X, Y) == clRed) {
        window_.SetLabel2Caption(CountText(++counts_.PocetChytenych));
        Wipe();
    } else {
        window_.SetLabel4Caption(CountText(++counts_.PocetChybnych));
    }
}

void Game::prerusitClick() {
    window_.SetTimer1Enabled(false);
    window_.ShowMessageBox(kEndText, kEndCaption, kInformationIcon);
}

void Game::SetLevel(const Level& level) {
    window_.SetOuterHeight(level.outerHeight);
    window_.SetOuterWidth(level.outerWidth);
    plocha_.SetHeight(level.boardSide);
    plocha_.SetWidth(level.boardSide);
    for (CountLabel label : {CountLabel::Label1, CountLabel::Label2, CountLabel::Label3, CountLabel::Label4})
        window_.SetLabelTop(label, level.labelTop);
    Zvacsi();
}

void Game::Zvacsi() {
    TBitmap temporary;  // released on every way out of here
    temporary.SetWidth(window_.OuterWidth());
    temporary.SetHeight(window_.OuterHeight());
    // The temporary ends here, so the board may take its pixels rather than a copy of them: one
    // picture of the window's size in memory, not two.
    plocha_.SetPicture(std::move(temporary));
}

}  // namespace klikolov
