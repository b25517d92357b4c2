#pragma once

#include <QMessageBox>

// A message box in the light panel look of the report views.
class ViewerMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit ViewerMessageBox(QWidget* parent = nullptr);
    ~ViewerMessageBox() override;

    static QString LightStyle();
};
