// The font every window of the game is drawn in.
#pragma once

#include <QFont>

namespace klikolov::ui {

// "MS Sans Serif" 11 px where the system has it, else a sans with the same letter widths: the
// windows place every text at a fixed spot, sized for those widths.
QFont classicFont();

}  // namespace klikolov::ui
