// The common part of the information windows.
#include "InfoWindow.h"

#include "ClassicFont.h"
#include "FixedWindow.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QResizeEvent>

// Its flags, a top-level window's among them, are given once, with its border, in finishSetup.
InfoWindow::InfoWindow(QWidget* parent) : QWidget(parent) {}

void InfoWindow::finishSetup() {
    setFont(klikolov::ui::classicFont());
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addFile(QStringLiteral(":/icons/pomoc-%1.png").arg(size));
    setWindowIcon(icon);
    setFixedSize(142, 123);
    klikolov::ui::giveFixedBorder(this);
    move(275, 100);
    // Like the count row, every text sizes itself to what it says.
    for (const auto labels = findChildren<QLabel*>(); QLabel* label : labels) label->adjustSize();
    // Closing it only hides it; it never keeps the game running once the main window is gone.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void InfoWindow::showInFront() {
    // A window the player minimised comes back too: not every window manager restores a
    // minimised window that is only raised and activated.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // On Wayland a program cannot raise its window, and may only ask the compositor to activate it,
    // on behalf of the window holding the player's input: sway then gives it the focus but leaves it
    // behind, and GNOME Shell grants nothing Qt 6.4 can ask for after a menu (the closed menu took
    // Qt's focus window with it, so Qt asks for nothing; and its token would bear the serial of the
    // button's release, where GNOME wants the press). A window shown anew comes to the front with
    // the focus, as the first time it was shown; the compositor places it again, as it may anyway.
    if (isVisible() && !isActiveWindow() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        hide();
    show();
    raise();
    activateWindow();
}

void InfoWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A desktop may hand the window another size whatever its fixed size says (KWin 6 passes on a
    // script's new frame, and Qt takes it): it goes back to its own.
    if (size() != minimumSize() && minimumSize() == maximumSize()) resize(minimumSize());
}
