// "O hre": the game's name, version and rules in two lines.
#pragma once

#include "InfoForm.h"

#include <memory>

namespace Ui {
class TForm2;
}

class TForm2 : public InfoForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

private:
    std::unique_ptr<Ui::TForm2> ui_;
};

extern TForm2* Form2;
