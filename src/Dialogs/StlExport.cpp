/*
 * Builds a fixed-size dialog that takes a file name and a folder, exports the volume's surface as
 * STL and reports the outcome in a message. A click on OK checks the name, asks for the folder,
 * calls ExportToFile and opens the folder, in that order; an early return at one of these steps
 * leaves the dialog open for another try. ExportToFile takes a full path and reads neither the
 * name field nor the chooser, so it can also be called by itself. The folder question and the
 * folder opener are replaceable functions that start out as the real dialogs.
 */
#include "Dialogs/StlExport.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "AppMessages.h"
#include "Settings/StyleSheetUI.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Render/MarchingCubePoly.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"

namespace {

// The text goes into the markup as it is, so a translation must escape characters such as < and &
// itself.
QString White(const QString& text)
{
    return QStringLiteral("<html><head/><body><p><span style=\" color:#ffffff;\">%1</span></p></body></html>")
        .arg(text);
}

QString MessageSheet()
{
    // Without a viewer or its style sheet the message gets an empty sheet, so a report does not
    // depend on the main window.
    return g_pViewer && g_pViewer->GetStyleSheet() ? g_pViewer->GetStyleSheet()->GetMessageBoxStyle() : QString();
}

void Report(const QString& title, const QString& text)
{
    solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, title, text, MessageSheet());
}

} // namespace

StlExport::StlExport(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StlExport"));
    setFixedSize(374, 239);
    // A sheet without a selector also reaches the child widgets, which is why the frame sets its
    // own background below.
    setStyleSheet(QStringLiteral("background-color:rgb(30, 37, 45)"));
    QFont font(QStringLiteral("Helvetica"), 11);
    font.setBold(true);
    font.setWeight(75);
    // Word-less faces with translated words.
    btn_OK = new QPushButton(this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setGeometry(60, 190, 102, 28);
    btn_OK->setStyleSheet(StyleSheetUI::WordButtonSheet());
    btn_Cancel = new QPushButton(this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Cancel->setGeometry(200, 190, 102, 28);
    btn_Cancel->setStyleSheet(StyleSheetUI::WordButtonSheet());

    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(60, 60, 251, 101);
    frame->setStyleSheet(QStringLiteral("background-color: rgba(23, 30, 37, 255);"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    layoutWidget = new QWidget(frame);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(10, 10, 231, 51);
    horizontalLayout = new QHBoxLayout(layoutWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    label_2 = new QLabel(layoutWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFont(font);
    horizontalLayout->addWidget(label_2);
    line_filename = new QLineEdit(layoutWidget);
    line_filename->setObjectName(QStringLiteral("line_filename"));
    line_filename->setStyleSheet(QStringLiteral(
        "border: 2px solid gray;border-radius: 1px;padding: 0 8px;background: rgb(0, 0, 0);"
        "selection-background-color: darkgray;font: 75 11pt \"Verdana\";color: rgb(255, 255, 255);"));
    horizontalLayout->addWidget(line_filename);
    label_3 = new QLabel(layoutWidget);
    label_3->setObjectName(QStringLiteral("label_3"));
    horizontalLayout->addWidget(label_3);
    progressBar = new QProgressBar(frame);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(20, 70, 221, 23);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    progressBar->setStyleSheet(QStringLiteral("font: 10pt \"Verdana\";color: rgb(255, 255, 255);"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(60, 14, 251, 30);
    label->setFont(font);
    // Printing and planning tools take millimetres unless told: the file's unit is said here.
    label_units = new QLabel(this);
    label_units->setObjectName(QStringLiteral("label_units"));
    // The frame ends at y = 161 and the buttons start at 190, so the note's 24 pixels from 164 to
    // 188 fit between them.
    label_units->setGeometry(50, 164, 314, 24);

    setWindowTitle(tr("Export STL"));
    label_2->setText(White(tr("Name")));
    label_3->setText(White(tr(".Stl")));
    label->setText(White(tr("STL Export")));
    label_units->setText(White(UnitsNote()));
    btn_OK->setText(tr("OK"));
    btn_Cancel->setText(tr("Cancel"));

    // A cancelled folder question gives an empty string here, and OnBnclickedOK relies on that to
    // tell a cancel from a choice.
    m_chooseFolder = [](QWidget* owner) {
        return QFileDialog::getExistingDirectory(owner, tr("Select Export Directory"), QDir::homePath(),
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    };
    m_openFolder = [this](const QString& dir) { solvane::ShowFolder(this, dir); };

    connect(btn_OK, &QPushButton::clicked, this, &StlExport::OnBnclickedOK);
    connect(btn_Cancel, &QPushButton::clicked, this, &StlExport::OnBnclickedCancel);
}

void StlExport::OnBnclickedOK()
{
    const QString name = line_filename->text();
    if (name.isEmpty()) {
        Report(tr("File name is empty"), tr("File name is empty"));
        return;
    }
    // An unset chooser counts as a cancel, since calling an empty std::function would throw.
    const QString chosen = m_chooseFolder ? m_chooseFolder(this) : QString();
    if (chosen.isEmpty())
        return;
    // QDir drops a trailing slash, so "/tmp/" with the name "heart" gives "/tmp/heart.stl".
    const QString path = QDir(chosen).path() + QLatin1Char('/') + name + QStringLiteral(".stl");
    // ExportToFile has already told the user why it failed, so nothing is reported here.
    if (!ExportToFile(path))
        return;
    // Cutting off the last piece leaves the folder: "/tmp/heart.stl" becomes "/tmp".
    QStringList parts = path.split(QLatin1Char('/'));
    parts.removeLast();
    if (m_openFolder)
        m_openFolder(parts.join(QLatin1Char('/')));
    accept();
}

void StlExport::OnBnclickedCancel()
{
    reject();
}

QString StlExport::UnitsNote()
{
    return tr("Coordinates in centimetres (1 unit = 1 cm)");
}

bool StlExport::ExportToFile(const QString& path)
{
    // At the threshold of the transfer-function preset in use.
    const solvaneDialogs::TransferFunctionsDialog* presets = g_pViewer ? g_pViewer->GetTransferFunctionsDialog() : nullptr;
    // Stays empty when there is no viewer or no preset dialog, and the export is then called
    // without a threshold.
    std::optional<float> threshold;
    if (presets)
        threshold = float(presets->GetPresetThreshold());
    // Declared outside the block below because the messages after it still need both results.
    QString reason;
    bool exported = false;
    {
        // The inner block ends the busy state before a message is shown.
        RenderScheduler::BusyWork busy;
        exported = solvane::MarchingCubePoly::GetInstance().ExportVolumeStl(path, 0, progressBar, threshold, &reason);
    }
    if (exported) {
        Report(tr("Export complete"), tr("Export File: ") + path + QLatin1Char('\n') + UnitsNote());
        return true;
    }
    QString text = tr("Error File : ") + path;
    // The reason line is added only when the export gave one, so the text never ends in an empty
    // line.
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    Report(tr("Can not STL export"), text);
    return false;
}
