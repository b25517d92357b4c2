#pragma once

#include <array>

class QButtonGroup;
class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

// The add-fixture dialog's form. The tooth buttons and labels carry their
// object names (ImplantEditMaxillary02PushButton ...) and are also held by
// tooth id (0-27) for the dialog's loops.
struct Ui_AddFixtureDialog
{
    QWidget* AddFixtureWidget = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
    QRadioButton* radioButton = nullptr;
    QComboBox* cboCompany_f = nullptr;
    QComboBox* cboProduct_f = nullptr;
    QComboBox* cboPlatform_f = nullptr;
    QComboBox* cboBody_f = nullptr;
    QComboBox* cboLength_f = nullptr;
    QComboBox* cboCompany_a = nullptr;
    QComboBox* cboProduct_a = nullptr;
    QComboBox* cboPlatform_a = nullptr;
    QComboBox* cboAngle_a = nullptr;
    QComboBox* cboLength_a = nullptr;
    // Captions of the five fixture lists, in the lists' order.
    std::array<QLabel*, 5> fixtureCaption{};
    QStackedWidget* stackedWidget = nullptr;
    QWidget* FixturePage = nullptr;
    QWidget* AbutmentPage = nullptr;
    QWidget* layoutWidget1 = nullptr;
    QWidget* layoutWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QWidget* layoutWidget_2 = nullptr;
    QWidget* layoutWidget_3 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    // FixturePage by tooth id; the label of id i stands under its button.
    std::array<QPushButton*, 28> toothButton{};
    std::array<QLabel*, 28> toothLabel{};
    // AbutmentPage's chart, which the dialog never shows.
    std::array<QPushButton*, 28> abutmentToothButton{};
    std::array<QLabel*, 28> abutmentToothLabel{};

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
using AddFixtureDialog = Ui_AddFixtureDialog;
}
