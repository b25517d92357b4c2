/*
 * Gathers the widgets and layouts of a multi-page settings dialog in one plain struct, so that
 * code can reach them as members instead of searching by object name. The pointers start as null
 * and are grouped by page, with the bottom row last. setupUi has to run before a member is used,
 * and the widgets have to outlive that use, since a raw pointer isn't cleared when its widget is
 * deleted.
 */
#pragma once

#include <QList>

// Forward declarations are enough for a struct of pointers. Code that calls into a member must
// include that widget's own header.
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QStackedWidget;
class QTextEdit;
class QWidget;

// The settings dialog's form: non-owning pointers to its widgets, built in
// code with the object names the dialog and the style sheets address.
struct Ui_SettingDialog
{
    QWidget* horizontalLayoutWidget = nullptr;
    QHBoxLayout* MainLayout = nullptr;
    QListWidget* SettingListWidget = nullptr;
    // A stacked widget shows one page at a time but keeps the hidden ones alive, so controls on a
    // page that isn't showing can still be read and set.
    QStackedWidget* SettingStackWidget = nullptr;

    // View page.
    QWidget* ViewPage = nullptr;
    QFrame* ImageFrame = nullptr;
    QFrame* SliceFrame = nullptr;
    QFrame* LayoutFrame = nullptr;
    QLabel* ImageLabel = nullptr;
    QWidget* layoutWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* m_labelColorPrest = nullptr;
    QComboBox* m_cboColorPreset = nullptr;
    QLabel* label_41 = nullptr;
    QWidget* horizontalLayoutWidget_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* m_labelMPRThick = nullptr;
    QComboBox* m_cboMPRThickness = nullptr;
    QLabel* label_44 = nullptr;
    QLabel* label_45 = nullptr;
    QLabel* label_46 = nullptr;
    QWidget* layoutWidget1 = nullptr;
    QHBoxLayout* Shapen_Layout = nullptr;
    // Qt makes radio buttons with the same parent exclusive by default, so moving one of the three
    // to another parent would take it out of the choice.
    QRadioButton* m_checkEnableFilter_None = nullptr;
    QRadioButton* m_checkEnableFilter_Mild = nullptr;
    QRadioButton* m_checkEnableFilter_Hard = nullptr;
    QLabel* label_47 = nullptr;
    QCheckBox* Check_HU = nullptr;
    QCheckBox* Check_Contrast = nullptr;
    QLabel* label_48 = nullptr;
    QLabel* label_49 = nullptr;
    // Differs from layoutWidget2 on the shortcuts page by just an underscore, as layoutWidget_3
    // does from layoutWidget3. They are all QWidget pointers, so the compiler won't notice a
    // mix-up.
    QWidget* layoutWidget_2 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QComboBox* m_cboSliceinterval = nullptr;
    QComboBox* m_cboSliceThickness = nullptr;
    QLabel* m_labelSliceWidth = nullptr;
    QComboBox* m_cboSliceWidth = nullptr;
    QLabel* m_labelSliceThickness = nullptr;
    QLabel* m_labelSliceInterval = nullptr;
    QLabel* ColorPresetLabel = nullptr;
    QCheckBox* checkBox_Implant = nullptr;
    QCheckBox* checkBox_MPR = nullptr;
    QCheckBox* checkBox_Cross = nullptr;
    QLabel* label_36 = nullptr;
    QLabel* label_37 = nullptr;
    QLabel* label_38 = nullptr;
    QLabel* label_39 = nullptr;
    QLabel* label_40 = nullptr;
    QLabel* m_labelLayout = nullptr;
    QLabel* label_34 = nullptr;

    // General page.
    QWidget* GeneralPage = nullptr;
    QFrame* ToothFrame = nullptr;
    QComboBox* m_cboToothNum = nullptr;
    QLabel* m_labelToothNumber = nullptr;
    QLabel* m_labelToolTip = nullptr;
    QLabel* label_43 = nullptr;
    QCheckBox* m_checkShowToolTip = nullptr;
    QLabel* label_32 = nullptr;
    QComboBox* m_cboLanguage = nullptr;

    // Clinic page.
    QWidget* ClinicPage = nullptr;
    QFrame* ClinicFrame = nullptr;
    QWidget* layoutWidget_4 = nullptr;
    QGridLayout* gridLayout_5 = nullptr;
    QLabel* m_labelName = nullptr;
    QLineEdit* m_lEditName = nullptr;
    QLabel* m_labelPhone = nullptr;
    QLineEdit* m_lEditPhoneNumber = nullptr;
    QLabel* m_labelAddress = nullptr;
    // A multi-line editor, unlike the line edits above, so its text can contain line breaks.
    QTextEdit* m_tEditAddress = nullptr;
    QLabel* m_labelClinicInfo = nullptr;

    // Shortcuts page.
    QWidget* ShortcutsPage = nullptr;
    QWidget* layoutWidget11 = nullptr;
    QGridLayout* gridLayout_6 = nullptr;
    QWidget* layoutWidget2 = nullptr;
    QGridLayout* gridLayout_7 = nullptr;
    QWidget* layoutWidget3 = nullptr;
    QGridLayout* gridLayout_8 = nullptr;
    QLabel* m_labelKeyCheck = nullptr;
    QLabel* label_29 = nullptr;
    // The star belongs to each name, not to the type, so a label added to this list needs its own
    // star and its own nullptr.
    QLabel *label_2 = nullptr, *label_3 = nullptr, *label_4 = nullptr, *label_5 = nullptr, *label_6 = nullptr,
           *label_7 = nullptr, *label_8 = nullptr, *label = nullptr, *label_9 = nullptr, *label_21 = nullptr,
           *label_22 = nullptr, *label_23 = nullptr, *label_10 = nullptr, *label_11 = nullptr, *label_12 = nullptr,
           *label_13 = nullptr, *label_14 = nullptr, *label_16 = nullptr, *label_17 = nullptr, *label_18 = nullptr,
           *label_19 = nullptr, *label_20 = nullptr, *label_30 = nullptr, *label_42 = nullptr;
    QFrame *line = nullptr, *line_2 = nullptr, *line_3 = nullptr, *line_4 = nullptr, *line_5 = nullptr,
           *line_7 = nullptr;
    // The key buttons run from here to m_btnAddFixture, nineteen in all. One added here has to be
    // added to KeyButtons too if the duplicate check is to see it.
    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnArrow = nullptr;
    QPushButton* m_btnCircle = nullptr;
    QPushButton* m_btnText = nullptr;
    QPushButton* m_btnMeasur = nullptr;
    QPushButton* m_btnPolygon = nullptr;
    QPushButton* m_btnClip = nullptr;
    QPushButton* m_btnFlip = nullptr;
    QPushButton* m_btnDistance = nullptr;
    QPushButton* m_btnAngle = nullptr;
    QPushButton* m_btnHU = nullptr;
    QPushButton* m_btnLineProfile = nullptr;
    QPushButton* m_btnFullArea = nullptr;
    QPushButton* m_btnFreeArea = nullptr;
    QPushButton* m_btnFrameArea = nullptr;
    QPushButton* m_btnThumbnail = nullptr;
    QPushButton* m_btnSetting = nullptr;
    QPushButton* m_btnAddFixture = nullptr;

    // Bottom row and the picture buttons beyond the initial width.
    QWidget* layoutWidget_3 = nullptr;
    QHBoxLayout* ButtonLayout = nullptr;
    QPushButton* m_pBtnResetOfFactory = nullptr;
    QPushButton* m_pBtnAbout = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    // Separate from m_btnSave, which is one of the key buttons; both are QPushButton pointers, so
    // either name compiles.
    QPushButton* m_pBtnSave = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QPushButton* pushButton = nullptr;
    QPushButton* pushButton_2 = nullptr;
    QLabel* label_35 = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    // The nineteen key buttons in the order the duplicate check reads them.
    QList<QPushButton*> KeyButtons() const;
};
