// An error thrown by a rule stops where Qt handed control to the game: it is shown in the error box
// and the game goes on, with nothing left behind (the sanitizer build checks for leaks at exit).
#include "WindowTestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace klikolov {
namespace {

using namespace testing;

// The real main window whose rules throw on request: the clock a tick reads, or the wrong-click
// count a press shows, fails. What is thrown need not even be an exception class.
class ThrowingForm : public TForm1 {
public:
    bool clockThrows = false;
    bool countThrows = false;

    std::uint32_t MillisecondsOfDay() override {
        if (clockThrows) throw std::runtime_error("Hodiny stoja");
        return TForm1::MillisecondsOfDay();
    }
    void SetLabel4Caption(std::string_view text) override {
        if (countThrows) throw 4;
        TForm1::SetLabel4Caption(text);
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
    form.Timer1()->setInterval(20);  // the ticks come quickly; their period is not what is tested
    form.clockThrows = true;
    Action(form, "Novhra")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.seen.size() >= 3; }, 5000)) << "every failing tick shows a box";
    ExpectErrorBoxes(QStringLiteral("Hodiny stoja"));
    EXPECT_TRUE(form.Timer1Enabled());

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

    form.countThrows = false;
    Click(board, Qt::LeftButton, QPoint(150, 150));
    EXPECT_EQ(Text(form, CountLabel::Label4), QString::number(kPresses + 1))
        << "each press counted before the display failed, and the next one shows the count";
}

}  // namespace
}  // namespace klikolov
