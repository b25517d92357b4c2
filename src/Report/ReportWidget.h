#pragma once

#include <QColor>
#include <QFileInfoList>
#include <QFont>
#include <QFuture>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <atomic>

#include "Report/ReportFile.h"

class CaptureList;
class DrawScene;
class DrawView;
class ImageView;
class QFileSystemModel;
class QFrame;
class QGraphicsItem;
class QGridLayout;
class QHBoxLayout;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStandardItemModel;
class QTabWidget;
class QTextEdit;
class QTreeView;
class QVBoxLayout;
class ReportToolManager;
class TextItem;

// The report page editor: the capture and report trees with their thumbnail
// list on the left, the A4 page (header, image slots with annotations,
// comment) on the right.
class ReportWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ReportWidget(QWidget* parent = nullptr);
    ~ReportWidget() override;

    void RefreshPatientInfo();
    // The clinic's texts from the settings as they stand now.
    void RefreshClinicInfo();

    // Uses of the layout slots Layout1..Layout7 (index 0..6), and of the
    // page's arrow and text tools, for the usage log.
    int GetLayoutCount(int index) const { return index >= 0 && index < 7 ? m_nLayoutCount[index] : 0; }
    int GetArrowCount() const;
    int GetTextCount() const;

    // The page as it would be saved, and the page made from a record; the
    // images it names that cannot be shown, one line each (ImageProblem).
    ReportRecord PageRecord() const;
    QStringList ApplyRecord(const ReportRecord& record);
    // Writes the page picture and the report file for a report file path;
    // false with a reason, the old files then untouched.
    bool WriteSceneFile(const QString& path, QString* reason);
    // Saves under a typed name in today's patient folder, with messages.
    bool SaveReportNamed(const QString& name);
    // Reads a report file; the page changes only when the whole file is sound.
    bool loadFile(const QString& path);
    bool MaybeSaveReport();
    // Today's report folder of the open patient (made when missing).
    QString MakeReportFolder();
    QString GetReportImagePath() const;
    // The page changed since it was built, last saved or last opened.
    bool IsPageChanged() const { return m_bDirty; }

    void MakeLayout(int layout);
    void ConfirmDeleteAll();
    // A blank page for the next study: its annotations, images and comment go.
    void ClearPage();
    void ClearImagePaths();
    void ClearAllImages();
    void DeleteSelectedAnnotations();

    // Image slots 1..4.
    const QStringList& SlotPaths(int slot) const { return m_slotImagePaths[slot - 1]; }
    void AppendSlotPath(int slot, const QString& path);
    void ClearSlotPaths(int slot);
    void AddDroppedImage(int slot);
    void AddDroppedImage1() { AddDroppedImage(1); }
    void AddDroppedImage2() { AddDroppedImage(2); }
    void AddDroppedImage3() { AddDroppedImage(3); }
    void AddDroppedImage4() { AddDroppedImage(4); }
    ImageView* SlotView(int slot) const;
    // Which slot, which file and why, for TellImageProblems.
    static QString ImageProblem(int slot, const QString& path, const QString& why);
    // Tells the user of images that cannot be shown; nothing for none.
    void TellImageProblems(const QStringList& problems);

    QWidget* Page() const { return m_pPage; }
    DrawView* View() const { return m_pView; }
    CaptureList* ThumbnailList() const { return m_pThumbnailList; }
    QStandardItemModel* ThumbnailModel() const { return m_pThumbnailModel; }
    QTreeView* CaptureTree() const { return m_pCaptureTree; }
    QTreeView* ReportTree() const { return m_pReportTree; }
    QTextEdit* CommentEdit() const { return m_pCommentEdit; }
    QLineEdit* NameEdit() const { return m_pNameEdit; }
    ReportToolManager* ToolPanel() const { return m_pToolPanel; }
    void SetToolPanel(ReportToolManager* panel) { m_pToolPanel = panel; }
    QString MessageStyle() const;

    // A thumbnail: the picture scaled into size, aspect kept.
    static QImage ScaleThumbnail(const QImage& image, const QSize& size);
    int ThumbnailGeneration() const { return m_nThumbGeneration.load(); }
    void FillThumbnails(bool captureTree);
    // Stops the running thumbnail task and waits for it.
    void WaitForThumbnails();
    QFuture<void> ThumbnailTask() const { return m_futureThumbs; }

    int m_nLayout = 0;
    DrawScene* m_pScene = nullptr;
    QFont m_font;
    // The colour of new texts, from the start the one the tool panel's swatch
    // shows and new arrows take: black texts were all but lost on the dark
    // captures they annotate, while the swatch said green.
    QColor m_color{0, 255, 0};
    QString m_strReportFolderPath;
    QString m_strCaptureFolderPath;
    QString m_strImportFilePath;
    QString m_strSaveFileName;
    QString m_strDefaultSaveName;
    QString m_strLoadedLayout;
    double m_dLineX1 = 0, m_dLineY1 = 0, m_dLineX2 = 0, m_dLineY2 = 0;
    QString m_strLineColor;
    bool m_bCaptureTabActive = true;
    bool m_bReportTabActive = false;
    bool m_bReportOpened = false;
    TextItem* m_pTextItem = nullptr;

signals:
    void UpdateCaptureItem(int generation, int index, QImage img);
    void UpdateReportItem(int generation, int index, QImage img);

public slots:
    void Capture_List(QFileInfoList CaptureFileList, QSize size, int generation);
    void ReportList(QFileInfoList CaptureFileList, QSize size, int generation);
    void ReportSetThumbs(int generation, int index, QImage img);
    void CaptureSetThumbs(int generation, int index, QImage img);
    void Layout1();
    void Layout2();
    void Layout3();
    void Layout4();
    void Layout5();
    void Layout6();
    void Layout7();
    void DrawTheLine();
    void DrawTheText();
    void ClickedImport();
    void ClickedDellAll();
    void Print();
    void setFont();
    void setColor();
    void itemSelected(QGraphicsItem* item);
    void RefreshArrow(int n);
    void RefreshText(int n);
    bool saveAs();
    void RefreshCaptureCount();
    void ReportFileOpen();
    void TabCurrentIndex(int index);

private slots:
    void on_treeView_clicked(const QModelIndex&);
    void on_ReportTreeView_clicked(const QModelIndex&);
    void ListFilePathGet();
    void OnChangedComment();
    void MarkChanged();

private:
    int m_nLayoutCount[7] = {};
    void BuildTabs();
    void BuildPanels();
    void BuildPanelLayouts();
    void BuildPage();
    void BuildFolderModels();
    void ChangeLayout(int layout);
    void SetThumb(bool capture, int generation, int index, const QImage& img);
    void RunThumbTask(const QFileInfoList& files, QSize size, int generation, bool capture);
    QString ReportFolder() const;
    void ShowFieldStarts();

    CaptureList* m_pThumbnailList = nullptr;
    QVBoxLayout* m_pMainLayout = nullptr;
    QGridLayout* m_pPanelGrid = nullptr;
    QWidget* m_pTabPanel = nullptr;
    QWidget* m_pListPanel = nullptr;
    QWidget* m_pPage = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
    QWidget* m_pCaptureTab = nullptr;
    QWidget* m_pReportTab = nullptr;
    QTreeView* m_pCaptureTree = nullptr;
    QTreeView* m_pReportTree = nullptr;
    ImageView* m_pImageView[4] = {};
    DrawView* m_pView = nullptr;
    QStringList m_slotImagePaths[4];
    QString m_strPatientID, m_strPatientName, m_strPatientAge, m_strPatientSex, m_strExamDate, m_strKvp, m_strMa;
    // The header has been filled from a study at least once.
    bool m_bHeaderFilled = false;
    QFrame* m_pClinicFrame = nullptr;
    QFrame* m_pPatientFrame = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    QFileInfoList m_listCaptureFiles, m_listReportFiles;
    QItemSelectionModel* m_pReportSelection = nullptr;
    QItemSelectionModel* m_pCaptureSelection = nullptr;
    std::atomic<bool> m_bThumbTaskRunning{false};
    std::atomic<int> m_nThumbGeneration{0};
    QFuture<void> m_futureThumbs;
    QWidget* m_pHeader = nullptr;
    QWidget* m_pCommentArea = nullptr;
    QWidget* m_pDrawWidget = nullptr;
    QWidget* m_pGridWidget = nullptr;
    QLabel* m_pCommentLabel = nullptr;
    QTextEdit* m_pCommentEdit = nullptr;
    QLabel* m_pClinicNameLabel = nullptr;
    QLabel* m_pAddressLabel = nullptr;
    QLabel* m_pPhoneLabel = nullptr;
    QLineEdit* m_pSexEdit = nullptr;
    QLineEdit* m_pIDEdit = nullptr;
    QLineEdit* m_pAgeEdit = nullptr;
    QLineEdit* m_pExamDateEdit = nullptr;
    QLineEdit* m_pKvpEdit = nullptr;
    QLineEdit* m_pMaEdit = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
    QFileSystemModel* m_pCaptureFolderModel = nullptr;
    QFileSystemModel* m_pReportFolderModel = nullptr;
    QStandardItemModel* m_pThumbnailModel = nullptr;
    ReportToolManager* m_pToolPanel = nullptr;
    bool m_bDirty = false;
    bool m_bApplying = false;
};
