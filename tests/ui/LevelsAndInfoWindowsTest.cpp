// The "Úroveň" and "Pomoc" menus on the real windows, offscreen.
#include "Unit2.h"
#include "Unit3.h"
#include "WindowTestSupport.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace klikolov {
namespace {

using namespace testing;

class LevelWindowTest : public ::testing::TestWithParam<LevelId> {};

TEST_P(LevelWindowTest, TheMenuItemGivesAnExactSquareBoardWithTheCountRowRightBelow) {
    const Level& level = LevelOf(GetParam());
    const int S = level.boardSide;
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.NovhraClick();
    form.Timer1Timer();
    form.PlochaMouseDown(0, 0);

    // The item is found by its caption, as a player finds it.
    QAction* item = nullptr;
    for (QAction* a : form.findChild<QMenu*>(QStringLiteral("Uroven"))->actions())
        if (a->text() == QString::fromUtf8(level.caption.data(), static_cast<qsizetype>(level.caption.size()))) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(form.OuterWidth(), level.outerWidth);
    EXPECT_EQ(form.OuterHeight(), level.outerHeight);
    EXPECT_EQ(form.centralWidget()->size(), QSize(S, S + 28));
    EXPECT_EQ(Board(form)->geometry(), QRect(0, 0, S, S));
    const int lefts[] = {1, 97, 168, 288};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.Label(static_cast<CountLabel>(i + 1))->pos(), QPoint(lefts[i], S + 4));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.Hra().Plocha().Picture()->Width(), level.outerWidth);
    EXPECT_TRUE(BoardAllWhite(form));
    EXPECT_TRUE(form.Timer1Enabled()) << "the game goes on";
    EXPECT_EQ(Text(form, CountLabel::Label4), "1");

    // What the board shows on screen is the picture: white, with the next circle inside it.
    form.Timer1Timer();
    const QPoint centre = *CircleCentre(form);
    const QImage shown = Board(form)->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(S, S));
    EXPECT_EQ(shown.pixel(centre), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(S - 1, S - 1), qRgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelWindowTest,
                         ::testing::Values(LevelId::Zaciatocnik, LevelId::Pokrocily, LevelId::Expert),
                         [](const auto& p) { return "Board" + std::to_string(LevelOf(p.param).boardSide); });

class InfoWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form2 = &form2;
        Form3 = &form3;
        form1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    }
    void TearDown() override {
        Form2 = nullptr;
        Form3 = nullptr;
    }

    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
};

TEST_F(InfoWindowsTest, TheyShowTheirTextsWholeInAFixedLittleWindow) {
    struct Expected {
        QWidget* form;
        const char* title;
        std::vector<const char*> texts;
    };
    for (const Expected& e : {Expected{&form2, "O hre", {"Klikolov!", "Verzia 1.1.15", "Kliknutím na kruh ho chytíte.", "Neklikajte zbytočne!"}},
                              Expected{&form3, "Autor", {"Odborný poradca:", "Pripomienky a návrhy k tejto", "hre píšte na:"}}}) {
        SCOPED_TRACE(e.title);
        EXPECT_EQ(e.form->windowTitle(), QString::fromUtf8(e.title));
        EXPECT_FALSE(e.form->isVisible()) << "hidden until chosen";
        EXPECT_EQ(e.form->minimumSize(), QSize(142, 123));
        EXPECT_EQ(e.form->maximumSize(), QSize(142, 123));
        EXPECT_FALSE(e.form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QStringList shown;
        for (QLabel* label : e.form->findChildren<QLabel*>()) {
            shown << label->text();
            EXPECT_GE(label->x(), 0);
            EXPECT_LE(label->geometry().right(), 141) << label->text().toStdString() << " is cut off at " << label->x() << "+" << label->width();
        }
        for (const char* text : e.texts) EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
        auto* ok = e.form->findChild<QPushButton*>(QStringLiteral("Button1"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_EQ(ok->geometry(), QRect(50, 100, 50, 20));
    }
    // The credits are settings, filled in when the game is built.
    for (const char* name : {"Label1", "Label6", "Label4"})
        EXPECT_FALSE(form3.findChild<QLabel*>(QLatin1String(name))->text().isEmpty());
}

TEST_F(InfoWindowsTest, ChosenTwiceThereIsStillOneWindowInFront) {
    Action(form1, "Ohre")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form2));
    const QPoint placed = form2.pos();
    Action(form1, "Ohre")->trigger();
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += w->isVisible() && w->windowTitle() == QStringLiteral("O hre");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(form2.pos(), placed);
}

TEST_F(InfoWindowsTest, OkAndTheCloseBoxHideItAndItComesBackWhereItWas) {
    for (bool byOk : {true, false}) {
        SCOPED_TRACE(byOk ? "OK" : "close box");
        Action(form1, "Autor")->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form3));
        form3.move(400, 200);
        if (byOk)
            QTest::mouseClick(form3.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        else
            form3.close();
        EXPECT_FALSE(form3.isVisible());
        Action(form1, "Autor")->trigger();
        EXPECT_TRUE(form3.isVisible());
        EXPECT_EQ(form3.pos(), QPoint(400, 200));
        form3.hide();
    }
}

TEST_F(InfoWindowsTest, BothOpenBesideARunningGameThatKeepsGoing) {
    form1.NovhraClick();
    Action(form1, "Ohre")->trigger();
    Action(form1, "Autor")->trigger();
    EXPECT_TRUE(form2.isVisible());
    EXPECT_TRUE(form3.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QSignalSpy ticks(form1.Timer1(), &QTimer::timeout);
    EXPECT_TRUE(ticks.wait(5000));
    const QPoint centre = *CircleCentre(form1);
    Click(Board(form1), Qt::LeftButton, centre);
    EXPECT_EQ(Text(form1, CountLabel::Label2), "1");
}

TEST_F(InfoWindowsTest, ClosingTheMainWindowEndsTheProgramWhileTheyAreOpen) {
    Action(form1, "Ohre")->trigger();
    Action(form1, "Autor")->trigger();
    EXPECT_FALSE(form2.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(form3.testAttribute(Qt::WA_QuitOnClose));
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, &form1, &QWidget::close);
    EXPECT_EQ(ExecAtMost(std::chrono::seconds(3)), 0);
    EXPECT_EQ(quitting.count(), 1);
}

}  // namespace
}  // namespace klikolov
