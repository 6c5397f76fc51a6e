// What the two small information windows have in common: a fixed little window that the menu
// shows beside the game and its OK button hides again.
#pragma once

#include <QWidget>

class InfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit InfoWindow(QWidget* parent = nullptr);

    // Makes the window visible, without blocking the game, and brings it to the front. A window
    // already shown only comes to the front: there is never more than one of each.
    void showInFront();

protected:
    // Called once the window's definition is loaded.
    void finishSetup();
    void resizeEvent(QResizeEvent* event) override;
};
