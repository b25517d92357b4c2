#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPainter;
class QPushButton;
class QWidget;
class ReportWidget;

// Writes the report page on screen as PDF and/or JPEG under a typed name in
// "Report-Data".
class ReportExport : public QDialog
{
    Q_OBJECT

public:
    explicit ReportExport(ReportWidget* page, QWidget* parent = nullptr);

    // The typed name without the characters a file name cannot carry.
    static QString CleanExportName(const QString& typed);
    // Draws a page widget scaled onto the painter's whole window.
    static void RenderPage(QWidget* page, QPainter* painter);
    // Renders a page widget into an A4 PDF; false with a reason.
    static bool WritePdf(QWidget* page, const QString& path, QString* reason);
    // Saves the grab of a page widget as JPEG; false with a reason.
    static bool WriteJpg(QWidget* page, const QString& path, QString* reason);

    QPushButton* btn_OK = nullptr;
    QPushButton* btn_Cancel = nullptr;
    QCheckBox* chkBox_PDF = nullptr;
    QCheckBox* chkBox_JPG = nullptr;
    QLineEdit* line_filename = nullptr;
    QString m_strPdfPath;
    QString m_strJpgPath;

public slots:
    void OnBnclickedOK();
    void OnBnclickedCancel();

private:
    bool ExportPdf();
    bool ExportJpg();

    ReportWidget* m_pPage;
};
