// The main window.
#include "Unit1.h"

#include "Accessibility.h"
#include "ClassicFont.h"
#include "ErrorBox.h"
#include "TickBeat.h"
#include "Unit2.h"
#include "Unit3.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      timer1_(new QTimer(this)),
      beat_(std::make_unique<TickBeat>(this)) {
    ui_->setupUi(this);
    setFont(klikolov::ui::ClassicFont());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window is exactly as large as its menu bar and client area; the player cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The frame's top-left corner, title bar and all, belongs at 191, 0, as the information
    // windows' frames are at theirs. Moved before it has a size, the window would ask the window
    // manager to put its client area there instead (static gravity) and the title bar would end
    // up above the screen; sized first, it asks for the frame's corner (north-west gravity).
    adjustSize();
    move(191, 0);
    for (QAction* action : ui_->Spust->actions())
        if (action->isSeparator()) action->setObjectName(QStringLiteral("N1"));
    for (QLabel* label : {ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4}) label->adjustSize();
    klikolov::ui::ReadCountWithCaption(ui_->Label2, ui_->Label1);
    klikolov::ui::ReadCountWithCaption(ui_->Label4, ui_->Label3);

    // Circles must come on the beat: a coarse timer may fire several per cent early or late.
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setTimerType(Qt::PreciseTimer);
    timer1_->setInterval(klikolov::kTickMilliseconds);

    connect(ui_->Novhra, &QAction::triggered, this, &TForm1::NovhraClick);
    connect(ui_->prerusit, &QAction::triggered, this, &TForm1::prerusitClick);
    connect(ui_->Koniec, &QAction::triggered, this, &TForm1::KoniecClick);
    connect(ui_->Zaciatocnik, &QAction::triggered, this, &TForm1::ZaciatocnikClick);
    connect(ui_->Pokrocily, &QAction::triggered, this, &TForm1::PokrocilyClick);
    connect(ui_->Expert, &QAction::triggered, this, &TForm1::ExpertClick);
    connect(ui_->Ohre, &QAction::triggered, this, &TForm1::OhreClick);
    connect(ui_->Autor, &QAction::triggered, this, &TForm1::AutorClick);
    connect(timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(ui_->Plocha, &BoardView::pressed, this, &TForm1::PlochaMouseDown);

    ui_->Plocha->ShowBoard(game_.Plocha());
    FormCreate();
}

TForm1::~TForm1() = default;

QLabel* TForm1::Label(klikolov::CountLabel label) const {
    switch (label) {
        case klikolov::CountLabel::Label1: return ui_->Label1;
        case klikolov::CountLabel::Label2: return ui_->Label2;
        case klikolov::CountLabel::Label3: return ui_->Label3;
        case klikolov::CountLabel::Label4: return ui_->Label4;
    }
    return nullptr;
}

void TForm1::SetLabel2Caption(std::string_view text) { ShowCount(ui_->Label2, ui_->Label1, text); }

void TForm1::SetLabel4Caption(std::string_view text) { ShowCount(ui_->Label4, ui_->Label3, text); }

void TForm1::ShowCount(QLabel* count, QLabel* caption, std::string_view text) {
    count->setText(FromUtf8(text));
    count->adjustSize();
    PlaceCounts();
    klikolov::ui::ReadCountWithCaption(count, caption);
}

// Every count stays whole and readable. While a count fits at its designed place, the row is
// exactly as designed. A count that would be cut by the window's right edge, or would run into
// the text after it, moves left just far enough, and its caption with it, so that the two keep
// their designed distance and never touch. The caught count never needs to (twenty at most); the
// wrong-click count does from three digits on the smallest board.
void TForm1::PlaceCounts() {
    struct Pair {
        QLabel* caption;
        int captionLeft;  // as designed
        QLabel* count;
        int countLeft;
    };
    const Pair pairs[] = {{ui_->Label1, kLabel1Left, ui_->Label2, kLabel2Left},
                          {ui_->Label3, kLabel3Left, ui_->Label4, kLabel4Left}};
    // From the right: each pair must end before the next pair's caption, the last before the
    // window's edge.
    int limit = ui_->centralwidget->minimumWidth();
    for (auto pair = std::rbegin(pairs); pair != std::rend(pairs); ++pair) {
        // Whole means as wide as its digits advance the pen; the label's own box may be a pixel
        // wider, blank, and the window may cut that.
        const int advance = pair->count->fontMetrics().horizontalAdvance(pair->count->text());
        const int countLeft = std::min(pair->countLeft, limit - advance);
        const int captionLeft = pair->captionLeft - (pair->countLeft - countLeft);
        pair->count->move(countLeft, pair->count->y());
        pair->caption->move(captionLeft, pair->caption->y());
        limit = captionLeft - kCountGap;
    }
}

bool TForm1::Timer1Enabled() const { return timer1_->isActive(); }

void TForm1::SetTimer1Enabled(bool enabled) {
    if (!enabled) {
        timer1_->stop();
        beat_->Stop();
    } else if (!timer1_->isActive()) {
        timer1_->start();  // starting a running timer would restart its period
        beat_->Start(timer1_->interval());
    }
}

void TForm1::ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags) {
    // The end-of-game message follows each line feed with a carriage return; Qt ends a line at the
    // line feed alone and would show the carriage return as a stray mark.
    QString body = FromUtf8(text);
    body.remove(QLatin1Char('\r'));
    QMessageBox box(flags & klikolov::kInformationIcon ? QMessageBox::Information : QMessageBox::NoIcon,
                    FromUtf8(caption), body, QMessageBox::Ok, this);
    // Until it is answered, no window of the game takes input.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

std::uint32_t TForm1::MillisecondsOfDay() { return klikolov::UtcMillisecondsOfDay(); }

int TForm1::OuterWidth() const { return ui_->centralwidget->minimumWidth() + kFrameWidth; }

int TForm1::OuterHeight() const { return ui_->centralwidget->minimumHeight() + kFrameHeight; }

void TForm1::SetOuterWidth(int width) {
    ui_->centralwidget->setFixedWidth(width - kFrameWidth);
    PlaceCounts();
}

void TForm1::SetOuterHeight(int height) { ui_->centralwidget->setFixedHeight(height - kFrameHeight); }

void TForm1::SetLabelTop(klikolov::CountLabel label, int top) {
    QLabel* l = Label(label);
    l->move(l->x(), top);
}

void TForm1::KoniecClick() { QCoreApplication::quit(); }
using klikolov::ui::CatchErrors;

void TForm1::Timer1Timer() {
    CatchErrors([this] { game_.Timer1Timer(); });
}
void TForm1::PlochaMouseDown(int X, int Y) {
    CatchErrors([this, X, Y] { game_.PlochaMouseDown(X, Y); });
}
void TForm1::FormCreate() {
    CatchErrors([this] { game_.FormCreate(); });
}
void TForm1::NovhraClick() {
    CatchErrors([this] { game_.NovhraClick(); });
}
void TForm1::ZaciatocnikClick() {
    CatchErrors([this] { game_.ZaciatocnikClick(); });
}
void TForm1::PokrocilyClick() {
    CatchErrors([this] { game_.PokrocilyClick(); });
}
void TForm1::ExpertClick() {
    CatchErrors([this] { game_.ExpertClick(); });
}
void TForm1::Zvacsi() {
    CatchErrors([this] { game_.Zvacsi(); });
}
void TForm1::prerusitClick() {
    CatchErrors([this] { game_.prerusitClick(); });
}

void TForm1::OhreClick() {
    if (Form2) Form2->ShowInFront();
}

void TForm1::AutorClick() {
    if (Form3) Form3->ShowInFront();
}

// Closing the main window ends the game, whatever other windows of it are open.
void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}
