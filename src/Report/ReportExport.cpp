/*
 * Asks for a name and a choice of PDF and JPEG, then writes the page widget in the ticked formats.
 * A click on OK cleans the typed name, puts both target paths into m_strPdfPath and m_strJpgPath,
 * asks before replacing files and then runs the export steps, which take their paths from those
 * members. The static writers first produce the complete bytes, a PDF by way of a scratch folder
 * and a JPEG in memory, and hand them to SaveWholeFile last. A failed export shows its reason and
 * leaves the dialog open for another try.
 */
#include "Report/ReportExport.h"

#include "AppMessages.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "Utils/BaseFolder.h"
#include "Utils/FileSave.h"
#include "Utils/FileRead.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPushButton>
#include <QBuffer>
#include <QTemporaryDir>

// Defined in ReportSaveDlg.cpp, outside its unnamed namespace; a signature changed there has to be
// changed here as well.
QString ReportDialogNameEditSheet();
QString ReportDialogOkSheet();
QString ReportDialogCancelSheet();
QString ReportDialogWhiteText(const QString& text);

// The dialog keeps a plain pointer to the page, so the page has to outlive it. The widgets made
// below belong to their Qt parents and need no delete.
ReportExport::ReportExport(ReportWidget* page, QWidget* parent)
    : QDialog(parent)
    , m_pPage(page)
{
    setObjectName(QStringLiteral("ReportExport"));
    setWindowTitle(tr("Export Report"));
    setFixedSize(374, 239);
    setStyleSheet(QStringLiteral("background-color:rgb(30, 37, 45)"));
    QFont font(QStringLiteral("Helvetica"), 11);
    font.setBold(true);
    btn_OK = new QPushButton(this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setGeometry(60, 190, 102, 28);
    btn_OK->setStyleSheet(ReportDialogOkSheet());
    btn_OK->setText(tr("OK"));
    // With auto-default off on both buttons, Enter in the name field presses neither of them.
    btn_OK->setAutoDefault(false);
    btn_Cancel = new QPushButton(this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Cancel->setGeometry(210, 190, 102, 28);
    btn_Cancel->setStyleSheet(ReportDialogCancelSheet());
    btn_Cancel->setText(tr("Cancel"));
    btn_Cancel->setAutoDefault(false);
    // Children are placed relative to the frame: the PDF box at (40, 70) in a frame at (60, 60)
    // shows at (100, 130) in the dialog. Moving the frame moves the name row, boxes and their
    // labels together.
    auto* frame = new QFrame(this);
    frame->setGeometry(60, 60, 251, 101);
    frame->setStyleSheet(QStringLiteral("background-color: rgba(23, 30, 37, 255);"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    auto* pdfLabel = new QLabel(frame);
    pdfLabel->setGeometry(60, 70, 51, 21);
    pdfLabel->setFont(font);
    pdfLabel->setText(ReportDialogWhiteText(tr("PDF")));
    auto* jpgLabel = new QLabel(frame);
    jpgLabel->setGeometry(160, 70, 51, 21);
    jpgLabel->setFont(font);
    jpgLabel->setText(ReportDialogWhiteText(tr("JPG")));
    const QString boxSheet = QStringLiteral(
        "QCheckBox { spacing: 5px; } QCheckBox::indicator { width: 13px; height: 13px; }"
        "QCheckBox::indicator:unchecked { image: url(:/solvaneViewer/Resources/Report/Checkbox.png); }"
        "QCheckBox::indicator:checked { image: url(:/solvaneViewer/Resources/Report/CheckBox_Pressed.png); }");
    chkBox_PDF = new QCheckBox(frame);
    chkBox_PDF->setObjectName(QStringLiteral("chkBox_PDF"));
    chkBox_PDF->setGeometry(40, 70, 16, 16);
    chkBox_PDF->setStyleSheet(boxSheet);
    chkBox_JPG = new QCheckBox(frame);
    chkBox_JPG->setObjectName(QStringLiteral("chkBox_JPG"));
    chkBox_JPG->setGeometry(140, 70, 16, 16);
    chkBox_JPG->setStyleSheet(boxSheet);
    auto* carrier = new QWidget(frame);
    carrier->setGeometry(10, 10, 225, 51);
    auto* row = new QHBoxLayout(carrier);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    auto* nameLabel = new QLabel(carrier);
    nameLabel->setFont(font);
    nameLabel->setText(ReportDialogWhiteText(tr("Name")));
    line_filename = new QLineEdit(carrier);
    line_filename->setObjectName(QStringLiteral("line_filename"));
    line_filename->setStyleSheet(ReportDialogNameEditSheet());
    row->addWidget(nameLabel);
    row->addWidget(line_filename);
    auto* title = new QLabel(this);
    title->setGeometry(60, 20, 101, 21);
    title->setFont(font);
    title->setText(ReportDialogWhiteText(tr("PDF Export")));
    // One format is ticked from the start, so a name and a click on OK are enough for a PDF.
    chkBox_PDF->setChecked(true);
    connect(btn_OK, &QPushButton::clicked, this, &ReportExport::OnBnclickedOK);
    connect(btn_Cancel, &QPushButton::clicked, this, &ReportExport::OnBnclickedCancel);
}

// Dots and commas go too, so a typed extension melts into the name: "knee.pdf" becomes "kneepdf"
// before the caller adds its own ending. Trimming comes last because a removal can bare a space:
// "a b ?" first becomes "a b " and then "a b". A name made up of removed characters comes back
// empty, which the caller has to check.
QString ReportExport::CleanExportName(const QString& typed)
{
    static const QString removed = QStringLiteral("<>/:|,.?\"\\*");
    QString out;
    for (const QChar c : typed) {
        if (!removed.contains(c) && c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out.trimmed();
}

void ReportExport::RenderPage(QWidget* page, QPainter* painter)
{
    // A widget rendered straight onto a printer arrives as one picture; a
    // recording replays its texts as text.
    QPicture recording;
    {
        // Has to stay alive while render() runs. At the end of the block the recorder goes first,
        // which finishes the recording, and then this object; playback starts after both are gone.
        const DrawScene::PageAsDrawn asDrawn(page);
        QPainter recorder(&recording);
        page->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    // Makes one painter unit one page pixel: on a page 800 wide, x = 800 lands on the right edge
    // of the device. Width and height are mapped separately, so the page fills the sheet whatever
    // its proportions.
    painter->setWindow(0, 0, page->width(), page->height());
    painter->setRenderHint(QPainter::TextAntialiasing);
    // Playing a recording scales it by the device's resolution over the
    // recording's; the window above already maps the page onto the device.
    painter->save();
    // With a recording at 96 dpi and a device at 1200 the factor is 96 / 1200 = 0.08. Playback
    // enlarges by 1200 / 96 = 12.5, and the two cancel to 1, leaving just the window mapping.
    painter->scale(qreal(recording.logicalDpiX()) / painter->device()->logicalDpiX(),
                   qreal(recording.logicalDpiY()) / painter->device()->logicalDpiY());
    painter->drawPicture(0, 0, recording);
    painter->restore();
}

// Needs a non-null reason, since failures write through it unchecked. The target path is not used
// until the last line.
bool ReportExport::WritePdf(QWidget* page, const QString& path, QString* reason)
{
    // The printer writes to a scratch file; the bytes then go through the
    // checked save, so a failed export leaves the old file as it was.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *reason = tr("The PDF file cannot be written.");
        return false;
    }
    // The scratch folder deletes itself with its content when the function returns, on the failure
    // paths as well.
    const QString part = scratch.filePath(QStringLiteral("page.pdf"));
    {
        // The painter is declared after the printer and so is destroyed before it, as a paint
        // device must outlive its painter. The block also ends the printer before the file is read
        // back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(part);
        QPainter painter;
        if (!painter.begin(&printer)) {
            *reason = tr("The PDF file cannot be written.");
            return false;
        }
        RenderPage(page, &painter);
        // The document is completed by end(), so its result counts as much as that of begin().
        if (!painter.end()) {
            *reason = tr("The PDF file could not be completed.");
            return false;
        }
    }
    QFile written;
    // Stays empty if the scratch file cannot be opened, so that case ends in the same refusal as
    // an empty file. The end marker is compared after trimming because a line break may follow it.
    QByteArray bytes;
    if (solvane::OpenForReading(written, part))
        bytes = written.readAll();
    // A whole PDF ends with its end-of-file marker; a full scratch disk cuts it off.
    if (bytes.isEmpty() || !bytes.trimmed().endsWith("%%EOF")) {
        *reason = tr("The PDF file is empty.");
        return false;
    }
    return solvane::SaveWholeFile(path, bytes, reason);
}

// Grabs the page as pixels and encodes them in memory, so an encoding failure returns before the
// target is touched. As in WritePdf, reason must not be null.
bool ReportExport::WriteJpg(QWidget* page, const QString& path, QString* reason)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Declared outside the inner block so the picture outlives asDrawn, which is needed just
        // for the grab.
        QPixmap shot;
        {
            const DrawScene::PageAsDrawn asDrawn(page);
            shot = page->grab();
        }
        if (!shot.save(&buffer, "jpg")) {
            *reason = tr("The picture cannot be encoded.");
            return false;
        }
    }
    if (!solvane::SaveWholeFile(path, bytes, reason))
        return false;
    return true;
}

// Relies on OnBnclickedOK having checked m_pPage and filled m_strPdfPath. The user is told of
// either outcome here; the result tells the caller whether the dialog may close.
bool ReportExport::ExportPdf()
{
    QString reason;
    if (!WritePdf(m_pPage->Page(), m_strPdfPath, &reason)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Export Failed"),
                             tr("Export File: %1\n%2").arg(QDir::toNativeSeparators(m_strPdfPath), reason),
                             m_pPage->MessageStyle());
        return false;
    }
    solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, tr("Export complete"),
                         tr("Export File: ") + m_strPdfPath, m_pPage->MessageStyle());
    return true;
}

// The JPEG twin of ExportPdf, with the same preconditions on m_pPage and m_strJpgPath.
bool ReportExport::ExportJpg()
{
    QString reason;
    if (!WriteJpg(m_pPage->Page(), m_strJpgPath, &reason)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Export Failed"),
                             tr("Export File: %1\n%2").arg(QDir::toNativeSeparators(m_strJpgPath), reason),
                             m_pPage->MessageStyle());
        return false;
    }
    solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, tr("Export complete"),
                         tr("Export File: ") + m_strJpgPath, m_pPage->MessageStyle());
    return true;
}

// Each early return leaves the dialog open with its entries, so the user can correct them and
// press OK again.
void ReportExport::OnBnclickedOK()
{
    if (!m_pPage)
        return;
    const QString style = m_pPage->MessageStyle();
    const QString name = CleanExportName(line_filename->text());
    if (name.isEmpty()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, tr("File name is empty"),
                             tr("File name is empty"), style);
        return;
    }
    const bool pdf = chkBox_PDF->isChecked(), jpg = chkBox_JPG->isChecked();
    if (!pdf && !jpg) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, tr("CheckBox Eror"),
                             tr("Please Checkbox PDF or JPG"), style);
        return;
    }
    const QString folder = solvane::AppBaseFolder() + QStringLiteral("/Report-Data/");
    // Creates missing parent folders too and succeeds when the folder is already there.
    QDir().mkpath(folder);
    // Both paths are set whichever boxes are ticked; the ticks decide below which one is used.
    m_strPdfPath = folder + name + QStringLiteral(".pdf");
    m_strJpgPath = folder + name + QStringLiteral(".jpg");
    // Collects existing targets of ticked formats, so one question covers both, as in "knee.pdf,
    // knee.jpg". An answer other than Yes returns before anything is written.
    QStringList replaced;
    if (pdf && QFileInfo::exists(m_strPdfPath))
        replaced << QFileInfo(m_strPdfPath).fileName();
    if (jpg && QFileInfo::exists(m_strJpgPath))
        replaced << QFileInfo(m_strJpgPath).fileName();
    if (!replaced.isEmpty()
        && solvane::ShowMessage(nullptr, solvane::MessageKind::Question, tr("Save File"),
                                tr("%1 already exists at this location.\nDo you want to overwrite?")
                                    .arg(replaced.join(QStringLiteral(", "))),
                                style)
            != QMessageBox::Yes)
        return;
    // The export call stands left of && so that the JPEG is still tried after a failed PDF. The
    // dialog closes when no ticked format failed.
    bool ok = true;
    if (pdf)
        ok = ExportPdf() && ok;
    if (jpg)
        ok = ExportJpg() && ok;
    if (ok)
        accept();
}

// Closes with the Rejected result, unlike the save dialog, whose Cancel accepts.
void ReportExport::OnBnclickedCancel()
{
    reject();
}
