#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QStringList>

#include "Dialogs/SettingBindings.h"
#include "Dialogs/SettingDialogForm.h"

class MainToolManager;
class QListWidgetItem;

// The modal settings dialog: the View, General, Clinic and Shortcuts pages
// over the eight settings groups. Built once by the tool panel; every close
// reloads the controls from the settings document, so unsaved edits go.
class SettingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingDialog(QWidget* parent = nullptr);
    // Over given managers (tests build them on a temporary folder).
    SettingDialog(const SettingManagers& managers, QWidget* parent = nullptr);

    // The tool panel the sharpen and slider options act on; without one the
    // main window's.
    void SetToolPanel(MainToolManager* panel) { m_pToolPanel = panel; }
    bool IsSettingLoaded() const { return m_bSettingLoaded; }
    const SettingManagers& Managers() const { return m_managers; }

    Ui_SettingDialog ui;

    // Built-in lists of the fallback without a configuration, in list order.
    enum ChoiceList { ListToothNumber, ListThirdParty, ListLayout, ListColorPreset, ListSliceThickness,
                      ListMPRThickness, ListImageFilter, ListNerveDiameter, ListSliceInterval, ListSliceWidth,
                      ListSliceLayout, ListFontSize, ChoiceListCount };
    QStringList m_choiceLists[ChoiceListCount];

public slots:
    void ChangePage(QListWidgetItem* current, QListWidgetItem* previous);
    void PageChange1();
    void PageChange2();
    void LayoutImplantCheckBox();
    void LayoutMPRCheckBox();
    void LayoutCrossCheckBox();
    ViewSetMgr* GetViewSetMgr();
    void on_clicked_saved();
    void on_clicked_cancel();
    void on_clicked_reset();
    void on_clicked_resetOfFactory();
    void on_clicked_ReportFontDialog();
    void on_clicked_ReportColorDialog();
    void on_clicked_vFontDialog() {}
    void on_clicked_btnCrop();
    void on_Clicked_btnAbout();
    void on_clicked_btnViewDataSet();
    void OnChangedAddress();
    void ShortCut(QString text);
    void btnOpenCheck();
    void btnSaveCheck();
    void btnArrowCheck();
    void btnCircleCheck();
    void btnTextCheck();
    void btnPolygonCheck();
    void btnMeasurCheck();
    void btnDistanceCheck();
    void btnAngleCheck();
    void btnHucheck();
    void btnLineProfCheck();
    void btnVolumeSculCheck();
    void btnFullAreaCheck();
    void btnFreeAreaCheck();
    void btnFrameAreaCheck();
    void btnThumNailCheck();
    void btnClipCheck();
    void btnFlipCheck();
    void btnImplantCheck();
    void btnMprCheck();
    void btnCrossCheck();
    void btnReportCheck();
    void btnSettingCheck();
    void btnHelpCheck();
    void btnAddFixtureCheck();
    void RadioShapen1();
    void RadioShapen2();
    void RadioShapen3();
    void CheckHU();
    void CheckContrast();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Construct();
    // The editable controls as shown, to tell whether Cancel loses anything.
    QString ControlState() const;
    void Initialize();
    void SetupPageListView();
    void InitPageList();
    void ClearComboBoxes();
    void LoadSettings();
    void LoadFactorySettings();
    bool StoreSettings();
    void InitComboBoxLists();
    void ApplyFactoryDefaults();
    void ConnectKeyButtons();
    void CheckShortCutDuplication(const QString& text);
    // A click on a key button: selects it and deselects the others, or
    // deselects it when it was selected.
    void KeyButtonClicked(QPushButton* button);
    void UncheckKeyButtons(QPushButton* except = nullptr, QPushButton* alsoExcept = nullptr);
    // The six groups cancel, reset and close reload.
    void ReloadSixGroups();
    void ShowNotLoaded();
    void ApplySharpenMode(const QString& mode);
    MainToolManager* ToolPanel() const;

    QFont m_fontReport;
    QColor m_colorReport;
    SettingManagers m_managers;
    bool m_bSettingLoaded = false;
    // The controls show the factory values (the empty language box then
    // stands for the default language).
    bool m_bFactoryShown = false;
    QString m_strLoadedState;
    QString m_strAnnoFontBold;
    QString m_strAnnoFontItalic;
    QString m_strAnnoFontName;
    QString m_strAnnoFontSize;
    QString m_strAnnoFontUnder;
    QString m_strAnnoFontStrike;
    QString m_strAnnoColor;
    MainToolManager* m_pToolPanel = nullptr;
};
