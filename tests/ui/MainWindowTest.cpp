// The main window, offscreen: its look, its menu, presses on the board, the timer and the end-of-game box.
#include "Application.h"
#include "WindowTestSupport.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QPainter>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace klikolov {
namespace {

using namespace testing;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        board = ShowAndFindBoard(form);
        ASSERT_NE(board, nullptr);
    }

    // Starts a game and lets one tick draw a circle, without waiting a second for it.
    QPoint DrawCircle() {
        form.NovhraClick();
        form.Timer1Timer();
        return *CircleCentre(form);
    }

    TForm1 form;
    QWidget* board = nullptr;
};

TEST_F(MainWindowTest, LooksAsDesignedAtStart) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Klikolov!"));
    EXPECT_EQ(board->geometry(), QRect(0, 0, 300, 303));
    EXPECT_EQ(form.centralWidget()->size(), QSize(300, 328));
    EXPECT_EQ(form.OuterWidth(), 308);
    EXPECT_EQ(form.OuterHeight(), 372);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the player cannot resize the window";
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.Timer1Enabled());
    EXPECT_TRUE(BoardAllWhite(form));

    struct Expected {
        CountLabel label;
        int left;
        const char* text;
    };
    for (const Expected& e : {Expected{CountLabel::Label1, 1, "Počet chytených:"}, Expected{CountLabel::Label2, 97, "0"},
                              Expected{CountLabel::Label3, 168, "Počet chybných klikov:"},
                              Expected{CountLabel::Label4, 288, "0"}}) {
        EXPECT_EQ(form.Label(e.label)->pos(), QPoint(e.left, 304));
        EXPECT_EQ(Text(form, e.label), QString::fromUtf8(e.text));
    }
}

TEST_F(MainWindowTest, TheCountRowTextsNeverRunIntoEachOther) {
    const QString family = QFontInfo(form.font()).family();
    EXPECT_TRUE(family == QStringLiteral("MS Sans Serif") || family == QStringLiteral("Liberation Sans")) << family.toStdString();
    EXPECT_LT(form.Label(CountLabel::Label1)->geometry().right(), 97);
    EXPECT_LT(form.Label(CountLabel::Label3)->geometry().right(), 288);
    form.SetLabel2Caption("99");
    form.SetLabel4Caption("99");
    EXPECT_LT(form.Label(CountLabel::Label2)->geometry().right(), 168);
    // Two digits at 288 must end inside the 300-px row: draw them on a wider strip and look for
    // ink past its edge.
    QLabel* count = form.Label(CountLabel::Label4);
    QImage strip(320, count->height(), QImage::Format_RGB32);
    strip.fill(Qt::white);
    {
        QPainter painter(&strip);
        painter.setFont(count->font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(288, 0, 32, count->height()), static_cast<int>(count->alignment()), QStringLiteral("99"));
    }
    int inkRight = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (strip.pixel(x, y) != qRgb(255, 255, 255)) inkRight = std::max(inkRight, x);
    EXPECT_GT(inkRight, 288);
    EXPECT_LT(inkRight, 300) << "two digits stay inside the row";
}

TEST_F(MainWindowTest, TheMenuHasEveryItemInOrderWithItsShortcut) {
    QStringList titles;
    for (QAction* a : form.menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Hra", "Úroveň", "Pomoc"}));

    struct Item {
        const char* menu;
        const char* name;
        const char* text;
        const char* shortcut;
    };
    for (const Item& item : {Item{"Spust", "Novhra", "Nová hra", "Ctrl+N"}, Item{"Spust", "prerusit", "Prerušiť", "Ctrl+P"},
                             Item{"Spust", "N1", "", ""}, Item{"Spust", "Koniec", "Koniec", "Ctrl+X"},
                             Item{"Uroven", "Zaciatocnik", "Začiatočník", ""}, Item{"Uroven", "Pokrocily", "Pokročilý", ""},
                             Item{"Uroven", "Expert", "Expert", ""}, Item{"Pomoc", "Ohre", "O hre", ""},
                             Item{"Pomoc", "Autor", "Autor", ""}}) {
        QAction* action = Action(form, item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(item.shortcut)));
        auto* menu = form.findChild<QMenu*>(QLatin1String(item.menu));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().contains(action)) << item.name << " is in " << item.menu;
    }
    EXPECT_TRUE(Action(form, "N1")->isSeparator());
}

TEST_F(MainWindowTest, EveryButtonCatchesACircleAndEveryButtonMissesOnWhite) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        const QPoint centre = DrawCircle();
        Click(board, button, centre);
        EXPECT_EQ(Text(form, CountLabel::Label2), "1");
        EXPECT_TRUE(BoardAllWhite(form));
        Click(board, button, QPoint(5, 5));
        EXPECT_EQ(Text(form, CountLabel::Label4), "1");
    }
}

TEST_F(MainWindowTest, ADoubleClickOnACircleIsOneCatchAndOneWrongClick) {
    const QPoint centre = DrawCircle();
    DoubleClick(board, Qt::LeftButton, centre);
    EXPECT_EQ(Text(form, CountLabel::Label2), "1");
    EXPECT_EQ(Text(form, CountLabel::Label4), "1");
}

TEST_F(MainWindowTest, APressTakesThePixelUnderThePointerNotTheNearestOne) {
    // The rim's top pixel is black; just below the circle's box the board is white. A position
    // that rounds into the disc but lies on the rim must count as the rim.
    const QPoint centre = DrawCircle();
    const QPoint rim(centre.x(), centre.y() - 12);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(rim.x() + 0.5, rim.y() + 0.9), board->mapToGlobal(QPointF(rim)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(board, &press);
    EXPECT_EQ(Text(form, CountLabel::Label4), "1");
    EXPECT_EQ(Text(form, CountLabel::Label2), "0");
}

TEST_F(MainWindowTest, PressesAtAndBeyondTheBoardsEdgesAreWrongClicks) {
    // While a button is held the board keeps receiving presses, also ones outside it.
    DrawCircle();
    int wrong = 0;
    for (QPointF at : {QPointF(299, 302), QPointF(0, 0), QPointF(299.9, 302.9), QPointF(-1, 10), QPointF(300, 10),
                       QPointF(10, 303), QPointF(-0.5, -0.5), QPointF(5000, -5000)}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, board->mapToGlobal(at), Qt::RightButton,
                          Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(board, &press);
        EXPECT_EQ(Text(form, CountLabel::Label4), QString::number(++wrong)) << at.x() << "," << at.y();
    }
    EXPECT_EQ(Text(form, CountLabel::Label2), "0");
}

TEST_F(MainWindowTest, ShortcutsActLikeTheirMenuItems) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(form.Timer1Enabled());

    QString caption;
    EXPECT_TRUE(AnswerModalBox([&] { QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier); },
                               [&](QMessageBox& box) { caption = box.windowTitle(); }));
    EXPECT_EQ(caption, QStringLiteral("Koniec Hry"));
    EXPECT_FALSE(form.Timer1Enabled());

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy koniec(Action(form, "Koniec"), &QAction::triggered);
    QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(koniec.count(), 1);
}

TEST_F(MainWindowTest, TheEndOfGameBoxBlocksEveryWindowAndShowsTwoCleanLines) {
    form.NovhraClick();
    bool shown = AnswerModalBox([&] { Action(form, "prerusit")->trigger(); }, [&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Koniec Hry"));
        EXPECT_EQ(box.text(), QStringLiteral("Hra bola uspešne ukončená!\nVývojový kolektív"));
        EXPECT_EQ(box.icon(), QMessageBox::Information);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(form.Timer1Enabled()) << "the game has stopped before the box shows";
        // A press on the board while the box is open goes nowhere.
        Click(board, Qt::LeftButton, QPoint(10, 10));
        EXPECT_EQ(Text(form, CountLabel::Label4), "0");
    });
    EXPECT_TRUE(shown);
}

TEST_F(MainWindowTest, TheTimerTicksEverySecondAndANewGameKeepsItsPeriod) {
    QTimer* timer = form.Timer1();
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(timer->objectName(), QStringLiteral("Timer1"));

    QSignalSpy ticks(timer, &QTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    form.NovhraClick();
    // Part-way through the first period a second new game must leave the time to the tick as it is;
    // a restarted period would set it back to a whole second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->remainingTime() < 800; }, 2000));
    const int remaining = timer->remainingTime();
    form.NovhraClick();
    EXPECT_LE(timer->remainingTime(), remaining) << "the second new game restarted the period";
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_GE(clock.elapsed(), 990) << "the first tick came before its second was up";
    EXPECT_EQ(form.Hra().Pocty().PocetKruhov, 1);
    EXPECT_TRUE(CircleCentre(form).has_value());
}

TEST_F(MainWindowTest, TheBoardRepaintsOnlyWhatChanged) {
    // After a catch only the circle's box needs showing again, not the whole board.
    QRect repainted;
    form.Hra().Plocha().OnChange = [&, show = form.Hra().Plocha().OnChange](const TRect& r) {
        repainted |= QRect(r.Left, r.Top, r.Width(), r.Height());
        show(r);
    };
    const QPoint centre = DrawCircle();
    repainted = {};
    Click(board, Qt::LeftButton, centre);
    EXPECT_LE(repainted.width(), 25);
    EXPECT_LE(repainted.height(), 25);
    EXPECT_TRUE(repainted.contains(centre));
}

}  // namespace
}  // namespace klikolov
