// What every desktop shares.
#include "Desktop.h"

#include <linux/input-event-codes.h>

namespace klikolov::testkit {

// Of windows that share a title, the first in the order of Views() wins.
std::optional<View> Desktop::FindView(const std::string& title) {
    for (const View& view : Views())
        if (view.title == title) return view;
    return std::nullopt;
}

std::optional<View> Desktop::WaitForView(const std::string& title, Milliseconds timeout) {
    std::optional<View> view;
    // Each poll overwrites `view`, so a timeout returns it empty.
    WaitUntil([&] { return (view = FindView(title)).has_value(); }, timeout, Milliseconds(20));
    return view;
}

void Desktop::Click(Point p) { Click(p, BTN_LEFT); }

std::optional<ExitStatus> Desktop::WaitForExit(Milliseconds timeout) {
    // With nothing launched this returns nullopt at once, without waiting.
    return program_ ? program_->WaitForExit(timeout) : std::nullopt;
}

void Desktop::EndProgram() {
    // program_ is kept, not reset, so ProgramOutput() can still ask the ended program.
    if (program_) program_->Stop(Milliseconds(2000));
}

bool Desktop::SaveScreen(const std::filesystem::path& file) { return CaptureScreen().WritePpm(file); }

}  // namespace klikolov::testkit
