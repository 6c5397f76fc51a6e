// What the program settles before the toolkit starts and how it ends.
#pragma once

namespace klikolov::ui {

// The game keeps nothing on disk and starts no other program; outside a desktop session the
// toolkit would start a session bus for it. The display scale is rounded to a whole number where
// it is not one. Under GNOME the game runs through XWayland, framed by the shell. Call before the
// application object exists.
void prepareEnvironment();

// Ends the process once the game's windows are gone, without the toolkit's own teardown.
[[noreturn]] void exitNow(int code);

}  // namespace klikolov::ui
