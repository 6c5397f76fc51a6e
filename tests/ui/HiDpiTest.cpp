// Under a display scale of 2 the board is twice as large, stays crisp, and presses find their pixel.
#include "WindowTestSupport.h"

#include <QMouseEvent>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace klikolov {
namespace {

using namespace testkit;

class HiDpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        board = ShowAndFindBoard(form);
        ASSERT_NE(board, nullptr);
        ASSERT_DOUBLE_EQ(form.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
        form.newGame();
        form.tick();
        centre = *CircleCentre(form);
    }

    // A press at a logical position that falls between two picture pixels.
    void PressAt(QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, board->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(board, &press);
    }

    MainWindow form;
    QWidget* board = nullptr;
    QPoint centre;
};

TEST_F(HiDpiTest, TheBoardIsShownTwiceAsLargeWithoutSmoothing) {
    const QImage shown = board->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(600, 606));
    const Bitmap& picture = *form.game().board().picture();
    QSet<QRgb> colours;
    for (int y = 0; y < 606; ++y) {
        for (int x = 0; x < 600; ++x) {
            const QRgb pixel = shown.pixel(x, y) & 0xFFFFFF;
            colours.insert(pixel);
            const Color c = picture.canvas().pixel(x / 2, y / 2);
            const QRgb expected = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                       static_cast<int>((c >> 16) & 0xFF)) & 0xFFFFFF;
            ASSERT_EQ(pixel, expected) << "screen pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(colours.size(), 3) << "only white, red and black: no blended edge";
}

TEST_F(HiDpiTest, APressFindsThePictureCellUnderThePointer) {
    // The rim's top pixel (cx, top) covers logical [cx, cx + 1) x [top, top + 1); a press at
    // top + 0.75 is still on the rim, though it rounds to the disc below.
    const int top = centre.y() - 12;
    PressAt(QPointF(centre.x() + 0.5, top + 0.75));
    EXPECT_EQ(Text(form, "wrongCount"), "1");
    PressAt(QPointF(centre.x() + 0.5, top + 1.25));
    EXPECT_EQ(Text(form, "caughtCount"), "1");
}

}  // namespace
}  // namespace klikolov
