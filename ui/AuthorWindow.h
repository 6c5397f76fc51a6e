// "Autor": who made the game and where to write about it.
#pragma once

#include "InfoWindow.h"

#include <memory>

namespace Ui {
class AuthorWindow;
}

class AuthorWindow : public InfoWindow {
    Q_OBJECT
public:
    explicit AuthorWindow(QWidget* parent = nullptr);
    ~AuthorWindow() override;

private:
    std::unique_ptr<Ui::AuthorWindow> ui_;
};
