// What every window of the game shares: a fixed border that only the game itself changes.
#pragma once

class QWidget;

namespace klikolov::ui {

// Gives the top-level `window` the game's border: a title bar with the system menu, the minimise
// box and the close box, and no maximise box; then keeps it as keepFixed() does.
void giveFixedBorder(QWidget* window);

// Keeps the top-level `window` out of the maximised and full-screen states and at the size the
// game fixes it to (its minimum and maximum size alike), whoever asks otherwise: a title bar the
// toolkit draws itself, the desktop's keys or menus, or a window manager that maximises or resizes
// a window whatever its size limits. Each is undone as soon as the window hears of it.
void keepFixed(QWidget* window);

}  // namespace klikolov::ui
