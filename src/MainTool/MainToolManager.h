#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QStateMachine;
class QTimer;
class QVBoxLayout;
class CaptureListWidget;
class CaptureUtility;
class ReleaseNote;
class ReportToolManager;
class SettingDialog;
class StyleSheetUI;
struct ToolGroupButtons;

// The tool panel's form: non-owning pointers to its widgets and layouts.
struct Ui_MainToolManager
{
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* MainToolWidget_Top_2 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* MainToolWidget_Top = nullptr;
    QPushButton* Button_ViewReset = nullptr;
    QPushButton* Button_AnnotationReset = nullptr;
    QPushButton* Button_Sharpening = nullptr;
    QSlider* Slider_Contrast = nullptr;
    QSlider* Slider_Brightness = nullptr;
    QFrame* line = nullptr;
    QFrame* line_2 = nullptr;
    QSlider* Slider_Transfer = nullptr;
    QPushButton* btnMprLineOff = nullptr;
    QPushButton* Button_SharpeningHard = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QPushButton* Button_Capture = nullptr;
    QPushButton* Button_Annotation = nullptr;
    QPushButton* Button_2DMeasurement = nullptr;
    QWidget* MainToolWidget_Bottom = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* widget_3 = nullptr;

    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);
};

// The tool panel: a 94 px strip beside the work spaces with the view and
// annotation resets, the 2D/3D sliders, the sharpen filters and the
// slide-in annotation, measurement and capture tool columns.
class MainToolManager : public QWidget
{
    Q_OBJECT

public:
    explicit MainToolManager(QWidget* parent = nullptr);
    ~MainToolManager() override;

    // Made when first asked for: the start-up shows neither.
    SettingDialog* GetSettingDialog() const;
    // The panorama panel's sliders and buttons that the tool panel serves,
    // once that work space is built.
    void ConnectPanoramaPanel();
    // The capture overlay and capture-file service every view's capture uses.
    CaptureUtility* GetCaptureUtility() const { return m_pCaptureUtility.get(); }
    CaptureListWidget* GetCaptureList() const;
    ReportToolManager* GetReportToolManager() const;

    void ToggleToolButtonsEnabled();
    void NotifySculptureChanged() {}
    void CheckAnnotationDraw();
    void ResetToolState();
    // Escape over a view: what is being drawn is given up, then the armed
    // tool goes, a measurement's or the frame capture's, which arms no tool
    // flag of its own.
    void LetGoOfArmedTool();
    // Escape over a view where the key means a reset of that view: only the
    // armed tool goes. A canal, a new curve or an implant waiting for its
    // place is left to the view where it is being clicked.
    void ReleaseArmedTool();
    // Escape where it resets the tools whether or not one is armed.
    void ResetToolStateOnEscape();
    // What Escape gives up before the tools go: the fixture waiting for its
    // place, a new curve (the one it would replace comes back), a nerve
    // being drawn, a 3D measurement's first points or a sculpture outline,
    // and a 2D measurement's first points. False when nothing was begun.
    bool GiveUpDrawing();
    void UncheckOtherToolButtons();

    // Windowing, clipping and filters.
    void DefaultSliderValue(int mode);
    void ResetClippingPlanes();
    void ShiftPanoramaClipPlanes();
    void ResetTransferSlider();

    // Capture list.
    void HideCaptureList();
    void ShowCaptureList();
    void BuildCaptureList();
    void ToggleCaptureList();
    void UpdateCaptureCountStyle();
    void ResetCapturePanel();
    // The capture-count style sheet of Button_Capture for a count.
    static QString CaptureCountStyle(int count);

    // File, project and view commands.
    void CreateToolBars();
    void LoadSliderPresets();
    void CloseOpenToolGroup();
    void ClearGroupFlags();

    Ui_MainToolManager m_ui;
    ToolGroupButtons* m_pGroupButtons = nullptr;
    bool m_bReportMode = false;
    QRect m_rcButton2DMeasurement;
    QRect m_rcButtonAnnotation;
    QRect m_rcButtonCapture;
    bool m_bFileGroupOpen = false;
    bool m_b2DMeasureGroupOpen = false;
    bool m_b3DMeasureGroupOpen = false;
    bool m_bCaptureGroupOpen = false;
    bool m_bLayoutGroupOpen = false;
    bool m_bAnnotationGroupOpen = false;
    int m_nCaptureCount = 0;
    bool m_bCaptureListShown = false;
    int m_nPanoClipAxial = 100;
    int m_nPanoClipSagittal = 100;
    int m_nPanoClipCoronal = 100;
    int m_nMprClipAxial = 100;
    int m_nMprClipSagittal = 100;
    int m_nMprClipCoronal = 100;
    bool m_bClipResetPending = true;
    ReleaseNote* m_pReleaseNote = nullptr;
    SettingDialog* m_pSettingDialog = nullptr;
    ReportToolManager* m_pReportToolManager = nullptr;
    StyleSheetUI* m_pStyleSheet = nullptr;
    QLabel* m_pHelpPopup = nullptr;
    QPushButton* m_pBtnHelp1 = nullptr;
    QPushButton* m_pBtnHelp2 = nullptr;
    QPushButton* m_pBtnHelp3 = nullptr;
    QPushButton* m_pBtnHelp4 = nullptr;
    QPushButton* m_pBtnHelp5 = nullptr;
    bool m_bClippingOff = true;
    bool m_bProjectSaveCancelled = false;
    bool m_bFreeAreaCapture = false;
    QTimer* m_pRefreshTimer = nullptr;
    int m_nSharpen = 0;
    int m_nSharpenHard = 0;

    // Names the study open and load already use.
    QSlider* m_pBrightnessSlider = nullptr;
    QSlider* m_pContrastSlider = nullptr;
    QSlider* m_pTransferSlider = nullptr;
    bool m_bSharpen = false;     // mirrors m_nSharpen
    bool m_bSharpenHard = false; // mirrors m_nSharpenHard

    // Set by the project save only once the project file has been written.
    bool m_bProjectSaved = false;

    // Use counters, raised by one per run of their slot, in the usage log's order.
    enum UseCounter {
        UsePanoramaView,
        UseImplantView,
        UseLayout3x3,
        UseMPRView,
        UseBrightness,
        UseContrast,
        UseOpacity,
        UseClippingAxial,
        UseClippingSagital,
        UseClippingCoronal,
        UseClipping,
        UseFlip,
        UseCounterCount
    };
    int GetUseCount(UseCounter counter) const { return m_nUseCount[counter]; }

    // Applies the transfer, brightness, contrast and windowing sliders again
    // (after the device was rebuilt); not a use of the sliders.
    void ReapplyViewValues();

    // The controls that differ between the MPR, panorama and cross-section
    // work spaces set as the work space given has them: the MPR axes
    // switch only in the MPR one, the transfer slider off in the
    // cross-section one.
    void FitToWorkspace(int workspace);

public slots:
    void OnBnClickedResetViewport();
    void OnBnClickedResetAnnotation();
    void OnBnClickedImplantView();
    void OnBnClickedPanoramaView();
    void OnBnClickedFileOpen();
    // Saves the plan as a project text file under a name the user gives;
    // nothing while a host program has the study interlocked.
    void OnBnClickedSaveProject();
    void OnBnClickedReport();
    void OnBnClickedLayout3x3();
    void OnBnClickedMPRView();
    void OnBnClickedMeasurement2D();
    void OnBnClickedAnnotation();
    void OnBnClickedCapture();
    void ValueChangedBrightness();
    void ValueChangedContrast();
    void ValueChangedOpacity();
    void ValueChangedTrasfer();
    void ValueChangedClipping_Axial();
    void ValueChangedClipping_Sagital();
    void ValueChangedClipping_Coronal();
    void OnChkBoxClickedClipping();
    void OnChkBoxClickedFlip();
    void OnFileLoad();
    void OnFileSave();
    void OnAnnotation2Ddistance();
    void OnAnnotationArrow();
    void OnAnnotationCircle();
    void OnAnnotationRect();
    void OnLineProfile();
    void OnAnnotationPolygon();
    void OnAnnotationLines();
    void OnAnnotation3pAngle();
    void OnAnnotationText();
    void OnCapture();
    void OnCaptureFreeArea();
    void OnCaptureFrameCapture();
    void OnCaptureThumnail();
    void OnButtonVolumeSculpture();
    void OnBnClickedSetting();
    void GroupsAllHide(int button);
    void OnBnClickedSharpening();
    void OnBnClickedSharpeningHard();
    void OnChkBoxClickedRotationAxis() {}
    void IncreaseCountOfCapture();
    void DecreaseCountOfCapture();
    void onTimer();
    void ValueChangeRange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ToggleSharpen(bool hard);
    void BuildToolGroups();
    void CreateRefreshTimer();
    void ConnectSignals();
    QPushButton* MakeToolButton(const QString& style);
    void BuildColumn(QPushButton* group, const QList<QWidget*>& rows, const QList<QRect>& folded,
                     const QList<QRect>& unfolded, const QList<QWidget*>& movers,
                     const QList<QRect>& moversFolded, const QList<QRect>& moversUnfolded);
    void BuildHelpPopup();
    void KeepOpenColumnInView();
    // rows and capture, when given: the open column's rows and Button_Capture.
    std::vector<QRect> StandingButtons(int* top, std::vector<QRect>* rows = nullptr, QRect* capture = nullptr) const;
    void KeepButtonsWhole(int value);
    int m_nWholeScroll = 0;
    bool m_bSnappingScroll = false;
    // One tool slot: kind selects the manager setters, measure the cursor.
    void RunToolSlot(QPushButton* button, int kind, bool measureCursor, bool lineProfile);
    void ClipPlane(int axis);
    void ApplyBrightness();
    void ApplyContrast();
    void RenderCurrentWorkspace();
    void RefreshAnyWorkspace();
    bool StudyLoaded() const;
    bool NoStudyMessage();
    QString MessageBoxStyle() const;
    QPixmap GrabActiveWindow(QRect* rect) const;

    int m_nUseCount[UseCounterCount] = {};

    // Top-level windows without a parent: the panel frees them.
    std::unique_ptr<CaptureUtility> m_pCaptureUtility;
    // Shown inside a work-space layout, which then becomes its parent.
    QPointer<CaptureListWidget> m_pCaptureList;
};
