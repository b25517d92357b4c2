#pragma once

#include <QRect>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStateMachine;
class ReportExport;
class ReportWidget;
class StyleSheetUI;

// The report work space's column of tools in the tool panel: layouts,
// arrow and text modes, font and colour with their samples, print, export,
// import and the delete dialog.
class ReportToolManager : public QWidget
{
    Q_OBJECT

public:
    // page: the report page; null finds it through the main window.
    explicit ReportToolManager(QWidget* parent = nullptr, ReportWidget* page = nullptr);
    ~ReportToolManager() override;

    QPushButton* ArrowButton() const { return Button_Arrow; }
    QPushButton* TextButton() const { return Button_Text; }
    QPushButton* LayoutButton(int n) const { return m_pLayoutButtons[n - 1]; }
    QPushButton* LayoutGroupButton() const { return Button_Layout; }
    QLabel* FontSample() const { return label_TextState; }
    QLabel* ColorSample() const { return label_ColorState; }
    ReportExport* ExportDialog() const { return m_pReportExport; }
    bool IsLayoutGroupOpen() const { return m_bLayoutGroupOpen; }

    void UpdateFontSample();
    void UpdateColorSample();

public slots:
    void OnBnClickedLayout();
    void OnBnClickedArrow();
    void OnBnClickedText();
    void OnBnClickedPdf();
    void OnBnClickedAnoAllDel();
    void OnBnClickedAnoDel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void InitToolButtons();
    void InitLayoutStateMachine();
    void InitLayoutButtonStyles();
    // The page the strip's buttons act on, tied to them; null for none.
    void AttachReport(ReportWidget* page);

    ReportWidget* m_pReportWidget = nullptr;
    StyleSheetUI* m_pStyleSheetUI = nullptr;
    QWidget* ReportToolWidget = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label_TextState = nullptr;
    QLabel* label_ColorState = nullptr;
    QPushButton* Button_AnoAllDel = nullptr;
    QScrollArea* ReportScrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QPushButton* Button_Arrow = nullptr;
    QPushButton* Button_Text = nullptr;
    QPushButton* Button_Color = nullptr;
    QPushButton* BUtton_Font = nullptr;
    QPushButton* Button_Layout = nullptr;
    QPushButton* Button_Print = nullptr;
    QPushButton* Button_Pdf = nullptr;
    QPushButton* Button_Import = nullptr;
    ReportExport* m_pReportExport = nullptr;
    QRect m_rcFormGeometry[8];
    QPushButton* m_pLayoutButtons[7] = {};
    bool m_bLayoutGroupOpen = false;
    QStateMachine* m_pLayoutMachine = nullptr;
};
