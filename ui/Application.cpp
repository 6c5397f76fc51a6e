// The application object.
#include "Application.h"

#include "Accessibility.h"
#include "ClassicFont.h"

#include <QIcon>

namespace {

// The command line the toolkit is given: the program's name alone. Qt keeps referring to it for
// as long as the application lives.
char fallbackName[] = "klikolov";  // for a start with no command line at all
int programArgc = 1;
char* programArgv[] = {fallbackName, nullptr};

// Settings the toolkit reads while the application object is being built; returns the argument
// count it is to see.
int& beforeTheToolkit(int argc, char** argv) {
    // The program file's name captions the error boxes and names the program to the desktop.
    if (argc > 0 && argv[0] && *argv[0]) programArgv[0] = argv[0];
    // Under X, Qt's shared-memory backing store waits for a round trip to the server before it
    // repaints any area it has sent before, which is every wipe of the board. The board changes a
    // few 25 x 25 squares at a time: sent as they are they reach the screen sooner and cost less.
    // A setting of the user's own wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    return programArgc;
}

}  // namespace

Application::Application(int argc, char** argv) : QApplication(beforeTheToolkit(argc, argv), programArgv) {
    // No title of our own: error boxes and the taskbar show the program file's name.
    setWindowIcon(programIcon());
    // The game's identity on the desktop: the Wayland app id and the X11 window class that
    // docks and task switchers match with the installed desktop entry.
    setDesktopFileName(QStringLiteral("io.github.klikolov.Klikolov"));
    // Menus and message boxes are windows of their own and inherit no font from the main
    // window: they get the game's font from here.
    setFont(klikolov::ui::classicFont());
    klikolov::ui::installAccessibility();
}

QIcon Application::programIcon() {
    QIcon icon;
    // The sizes a window's frame and task switcher show; the desktop's larger ones are installed
    // with the package, not carried in every running game.
    for (int size : {32, 48}) icon.addFile(QStringLiteral(":/icons/klikolov-%1.png").arg(size));
    return icon;
}
