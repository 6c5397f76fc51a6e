// The common part of the information windows.
#include "InfoWindow.h"

#include "ClassicFont.h"

#include <QIcon>
#include <QLabel>

InfoWindow::InfoWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

void InfoWindow::finishSetup() {
    setFont(klikolov::ui::classicFont());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addFile(QStringLiteral(":/icons/pomoc-%1.png").arg(size));
    setWindowIcon(icon);
    setFixedSize(142, 123);
    move(275, 100);
    // Like the count row, every text sizes itself to what it says.
    for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
    // Closing it only hides it; it never keeps the game running once the main window is gone.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void InfoWindow::showInFront() {
    // A window the player minimised comes back too: not every window manager restores a
    // minimised window that is only raised and activated.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
