#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Saving the plan of the open study as a project: a name, a comment, a
// screenshot of the main window, and a plain save into the project folders,
// a save beside a copy of the study, or a portable viewer export.
class ProjectSaveDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectSaveDlg(QWidget* parent = nullptr);

    // Writes the project file and its screenshot for the open study; the
    // export's copy leaves the study path out. False, with "File Write
    // Error" and the reason, when either file cannot be written whole: the
    // old files then stay.
    bool WriteProjectFile(const QString& filePath, bool exportCopy);

    // Choices a test answers without a window: a folder (empty: none
    // chosen), the export's way (0 burn, 1 folder, -1 cancel), opening a
    // folder in the file browser. Empty functions restore the dialogs.
    struct Hooks
    {
        std::function<QString(const QString& caption)> chooseFolder;
        std::function<int()> exportChoice;
        std::function<void(const QString& folder)> openFolder;
    };
    static void SetHooks(const Hooks& hooks);

    QLabel* m_labelScreen = nullptr;
    QLineEdit* m_lineEditFileName = nullptr;
    QPlainTextEdit* m_textComment = nullptr;
    QCheckBox* DICOMSaveCheck = nullptr;
    QCheckBox* ExportViewer = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPixmap m_pixmapScreen;

public slots:
    void SaveAs();
    void OnbnClickedSave();
    void OnbnClickedCancel();
    void OnDicomSaveCheck();
    void OnExportViewerCheck();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void InitDialog();
    void GrabScreen();
    // The folder of today's projects of the patient, made where missing;
    // empty (after saying why) when it cannot be made.
    QString PrepareSaveFolder();
    // The typed name made safe as a file name; empty (after saying so) when nothing usable was typed.
    QString ProjectName();
    bool AskOverwrite(const QStringList& files);
    bool SavePlain();
    bool SaveWithStudyCopy();
    bool ExportViewerFolder();
    QString ChooseFolder();
    void OpenFolder(const QString& folder);
    void MarkSaved();
    QString MessageStyle() const;
};
