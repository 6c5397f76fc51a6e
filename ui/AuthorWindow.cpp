// "Autor".
#include "AuthorWindow.h"

#include "Accessibility.h"
#include "Credits.h"
#include "ui_AuthorWindow.h"

AuthorWindow::AuthorWindow(QWidget* parent) : InfoWindow(parent), ui_(std::make_unique<Ui::AuthorWindow>()) {
    ui_->setupUi(this);
    // The names and the address are chosen when the game is built.
    ui_->authorLabel->setText(QString::fromUtf8(klikolov::kAuthor));
    ui_->adviserLabel->setText(QString::fromUtf8(klikolov::kAdviser));
    ui_->contactLabel->setText(QString::fromUtf8(klikolov::kContact));
    // One sentence over two lines: a reader hears it whole.
    klikolov::ui::readAsOneText(ui_->commentsLabel, ui_->commentsContinuedLabel);
    finishSetup();
    connect(ui_->okButton, &QPushButton::clicked, this, &QWidget::close);
}

AuthorWindow::~AuthorWindow() = default;
