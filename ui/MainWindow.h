// The main window: the board, the count row, the menu and the timer, tied to the game's rules.
#pragma once

#include "Accessibility.h"
#include "Game.h"

#include <QMainWindow>

#include <memory>

class AboutWindow;
class AuthorWindow;
class QLabel;
class QTimer;
class TickBeat;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow, public klikolov::GameWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    klikolov::Game& game() { return game_; }
    // The information windows the "Pomoc" menu shows: one of each, hidden until chosen. They are
    // windows of their own, not the main window's children, so that either may stand behind it.
    AboutWindow* aboutWindow() const { return about_.get(); }
    AuthorWindow* authorWindow() const { return author_.get(); }

    // The rules' view of this window.
    void showCaught(std::string_view text) override;
    void showWrongClicks(std::string_view text) override;
    void setTicking(bool ticking) override;
    void showMessage(std::string_view text, std::string_view caption) override;
    std::uint32_t millisecondsOfDay() override;
    // The outer size, frame included, as the level table gives it: the area under the menu bar
    // plus a fixed frame allowance, so that every level shows exactly its square board. Qt's
    // width() and height() are the inner size.
    int outerWidth() const override;
    int outerHeight() const override;
    void setOuterWidth(int width) override;
    void setOuterHeight(int height) override;
    void placeCountRow(int top) override;

    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 44;
    // The count row as designed: where each text starts.
    static constexpr int kCaughtCaptionLeft = 1;
    static constexpr int kCaughtLeft = 97;
    static constexpr int kWrongCaptionLeft = 168;
    static constexpr int kWrongClicksLeft = 288;
    // The least room between a count and the caption after it, should the count have to move.
    static constexpr int kCountGap = 6;

public slots:
    // Those that run the rules stop every error right there and show it in an error box.
    void start();
    void newGame();
    void tick();
    void press(int x, int y);
    void interrupt();
    void setLevel(klikolov::Level level);
    void showAbout();
    void showAuthor();
    void exitGame();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A count's new text on screen, in its place, and to a screen reader with its caption.
    void showCount(QLabel* count, QLabel* caption, std::string_view text);
    void placeCounts();
    // Whether `count` and `caption` are where placeCounts puts them for the count's present size:
    // at their designed places, the count's whole box before `limit`.
    static bool isAsDesigned(const QLabel* count, int countLeft, const QLabel* caption, int captionLeft, int limit);

    std::unique_ptr<Ui::MainWindow> ui_;
    QTimer* tickTimer_;
    std::unique_ptr<TickBeat> beat_;  // wakes the event loop on the tick timer's beat
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<AuthorWindow> author_;
    klikolov::ui::CountNames countNames_;
    klikolov::Game game_{*this};
};
