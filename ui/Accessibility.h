// What a screen reader hears of the game's windows, beyond what Qt tells it by itself.
#pragma once

#include <QAccessible>

#include <utility>
#include <vector>

class QLabel;

namespace klikolov::ui {

// Tells Qt how to describe the board and the information windows; each application calls it
// before any window exists.
void installAccessibility();

// A reader hears `count` as its caption followed by the number it shows, and knows `caption` as
// its label. Called again for a new number, which a reader is told of (CountNames does that).
void readCountWithCaption(QLabel* count, QLabel* caption);

// Keeps each count's name, as readCountWithCaption gives it, up to date for a screen reader. While
// no assistive technology is active a new number costs nothing here, the press that changed it
// least of all; when one becomes active, every count's name is brought up to date and announced.
class CountNames final : public QAccessible::ActivationObserver {
public:
    CountNames();
    ~CountNames() override;
    CountNames(const CountNames&) = delete;
    CountNames& operator=(const CountNames&) = delete;

    // Reads `count` with `caption` from now on, starting with the number it shows.
    void add(QLabel* count, QLabel* caption);
    // `count` shows a new number.
    void update(QLabel* count, QLabel* caption);

    void accessibilityActiveChanged(bool active) override;

private:
    std::vector<std::pair<QLabel*, QLabel*>> counts_;
};

// A sentence broken over two lines on screen is heard whole, as the first line's text.
void readAsOneText(QLabel* first, QLabel* continuation);

}  // namespace klikolov::ui
