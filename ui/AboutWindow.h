// "O hre": the game's name, version and rules in two lines.
#pragma once

#include "InfoWindow.h"

#include <memory>

namespace Ui {
class AboutWindow;
}

class AboutWindow : public InfoWindow {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    ~AboutWindow() override;

private:
    std::unique_ptr<Ui::AboutWindow> ui_;
};
