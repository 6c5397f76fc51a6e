// An error thrown by a rule stops where Qt handed control to the game: it is shown in the error box
// and the game goes on, with nothing left behind (the sanitizer build checks for leaks at exit).
#include "WindowTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace klikolov {
namespace {

using namespace testkit;

// The real main window whose rules throw on request: the clock a tick reads, or the wrong-click
// count a press shows, fails. What is thrown need not even be an exception class.
class ThrowingForm : public MainWindow {
public:
    bool clockThrows = false;
    bool numberedErrors = false;  // each failure says which reading of the clock it was
    int clockReads = 0;
    bool countThrows = false;

    std::uint32_t millisecondsOfDay() override {
        ++clockReads;
        if (clockThrows)
            throw std::runtime_error(numberedErrors ? "Hodiny stoja " + std::to_string(clockReads) : "Hodiny stoja");
        return MainWindow::millisecondsOfDay();
    }
    void showWrongClicks(std::string_view text) override {
        if (countThrows) throw 4;
        MainWindow::showWrongClicks(text);
    }
};

class ErrorBoundaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        board = ShowAndFindBoard(form);
        ASSERT_NE(board, nullptr);
    }

    // Every box so far was the error box with this text.
    void ExpectErrorBoxes(const QString& text) {
        for (const BoxAnswerer::Seen& box : answerer.seen) {
            EXPECT_EQ(box.title, QCoreApplication::applicationName()) << "captioned with the program file's name";
            EXPECT_EQ(box.text, text);
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(box.modality, Qt::ApplicationModal);
        }
    }

    BoxAnswerer answerer;
    ThrowingForm form;
    QWidget* board = nullptr;
};

TEST_F(ErrorBoundaryTest, ATickWhoseRuleThrowsShowsTheErrorAndTheTimerTicksOn) {
    TickTimer(form)->setInterval(20);  // the ticks come quickly; their period is not what is tested
    form.clockThrows = true;
    Action(form, "actionNewGame")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.seen.size() >= 3; }, 5000)) << "every failing tick shows a box";
    ExpectErrorBoxes(QStringLiteral("Hodiny stoja"));
    EXPECT_TRUE(IsTicking(form));

    form.clockThrows = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return CircleCentre(form).has_value(); }, 5000))
        << "once the clock reads again, the next tick draws its circle";
}

TEST_F(ErrorBoundaryTest, EveryPressWhoseRuleThrowsShowsTheErrorAndTheBoardTakesPressesOn) {
    // Presses come in as the windowing system delivers them, through all of Qt's event handling.
    form.countThrows = true;
    constexpr int kPresses = 40;
    for (int i = 0; i < kPresses; ++i) Click(board, Qt::LeftButton, QPoint(10 + i, 150));
    ASSERT_EQ(answerer.seen.size(), std::size_t{kPresses});
    ExpectErrorBoxes(QStringLiteral("Neznáma chyba"));

    EXPECT_EQ(form.game().counts().wrongClicks, 0) << "a press the count row could not show is not counted";

    form.countThrows = false;
    Click(board, Qt::LeftButton, QPoint(150, 150));
    EXPECT_EQ(Text(form, "wrongCount"), QStringLiteral("1"));
    EXPECT_EQ(form.game().counts().wrongClicks, 1) << "the count and what the row shows agree";
}

// The error box runs the game on underneath, so more errors can come while it waits for the player
// (Qt holds back the failing timer itself until its slot returns, but any other event that runs the
// rules can fail). They stay one box, showing the latest error, never a box inside a box.
TEST(ErrorBoxTest, ErrorsWhileTheBoxIsUpKeepOneBoxShowingTheLatest) {
    ThrowingForm form;
    ASSERT_NE(ShowAndFindBoard(form), nullptr);
    form.clockThrows = true;
    form.numberedErrors = true;

    int mostBoxesAtOnce = 0;
    QString shown;
    int readsWhenShown = 0;
    // Looks every millisecond, each look a timer of its own, so that a look still under way
    // (inside a box it brought up) never holds back the next.
    const QObject lookout;
    std::function<void()> look = [&] {
        QList<QMessageBox*> boxes;
        for (const QWidgetList windows = QApplication::topLevelWidgets(); QWidget* w : windows)
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) boxes.append(b);
        mostBoxesAtOnce = std::max(mostBoxesAtOnce, static_cast<int>(boxes.size()));
        if (boxes.isEmpty() || form.clockReads < 10) {
            QTimer::singleShot(1, &lookout, look);
            if (!boxes.isEmpty()) form.tick();  // another tick whose rule fails, while nobody has answered
            return;
        }
        shown = boxes.last()->text();
        readsWhenShown = form.clockReads;
        form.clockThrows = false;
        for (QMessageBox* box : boxes) box->accept();
    };
    QTimer::singleShot(1, &lookout, look);
    TickTimer(form)->setInterval(10);
    form.newGame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000)) << "ten ticks failed under the box";
    EXPECT_EQ(mostBoxesAtOnce, 1);
    EXPECT_EQ(shown, QStringLiteral("Hodiny stoja %1").arg(readsWhenShown));
    EXPECT_TRUE(QTest::qWaitFor([&] { return CircleCentre(form).has_value(); }, 5000)) << "answered, the game goes on";
}

}  // namespace
}  // namespace klikolov
