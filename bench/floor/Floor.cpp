// The floor reference: a bare Qt window shaped like the game's at start-up (menus, white board, count row), and nothing else.
#include "ClassicFont.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

#include <initializer_list>
#include <utility>

namespace {

struct Item {
    const char* text;
    QKeyCombination shortcut;
};

QMenu* AddMenu(QMainWindow& window, const char* title, std::initializer_list<Item> items) {
    QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(title));
    for (const Item& item : items) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        if (item.shortcut.key() != Qt::Key_unknown) action->setShortcut(QKeySequence(item.shortcut));
    }
    return menu;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The same font as the game, so the menu bar and the count row take the same room.
    application.setFont(klikolov::ui::classicFont());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Klikolov!"));
    window.setFont(klikolov::ui::classicFont());
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    constexpr QKeyCombination none{Qt::Key_unknown};
    QMenu* hra = AddMenu(window, "Hra",
                         {{"Nová hra", Qt::CTRL | Qt::Key_N},
                          {"Prerušiť", Qt::CTRL | Qt::Key_P},
                          {nullptr, none},
                          {"Koniec", Qt::CTRL | Qt::Key_X}});
    // Told to go with Ctrl+X, as the game is; SIGTERM ends it the default way, as it ends the game.
    QObject::connect(hra->actions().constLast(), &QAction::triggered, &application, &QCoreApplication::quit);
    AddMenu(window, "Úroveň", {{"Začiatočník", none}, {"Pokročilý", none}, {"Expert", none}});
    AddMenu(window, "Pomoc", {{"O hre", none}, {"Autor", none}});

    auto* client = new QWidget;
    client->setFixedSize(300, 328);
    auto* board = new QWidget(client);
    board->setGeometry(0, 0, 300, 303);
    QPalette white = board->palette();
    white.setColor(QPalette::Window, Qt::white);
    board->setPalette(white);
    board->setAutoFillBackground(true);
    for (const auto& [left, text] : {std::pair{1, "Počet chytených:"}, std::pair{97, "0"},
                                     std::pair{168, "Počet chybných klikov:"}, std::pair{288, "0"}}) {
        auto* label = new QLabel(QString::fromUtf8(text), client);
        label->move(left, 304);
        label->adjustSize();
    }
    window.setCentralWidget(client);
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
    window.move(191, 0);  // where the game opens
    window.show();
    return application.exec();
}
