// What a screen reader hears of the game's windows.
#include "Accessibility.h"

#include "BoardView.h"
#include "InfoWindow.h"

#include <QAccessibleWidget>
#include <QLabel>

#include <algorithm>

namespace klikolov::ui {

namespace {

// Marks a label whose text a reader has already heard as part of the line above it.
constexpr char kReadWithLineAbove[] = "klikolovReadWithLineAbove";

// An information window is a small dialog to a reader, its texts heard as a sighted player reads
// them: top to bottom, left to right, the OK button last.
class InfoWindowAccessible : public QAccessibleWidget {
public:
    explicit InfoWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Dialog) {}

    int childCount() const override { return static_cast<int>(readingOrder().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> widgets = readingOrder();
        if (index < 0 || index >= widgets.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(widgets[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return static_cast<int>(readingOrder().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> readingOrder() const {
        QList<QWidget*> children;
        for (const auto direct = widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly); QWidget* w : direct)
            if (!w->isWindow() && !w->isHidden() && !w->property(kReadWithLineAbove).toBool()) children.append(w);
        std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return children;
    }
};

QAccessibleInterface* describe(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    // The board is a surface the circles are drawn on and pressed, not a filler between controls.
    if (className == QLatin1String("BoardView")) return new QAccessibleWidget(widget, QAccessible::Canvas);
    if (className == QLatin1String("InfoWindow")) return new InfoWindowAccessible(widget);
    return nullptr;
}

}  // namespace

// Qt keeps a factory once however often it is installed, and forgets it with the application.
void installAccessibility() { QAccessible::installFactory(describe); }

void readCountWithCaption(QLabel* count, QLabel* caption) {
    // The caption ends in a colon, so the two read as "Počet chytených: 3". Setting the name
    // tells a reader that it changed.
    count->setAccessibleName(caption->text() + QLatin1Char(' ') + count->text());
    if (caption->buddy() != count) caption->setBuddy(count);
}

CountNames::CountNames() { QAccessible::installActivationObserver(this); }

CountNames::~CountNames() { QAccessible::removeActivationObserver(this); }

void CountNames::add(QLabel* count, QLabel* caption) {
    counts_.emplace_back(count, caption);
    readCountWithCaption(count, caption);
}

void CountNames::update(QLabel* count, QLabel* caption) {
    if (QAccessible::isActive()) readCountWithCaption(count, caption);
}

void CountNames::accessibilityActiveChanged(bool active) {
    if (!active) return;
    for (const auto& [count, caption] : counts_) readCountWithCaption(count, caption);
}

void readAsOneText(QLabel* first, QLabel* continuation) {
    first->setAccessibleName(first->text() + QLatin1Char(' ') + continuation->text());
    continuation->setProperty(kReadWithLineAbove, true);
}

}  // namespace klikolov::ui
