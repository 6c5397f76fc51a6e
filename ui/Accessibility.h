// What a screen reader hears of the game's windows, beyond what Qt tells it by itself.
#pragma once

class QLabel;

namespace klikolov::ui {

// Tells Qt how to describe the board and the information windows; each application calls it
// before any window exists.
void installAccessibility();

// A reader hears `count` as its caption followed by the number it shows, and knows `caption` as
// its label. Called again whenever the number changes, which a reader is told of.
void readCountWithCaption(QLabel* count, QLabel* caption);

// A sentence broken over two lines on screen is heard whole, as the first line's text.
void readAsOneText(QLabel* first, QLabel* continuation);

}  // namespace klikolov::ui
