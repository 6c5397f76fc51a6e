// The board on screen.
#include "BoardView.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <bit>
#include <cmath>

// A stored picture pixel 0xFFBBGGRR lies in memory as the bytes R, G, B, 0xFF on a little-endian
// machine, which Qt shows directly as RGBX8888: no copy, no conversion of our own, and opaque also
// where the window has an alpha channel (Wayland, a compositing X desktop).
static_assert(std::endian::native == std::endian::little, "the board's pixels are shown as RGBX8888");

BoardView::BoardView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted from the picture
}

void BoardView::setBoard(klikolov::Board* board) {
    if (board_) {
        board_->onChange = nullptr;
        board_->onResize = nullptr;
    }
    board_ = board;
    if (board_) {
        board_->onChange = [this](const klikolov::Rect& r) {
            update(QRect(r.left, r.top, r.width(), r.height()) & rect());
        };
        board_->onResize = [this] { setFixedSize(board_->width(), board_->height()); };
        setFixedSize(board_->width(), board_->height());
    }
    update();
}

void BoardView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const klikolov::Bitmap* picture = board_ ? board_->picture() : nullptr;
    if (!picture) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    const QImage view(reinterpret_cast<const uchar*>(picture->data()), picture->width(), picture->height(),
                      picture->width() * static_cast<qsizetype>(sizeof(klikolov::Color)), QImage::Format_RGBX8888);
    // Unscaled from the top-left corner; under a display scale the pixels are enlarged, never smoothed.
    for (const QRect& r : event->region()) painter.drawImage(r, view, r);
}

void BoardView::mousePressEvent(QMouseEvent* event) {
    // The pixel under the pointer, also under a fractional display scale: floor, never round.
    const QPointF p = event->position();
    emit pressed(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    event->accept();
}
