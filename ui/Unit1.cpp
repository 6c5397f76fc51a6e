// The main window.
#include "Unit1.h"

#include "ClassicFont.h"
#include "TickBeat.h"
#include "Unit2.h"
#include "Unit3.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>

TForm1* Form1 = nullptr;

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
    move(191, 0);
    for (QAction* action : ui_->Spust->actions())
        if (action->isSeparator()) action->setObjectName(QStringLiteral("N1"));
    for (QLabel* label : {ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4}) label->adjustSize();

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

    ui_->Plocha->Show(game_.Plocha());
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

void TForm1::SetLabel2Caption(const std::string& text) {
    ui_->Label2->setText(FromUtf8(text));
    ui_->Label2->adjustSize();
}

void TForm1::SetLabel4Caption(const std::string& text) {
    ui_->Label4->setText(FromUtf8(text));
    ui_->Label4->adjustSize();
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

void TForm1::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
    // The rules end lines the old way, with a carriage return after the line feed; here a line
    // feed alone ends a line, and a carriage return would show as a stray mark.
    QString body = FromUtf8(text);
    body.remove(QLatin1Char('\r'));
    QMessageBox box(flags & klikolov::MB_ICONINFORMATION ? QMessageBox::Information : QMessageBox::NoIcon,
                    FromUtf8(caption), body, QMessageBox::Ok, this);
    // Until it is answered, no window of the game takes input.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

std::uint32_t TForm1::MillisecondsOfDay() { return klikolov::UtcMillisecondsOfDay(); }

int TForm1::Width() const { return ui_->centralwidget->minimumWidth() + kFrameWidth; }

int TForm1::Height() const { return ui_->centralwidget->minimumHeight() + kFrameHeight; }

void TForm1::SetWidth(int width) { ui_->centralwidget->setFixedWidth(width - kFrameWidth); }

void TForm1::SetHeight(int height) { ui_->centralwidget->setFixedHeight(height - kFrameHeight); }

void TForm1::SetLabelTop(klikolov::CountLabel label, int top) {
    QLabel* l = Label(label);
    l->move(l->x(), top);
}

void TForm1::KoniecClick() { QCoreApplication::quit(); }
void TForm1::Timer1Timer() { game_.Timer1Timer(); }
void TForm1::PlochaMouseDown(int X, int Y) { game_.PlochaMouseDown(X, Y); }
void TForm1::FormCreate() { game_.FormCreate(); }
void TForm1::NovhraClick() { game_.NovhraClick(); }
void TForm1::ZaciatocnikClick() { game_.ZaciatocnikClick(); }
void TForm1::PokrocilyClick() { game_.PokrocilyClick(); }
void TForm1::ExpertClick() { game_.ExpertClick(); }
void TForm1::Zvacsi() { game_.Zvacsi(); }
void TForm1::prerusitClick() { game_.prerusitClick(); }

void TForm1::OhreClick() {
    if (Form2) Form2->Show();
}

void TForm1::AutorClick() {
    if (Form3) Form3->Show();
}

// Closing the main window ends the game, whatever other windows of it are open.
void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}
