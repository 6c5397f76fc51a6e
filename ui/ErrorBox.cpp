// The error box.
#include "ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace klikolov::ui {

void ShowError(const QString& message) noexcept {
    try {
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message, QMessageBox::Ok);
        // Until it is answered, no window of the game takes input.
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } catch (...) {
        // Not even the box could be shown (no memory left): the game carries on without it.
    }
}

}  // namespace klikolov::ui
