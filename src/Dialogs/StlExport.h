#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Names the surface file, asks for its folder, runs the surface export with
// the dialog's bar and reports the result.
class StlExport : public QDialog
{
    Q_OBJECT
public:
    explicit StlExport(QWidget* parent = nullptr);

    // The folder question and the file browser; tests answer them.
    using FolderChooser = std::function<QString(QWidget* parent)>;
    using FolderOpener = std::function<void(const QString& folder)>;
    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    void SetFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

    // Writes the surface to path with the bar and shows the result; true on success.
    bool ExportToFile(const QString& path);
    // The unit of the written file, as the user is told it.
    static QString UnitsNote();

    QPushButton* btn_OK = nullptr;
    QPushButton* btn_Cancel = nullptr;
    QFrame* frame = nullptr;
    QWidget* layoutWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* line_filename = nullptr;
    QLabel* label_3 = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* label = nullptr;
    QLabel* label_units = nullptr;

public slots:
    void OnBnclickedOK();
    void OnBnclickedCancel();

private:
    FolderChooser m_chooseFolder;
    FolderOpener m_openFolder;
};
