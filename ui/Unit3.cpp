// "Autor".
#include "Unit3.h"

#include "Accessibility.h"
#include "Credits.h"
#include "ui_Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : InfoForm(parent), ui_(std::make_unique<Ui::TForm3>()) {
    ui_->setupUi(this);
    // The names and the address are chosen when the game is built.
    ui_->Label1->setText(QString::fromUtf8(klikolov::kAuthor));
    ui_->Label6->setText(QString::fromUtf8(klikolov::kAdviser));
    ui_->Label4->setText(QString::fromUtf8(klikolov::kContact));
    // One sentence over two lines: a reader hears it whole.
    klikolov::ui::ReadAsOneText(ui_->Label2, ui_->Label3);
    Finish();
    connect(ui_->Button1, &QPushButton::clicked, this, &InfoForm::Button1Click);
}

TForm3::~TForm3() = default;
