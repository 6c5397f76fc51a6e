// The application: the event loop, the program's icon and the game's font.
#pragma once

#include <QApplication>

class Application : public QApplication {
    Q_OBJECT
public:
    // The game takes no arguments: of the command line the toolkit sees only the program's name,
    // so none of Qt's own options (-platform, -reverse, -qwindowgeometry...) changes anything. The
    // environment (QT_QPA_PLATFORM, QT_SCALE_FACTOR) still chooses the platform and the scale.
    Application(int argc, char** argv);

    // The program's icon, for every window that has none of its own.
    static QIcon programIcon();
};
