// Where the toolkit hands control to the game, errors stop: they are shown in a box and the event
// loop goes on.
#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace klikolov::ui {

// Shows an error in an application-modal box captioned with the program file's name and returns
// once the player has answered it.
void showError(const QString& message) noexcept;

// Runs a handler's work and stops every error it throws right here. Qt's libraries cannot carry an
// exception through their frames (they skip their own clean-up on the way, and Qt calls throwing
// through its event loop undefined), so each slot and event handler that calls the rules runs
// them through this.
template <typename Work>
void catchErrors(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QStringLiteral("Neznáma chyba"));
    }
}

}  // namespace klikolov::ui
