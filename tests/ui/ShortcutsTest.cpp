// The main window's keyboard shortcuts after any way of activating it: also when the platform's word
// that it is active comes while one of its menus is open, as it does on Wayland.
#include "AboutWindow.h"
#include "MainWindow.h"
#include "WindowTestSupport.h"

#include <QMenu>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using klikolov::testkit::Action;
using klikolov::testkit::IsTicking;

class ShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // "O hre" open and active, its OK button holding the focus.
        Action(form, "actionAbout")->trigger();
        about = form.aboutWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    }

    MainWindow form;
    AboutWindow* about = nullptr;
};

TEST_F(ShortcutsTest, TheyAreTheMainWindowsAndDoNothingWhileOHreIsActive) {
    QTest::keyClick(about, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(IsTicking(form));
}

// On Wayland Qt takes a window's activation a round trip after the compositor gives it. A press
// straight on the main window's menu bar while "O hre" is active opens the menu first; the main
// window's activation comes while the menu is open.
TEST_F(ShortcutsTest, TheyWorkAfterTheMainWindowWasActivatedWhileItsMenuWasOpen) {
    auto* menu = form.findChild<QMenu*>(QStringLiteral("menuLevel"));
    ASSERT_NE(menu, nullptr);
    menu->popup(form.mapToGlobal(QPoint(40, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    ASSERT_EQ(QApplication::activePopupWidget(), menu);

    // The platform's word that the main window is active, while the menu is still open.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == form.windowHandle(); }));

    // "Expert" chosen: the menu closes.
    Action(form, "actionExpert")->trigger();
    menu->close();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

    EXPECT_EQ(QApplication::activeWindow(), &form);
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(IsTicking(form)) << "Ctrl+N did nothing";
}

}  // namespace
