// What a screen reader is told about the game's windows, read through Qt's accessibility
// interfaces, which its AT-SPI bridge passes on as they are: roles, names, relations, reading
// order and change events.
#include "Credits.h"
#include "AboutWindow.h"
#include "AuthorWindow.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QPushButton>
// Only to switch accessibility on as a screen reader's arrival does; offscreen none arrives.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

namespace klikolov {
namespace {

using namespace testkit;

QAccessibleInterface* Reader(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

QString Name(QObject* object) { return Reader(object)->text(QAccessible::Name); }

// The objects whose name a reader was told changed, in order.
std::vector<QObject*> g_renamed;

void Record(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged) g_renamed.push_back(event->object());
}

void SetReaderPresent(bool present) { QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(present); }

// Listens as an assistive technology does, for as long as a test runs.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetReaderPresent(true);
        previous_ = QAccessible::installUpdateHandler(Record);
        g_renamed.clear();
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(previous_);
        SetReaderPresent(false);
    }

    QLabel* Label(const char* name) { return mainWindow.findChild<QLabel*>(QLatin1String(name)); }

    QAccessible::UpdateHandler previous_ = nullptr;
    MainWindow mainWindow;
    AboutWindow& about = *mainWindow.aboutWindow();
    AuthorWindow& author = *mainWindow.authorWindow();
};

TEST_F(AccessibilityTest, TheBoardIsANamedDescribedSurfaceNotASilentFiller) {
    QWidget* board = mainWindow.findChild<QWidget*>(QStringLiteral("board"));
    QAccessibleInterface* reader = Reader(board);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Canvas);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Hracia plocha"));
    const QString description = reader->text(QAccessible::Description);
    for (const char* words : {"Nová hra", "Ctrl+N", "červený kruh", "chybný klik"})
        EXPECT_TRUE(description.contains(QString::fromUtf8(words))) << words << " in " << description.toStdString();
    EXPECT_EQ(reader->parent()->object(), mainWindow.centralWidget());
}

TEST_F(AccessibilityTest, EachCountIsHeardWithItsCaptionAndEveryChangeIsAnnounced) {
    struct Case {
        const char* what;
        std::function<void()> play;
        const char* count;
        const char* caption;
        const char* heard;
    };
    const std::vector<Case> cases = {
        {"at start-up", [] {}, "caughtCount", "caughtCaption", "Počet chytených: 0"},
        {"at start-up", [] {}, "wrongCount", "wrongCaption", "Počet chybných klikov: 0"},
        {"a wrong click", [this] { mainWindow.press(0, 0); }, "wrongCount", "wrongCaption", "Počet chybných klikov: 1"},
        {"another wrong click", [this] { mainWindow.press(5, 5); }, "wrongCount", "wrongCaption", "Počet chybných klikov: 2"},
        {"a catch",
         [this] {
             mainWindow.tick();
             const QPoint centre = *CircleCentre(mainWindow);
             mainWindow.press(centre.x(), centre.y());
         },
         "caughtCount", "caughtCaption", "Počet chytených: 1"},
        {"a new game", [this] { mainWindow.newGame(); }, "wrongCount", "wrongCaption", "Počet chybných klikov: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.count);
        g_renamed.clear();
        c.play();
        QLabel* count = Label(c.count);
        QLabel* caption = Label(c.caption);
        EXPECT_EQ(Name(count), QString::fromUtf8(c.heard));
        // The caption is the count's label, and a reader that asks is told so.
        bool labelled = false;
        for (const auto relations = Reader(count)->relations(QAccessible::Label); const auto& [other, relation] : relations)
            labelled = labelled || (other->object() == caption && relation == QAccessible::Label);
        EXPECT_TRUE(labelled);
        if (std::string_view(c.what) != "at start-up") {
            EXPECT_NE(std::find(g_renamed.begin(), g_renamed.end(), count), g_renamed.end()) << "no name change was sent";
        }
        // On screen nothing changes: the caption and the bare number, where they always were.
        EXPECT_EQ(count->text(), QString::fromUtf8(c.heard).section(QLatin1Char(' '), -1));
    }
    EXPECT_EQ(Label("caughtCount")->pos(), QPoint(97, 304));
    EXPECT_EQ(Label("wrongCount")->pos(), QPoint(288, 304));
}

// Counts change with no reader listening (their names are then left alone, to keep the press
// quick); a reader that arrives afterwards hears each count as it is now, and is told of it.
TEST_F(AccessibilityTest, AReaderThatArrivesLaterHearsEachCountAsItIsNow) {
    SetReaderPresent(false);
    mainWindow.press(0, 0);
    mainWindow.press(5, 5);
    mainWindow.tick();
    const QPoint centre = *CircleCentre(mainWindow);
    mainWindow.press(centre.x(), centre.y());
    g_renamed.clear();
    SetReaderPresent(true);
    const struct {
        const char* count;
        const char* heard;
    } cases[] = {{"caughtCount", "Počet chytených: 1"}, {"wrongCount", "Počet chybných klikov: 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Name(Label(c.count)), QString::fromUtf8(c.heard));
        EXPECT_NE(std::find(g_renamed.begin(), g_renamed.end(), Label(c.count)), g_renamed.end())
            << "the arriving reader was not told";
    }
}

TEST_F(AccessibilityTest, TheInformationWindowsAreDialogsReadTopToBottomWithTheAuthorSentenceWhole) {
    struct Expected {
        QWidget* form;
        const char* title;
        QStringList heard;
    };
    const auto u = [](const char* text) { return QString::fromUtf8(text); };
    const std::vector<Expected> windows = {
        {&about, "O hre", {u("Klikolov!"), u("Verzia 1.1.15"), u("Kliknutím na kruh ho chytíte."), u("Neklikajte zbytočne!"), u("OK")}},
        {&author, "Autor",
         {u(kAuthor), u("Odborný poradca:"), u(kAdviser), u("Pripomienky a návrhy k tejto hre píšte na:"), u(kContact), u("OK")}},
    };
    for (const Expected& e : windows) {
        SCOPED_TRACE(e.title);
        // A reader meets the window once it is shown (Qt 6.11 names no hidden window).
        e.form->show();
        QAccessibleInterface* window = Reader(e.form);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), QAccessible::Dialog);
        EXPECT_EQ(window->text(QAccessible::Name), u(e.title));
        QStringList heard;
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface* child = window->child(i);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(window->indexOfChild(child), i);
            EXPECT_EQ(child->parent()->object(), e.form);
            heard << child->text(QAccessible::Name);
        }
        EXPECT_EQ(heard, e.heard);
    }
    // The sentence still stands on two lines on screen.
    EXPECT_EQ(author.findChild<QLabel*>(QStringLiteral("commentsLabel"))->text(), u("Pripomienky a návrhy k tejto"));
    EXPECT_EQ(author.findChild<QLabel*>(QStringLiteral("commentsContinuedLabel"))->text(), u("hre píšte na:"));
}

}  // namespace
}  // namespace klikolov
