#pragma once

#include <QDialog>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

// The about box's widgets; the dialog owns them through their Qt parents.
class AboutDialogForm
{
public:
    QWidget* gridLayoutWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    QPushButton* Btn_OK = nullptr;
    QLabel* label_3 = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// The program's title, version and release line with one OK button.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    const AboutDialogForm& form() const { return ui; }

public slots:
    void OnBnClickedOK();

private:
    AboutDialogForm ui;
};
