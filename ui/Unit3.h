// "Autor": who made the game and where to write about it.
#pragma once

#include "InfoForm.h"

#include <memory>

namespace Ui {
class TForm3;
}

class TForm3 : public InfoForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

private:
    std::unique_ptr<Ui::TForm3> ui_;
};

extern TForm3* Form3;
