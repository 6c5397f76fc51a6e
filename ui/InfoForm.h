// What the two small information windows have in common: a fixed little window that the menu
// shows beside the game and its OK button hides again.
#pragma once

#include <QWidget>

class InfoForm : public QWidget {
    Q_OBJECT
public:
    explicit InfoForm(QWidget* parent = nullptr);

    // Makes the window visible, without blocking the game, and brings it to the front. A window
    // already shown only comes to the front: there is never more than one of each.
    void ShowInFront();

public slots:
    void Button1Click();

protected:
    // Called once the window's definition is loaded.
    void Finish();
};
