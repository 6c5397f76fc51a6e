// The board on screen: shows the game's picture one pixel for one pixel and reports presses.
#pragma once

#include "Board.h"

#include <QWidget>

class BoardView : public QWidget {
    Q_OBJECT
public:
    explicit BoardView(QWidget* parent = nullptr);

    // Shows this board from now on, following its picture and its size; none shows white.
    void setBoard(klikolov::Board* board);

signals:
    // Any mouse button went down over picture pixel (x, y).
    void pressed(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Also the second press of a double-click: Qt's mouseDoubleClickEvent passes it on to here.
    void mousePressEvent(QMouseEvent* event) override;

private:
    klikolov::Board* board_ = nullptr;
};
