// The application object.
#include "Application.h"

#include "ClassicFont.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // No title of our own: error boxes and the taskbar show the program file's name.
    setWindowIcon(ProgramIcon());
    // Menus and message boxes are windows of their own and inherit no font from the main
    // window: they get the game's font from here.
    setFont(klikolov::ui::ClassicFont());
}

QIcon TApplication::ProgramIcon() {
    QIcon icon;
    for (int size : {32, 48, 256}) icon.addFile(QStringLiteral(":/icons/klikolov-%1.png").arg(size));
    return icon;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Neznáma chyba"));
    }
    return false;
}

void TApplication::ShowException(const QString& message) {
    if (OnException) {
        OnException(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, applicationName(), message, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
