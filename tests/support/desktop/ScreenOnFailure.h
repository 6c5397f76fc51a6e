// The screen of the desktop a test plays on, saved for a person to look at: when a check of the
// test fails (the screen as it was then), and, where KLIKOLOV_SCREENSHOTS names a folder, as every
// test ends. Files go to that folder, or to GoogleTest's temporary one.
#pragma once

#include "Desktop.h"

namespace klikolov::testkit {

// Watches the desktop for as long as it lives: a test's fixture holds one beside its desktop.
class ScreenOnFailure {
public:
    explicit ScreenOnFailure(Desktop& desktop);
    ~ScreenOnFailure();
    ScreenOnFailure(const ScreenOnFailure&) = delete;
    ScreenOnFailure& operator=(const ScreenOnFailure&) = delete;
};

}  // namespace klikolov::testkit
