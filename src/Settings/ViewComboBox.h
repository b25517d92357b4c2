#pragma once

#include <QComboBox>

// A combo box of the view panels; it looks plain until its owner styles it.
class ViewComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ViewComboBox(QWidget* parent = nullptr);
    ~ViewComboBox() override;

    void SetImplantStyle();
    void SetPlainStyle();
};
