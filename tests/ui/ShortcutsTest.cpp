// The main window's keyboard shortcuts after any way of activating it: also when the platform's word
// that it is active comes while one of its menus is open, as it does on Wayland.
#include "Unit1.h"
#include "Unit2.h"
#include "WindowTestSupport.h"

#include <QMenu>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

using klikolov::testing::Action;

class ShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form2 = &about;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // "O hre" open and active, its OK button holding the focus.
        Action(form, "Ohre")->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    }
    void TearDown() override { Form2 = nullptr; }

    TForm1 form;
    TForm2 about;
};

TEST_F(ShortcutsTest, TheyAreTheMainWindowsAndDoNothingWhileOHreIsActive) {
    QTest::keyClick(&about, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(form.Timer1Enabled());
}

// On Wayland Qt takes a window's activation a round trip after the compositor gives it. A press
// straight on the main window's menu bar while "O hre" is active opens the menu first; the main
// window's activation comes while the menu is open.
TEST_F(ShortcutsTest, TheyWorkAfterTheMainWindowWasActivatedWhileItsMenuWasOpen) {
    auto* menu = form.findChild<QMenu*>(QStringLiteral("Uroven"));
    ASSERT_NE(menu, nullptr);
    menu->popup(form.mapToGlobal(QPoint(40, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    ASSERT_EQ(QApplication::activePopupWidget(), menu);

    QWindowSystemInterface::handleWindowActivated(form.windowHandle(), Qt::ActiveWindowFocusReason);
    QWindowSystemInterface::flushWindowSystemEvents();
    ASSERT_EQ(QGuiApplication::focusWindow(), form.windowHandle());

    // "Expert" chosen: the menu closes.
    Action(form, "Expert")->trigger();
    menu->close();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

    EXPECT_EQ(QApplication::activeWindow(), &form);
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(form.Timer1Enabled()) << "Ctrl+N did nothing";
}

}  // namespace
