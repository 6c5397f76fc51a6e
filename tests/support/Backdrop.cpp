// A borderless window of one colour, the desktop's background where a compositor draws none: what
// shows through a window above it shows in that colour. Usage: backdrop RRGGBB
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool valid = false;
    const QRgb colour = arguments.size() == 2 ? arguments.at(1).toUInt(&valid, 16) : 0;
    if (!valid) return 2;
    QWidget window;
    window.setWindowTitle(QStringLiteral("klikolov-backdrop"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(colour));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    return QApplication::exec();
}
