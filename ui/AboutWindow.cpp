// "O hre".
#include "AboutWindow.h"

#include "ui_AboutWindow.h"

// Fills the inherited window from its form and lets the OK button close it.
AboutWindow::AboutWindow(QWidget* parent) : InfoWindow(parent), ui_(std::make_unique<Ui::AboutWindow>()) {
    ui_->setupUi(this);
    finishSetup();
    connect(ui_->okButton, &QPushButton::clicked, this, &QWidget::close);
}

// Defined here, where Ui::AboutWindow is complete, because unique_ptr needs that to delete it.
AboutWindow::~AboutWindow() = default;
