// The main window: the board, the count row, the menu and the timer, tied to the game's rules.
#pragma once

#include "Game.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QTimer;
class TickBeat;

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow, public klikolov::GameWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    klikolov::Game& Hra() { return game_; }
    QTimer* Timer1() const { return timer1_; }
    QLabel* Label(klikolov::CountLabel label) const;

    // The rules' view of this window.
    void SetLabel2Caption(std::string_view text) override;
    void SetLabel4Caption(std::string_view text) override;
    bool Timer1Enabled() const override;
    void SetTimer1Enabled(bool enabled) override;
    void ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
    std::uint32_t MillisecondsOfDay() override;
    // The outer size, frame included, as the level table gives it: the area under the menu bar
    // plus a fixed frame allowance, so that every level shows exactly its square board. Qt's
    // width() and height() are the inner size.
    int OuterWidth() const override;
    int OuterHeight() const override;
    void SetOuterWidth(int width) override;
    void SetOuterHeight(int height) override;
    void SetLabelTop(klikolov::CountLabel label, int top) override;

    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 44;
    // The count row as designed: where each text starts.
    static constexpr int kLabel1Left = 1;
    static constexpr int kLabel2Left = 97;
    static constexpr int kLabel3Left = 168;
    static constexpr int kLabel4Left = 288;
    // The least room between a count and the caption after it, should the count have to move.
    static constexpr int kCountGap = 6;

public slots:
    // Those that run the rules stop every error right there and show it in an error box.
    void KoniecClick();
    void Timer1Timer();
    void PlochaMouseDown(int X, int Y);
    void FormCreate();
    void NovhraClick();
    void ZaciatocnikClick();
    void PokrocilyClick();
    void ExpertClick();
    void OhreClick();
    void AutorClick();
    void Zvacsi();
    void prerusitClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A count's new text on screen, in its place, and to a screen reader with its caption.
    void ShowCount(QLabel* count, QLabel* caption, std::string_view text);
    void PlaceCounts();

    std::unique_ptr<Ui::TForm1> ui_;
    QTimer* timer1_;
    std::unique_ptr<TickBeat> beat_;  // wakes the event loop on Timer1's beat
    klikolov::Game game_{*this};
};
