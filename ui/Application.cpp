// The application object.
#include "Application.h"

#include "ClassicFont.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>

namespace {

// Settings the toolkit reads while the application object is being built; passes argc through.
int& BeforeTheToolkit(int& argc) {
    // Under X, Qt's shared-memory backing store waits for a round trip to the server before it
    // repaints any area it has sent before, which is every wipe of the board. The board changes a
    // few 25 x 25 squares at a time: sent as they are they reach the screen sooner and cost less.
    // A setting of the user's own wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(BeforeTheToolkit(argc), argv) {
    // No title of our own: error boxes and the taskbar show the program file's name.
    setWindowIcon(ProgramIcon());
    // Menus and message boxes are windows of their own and inherit no font from the main
    // window: they get the game's font from here.
    setFont(klikolov::ui::ClassicFont());
}

QIcon TApplication::ProgramIcon() {
    QIcon icon;
    // The sizes a window's frame and task switcher show; the desktop's larger ones are installed
    // with the package, not carried in every running game.
    for (int size : {32, 48}) icon.addFile(QStringLiteral(":/icons/klikolov-%1.png").arg(size));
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
