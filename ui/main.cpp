// Klikolov!: starts the application, shows the main window and runs the event loop.
#include "Application.h"
#include "MainWindow.h"
#include "Startup.h"

int main(int argc, char** argv) {
    klikolov::ui::prepareEnvironment();
    Application application(argc, argv);
    int code = 0;
    {
        MainWindow window;  // with it the board and the two information windows
        window.show();
        code = application.exec();
    }
    klikolov::ui::exitNow(code);
}
