// "O hre".
#include "Unit2.h"

#include "ui_Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : InfoForm(parent), ui_(std::make_unique<Ui::TForm2>()) {
    ui_->setupUi(this);
    Finish();
    // Button1 exists only after setupUi has run.
    connect(ui_->Button1, &QPushButton::clicked, this, &InfoForm::Button1Click);
}

// Defined here because unique_ptr's deleter needs Ui::TForm2 complete; the header only
// forward-declares it.
TForm2::~TForm2() = default;
