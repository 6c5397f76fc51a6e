// The board on screen: shows the game's picture one pixel for one pixel and reports presses.
#pragma once

#include "Image.h"

#include <QWidget>

class BoardView : public QWidget {
    Q_OBJECT
public:
    explicit BoardView(QWidget* parent = nullptr);

    // Shows this board from now on, following its picture and its size.
    void ShowBoard(klikolov::TImage& image);

signals:
    // Any mouse button went down over picture pixel (x, y).
    void pressed(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Also the second press of a double-click: Qt's mouseDoubleClickEvent passes it on to here.
    void mousePressEvent(QMouseEvent* event) override;

private:
    klikolov::TImage* image_ = nullptr;
};
