/*
 * Draws a page layout in miniature, lets the user check one slot button and puts a copy of the
 * page's import file into that slot. A Form from kForms gives each dialog its caption, size and
 * buttons, so one base class serves all seven layouts. OK works in a fixed order: the source is
 * checked and saved in the day's import folder, m_strImagePath takes the copy's path, and
 * ImageImport hands it to the checked slot's view. ImportFileCopy stands apart from this path and
 * copies files or folder trees by calling itself.
 */
#include "Report/ImageImport/Layout1SelectDialog.h"

#include "AppMessages.h"
#include "Project/ProjectExport.h"
#include "Report/ImageView.h"
#include "Report/ReportWidget.h"
#include "Utils/BaseFolder.h"
#include "Utils/FileRead.h"
#include "Utils/FileSave.h"
#include "Utils/FileTree.h"
#include "Utils/ProgramLog.h"
#include "Utils/ImageFileReader.h"

#include <QLocale>
#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

QString SlotButtonImage(const QSize& s)
{
    if (s == QSize(100, 100))
        return QStringLiteral("LayoutBtn_110x110");
    if (s == QSize(50, 100))
        return QStringLiteral("LayoutBtn_54x110");
    if (s == QSize(100, 50))
        return QStringLiteral("LayoutBtn_110x54");
    // Any size not listed above falls to the small square, as the 50 by 50 buttons of kForms do.
    return QStringLiteral("LayoutBtn_54x54");
}

QString SlotButtonSheet(const QSize& s)
{
    const QString base =
        QStringLiteral(":/solvaneViewer/Resources/MainTool/report/ReportLyoutDialog/Icon/") + SlotButtonImage(s);
    // A 50 by 100 slot gives min-width 50px, min-height 100px and the picture LayoutBtn_54x110
    // with its _Over, _Pressed and _Disabled variants. Of rules that match equally the later one
    // wins, so a checked button keeps its pressed picture under the mouse.
    return QStringLiteral("QPushButton { min-width:%1px; max-width:%1px; min-height:%2px; max-height:%2px; border:0; "
                          "font: 8pt \"Verdana\"; color: white; background-image: url(%3.png); }"
                          "QPushButton:hover { background-image: url(%3_Over.png); }"
                          "QPushButton:pressed { background-image: url(%3_Pressed.png); }"
                          "QPushButton:checked { background-image: url(%3_Pressed.png); }"
                          "QPushButton:disabled { background-image: url(%3_Disabled.png); }")
        .arg(s.width())
        .arg(s.height())
        .arg(base);
}

QString PlainButtonSheet()
{
    const QString base = QStringLiteral(":/solvaneViewer/Resources/Common/91x23 button");
    // These limits equal the 75 by 24 geometry the constructor gives OK and Cancel, so both places
    // must be changed together.
    return QStringLiteral("QPushButton { min-width:75px; max-width:75px; min-height:24px; max-height:24px; border:0; "
                          "font: 8pt \"Verdana\"; color: white; background-image: url(%1.png); }"
                          "QPushButton:hover { background-image: url(%1_Over.png); }"
                          "QPushButton:pressed { background-image: url(%1_Pressed.png); }")
        .arg(base);
}

} // namespace

LayoutSelectDialog::LayoutSelectDialog(const Form& form, ReportWidget* page, QWidget* parent)
    : QDialog(parent)
    , m_pPage(page)
{
    // A button group is exclusive by default: checking one slot unchecks the one before, and at
    // the start none is checked.
    m_pSlotGroup = new QButtonGroup(this);
    setObjectName(QLatin1String(form.objectName));
    setWindowTitle(tr("Choose Images"));
    resize(form.size);
    setStyleSheet(QStringLiteral("QWidget { background-color: rgb(55, 66, 74); font: 75 9pt \"Verdana\"; "
                                 "color: rgb(60, 76, 94); } QGroupBox { border: 1px solid rgb(157, 171, 184); "
                                 "border-radius: 5px; }"));
    auto* caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("label_3"));
    caption->setGeometry(20, 20, 200, 20);
    caption->setStyleSheet(QStringLiteral("font: 75 11pt \"Verdana\";"));
    // The label shows rich text, so the translated caption is escaped before it goes into the
    // markup.
    caption->setText(QStringLiteral("<span style=\" color:#ffffff;\">%1</span>")
                         .arg(tr(form.caption).toHtmlEscaped()));
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setGeometry(20, 50, 200, 200);
    for (int i = 0; i < form.slotButtons.size(); ++i) {
        auto* b = new QPushButton(QString::number(i + 1), group);
        b->setObjectName(QStringLiteral("Image%1_Insert_Button").arg(i + 1));
        b->setGeometry(form.slotButtons[i]);
        b->setCheckable(true);
        b->setStyleSheet(SlotButtonSheet(form.slotButtons[i].size()));
        m_slotButtons.append(b);
        // The id counts from 0, while the label and the object name count from 1; ImageImport adds
        // the 1 back.
        m_pSlotGroup->addButton(b, i);
    }
    Ok_Button = new QPushButton(tr("OK"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Ok_Button->setGeometry(40, 260, 75, 24);
    Ok_Button->setStyleSheet(PlainButtonSheet());
    Cancel_Button = new QPushButton(tr("Cancel"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Cancel_Button->setGeometry(124, 260, 75, 24);
    Cancel_Button->setStyleSheet(PlainButtonSheet());
    connect(Ok_Button, &QPushButton::clicked, this, &LayoutSelectDialog::SlotOk);
    connect(Cancel_Button, &QPushButton::clicked, this, &LayoutSelectDialog::SlotCancle);
}

LayoutSelectDialog::~LayoutSelectDialog() = default;

QString LayoutSelectDialog::UniqueTarget(const QString& folder, const QString& fileName)
{
    // Only the last ending is split off: when "scan.v2.png" is taken, the next candidate is
    // "scan.v2_1.png". A name without an ending just gets the number, so "scan" becomes "scan_1".
    const QFileInfo fi(fileName);
    const QString base = fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QString() : QStringLiteral(".") + fi.suffix();
    QString candidate = QDir(folder).filePath(fileName);
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = QDir(folder).filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix));
    return candidate;
}

QString LayoutSelectDialog::CopyToImportFolder(const QString& source, QString* reason)
{
    // The C locale writes the date in plain ASCII digits whatever language the user runs, so the
    // folder name does not depend on it.
    const QString folder = solvane::AppBaseFolder() + QStringLiteral("/Capture-Data/")
        + QLocale::c().toString(QDate::currentDate(), QStringLiteral("yyyyMMdd")) + QStringLiteral("/import");
    // mkpath also succeeds when the folder is there already. The reason is written without a null
    // check, so callers must pass a string.
    if (!QDir().mkpath(folder)) {
        *reason = tr("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    // Only a picture the page can show is taken, and the copy is written
    // from the bytes that were checked: the file is opened once, so nothing
    // put under its name after the check (a FIFO, another file) is copied.
    QString why;
    QByteArray bytes;
    if (solvane::ReadImageAndBytes(source, &bytes, &why).isNull()) {
        *reason = why;
        return QString();
    }
    // The name is chosen only after the picture passed the check, so a refused source leaves no
    // file in the folder.
    const QString target = UniqueTarget(folder, QFileInfo(source).fileName());
    if (!solvane::SaveWholeFile(target, bytes, &why)) {
        *reason = why;
        return QString();
    }
    return target;
}

void LayoutSelectDialog::SlotOk()
{
    QString reason;
    const QString copy = CopyToImportFolder(m_pPage->m_strImportFilePath, &reason);
    if (copy.isEmpty()) {
        // Both values go in with one arg call, so a "%2" within the path is not taken for a place
        // marker.
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Image Import"),
                             tr("%1 cannot be copied into the import folder.\n%2")
                                 .arg(QDir::toNativeSeparators(m_pPage->m_strImportFilePath), reason),
                             m_pPage->MessageStyle());
        close();
        return;
    }
    // ImageImport reads the path from this member, so it must be set before the call.
    m_strImagePath = copy;
    ImageImport();
    close();
}

void LayoutSelectDialog::SlotCancle()
{
    close();
}

void LayoutSelectDialog::ImageImport()
{
    // With no button checked checkedId is -1, which gives slot 0 and no import; the third button
    // has id 2 and gives slot 3.
    const int slot = m_pSlotGroup->checkedId() + 1;
    if (slot < 1)
        return;
    QString why;
    // A slot without a view is passed over. ImportImageFile enters the path at the page before it
    // tries to show it, so a failure here is reported but the entry stays.
    if (ImageView* v = m_pPage->SlotView(slot); v && !v->ImportImageFile(m_strImagePath, &why))
        m_pPage->TellImageProblems({ReportWidget::ImageProblem(slot, m_strImagePath, why)});
}

namespace {

using R = QRect;
// Entry N - 1 belongs to the dialog numbered N, and a rectangle's place in its entry sets its slot
// number, so neither order may change alone. In each entry the rectangles fill a square of 100 by
// 100 at (50, 50): "3 Part Right" has one tall button on the left and two small ones on the right.
// The captions are only marked for translation here; the constructor's tr looks them up in the
// same context.
const LayoutSelectDialog::Form kForms[7] = {
    {"Layou1SelectDialog", QT_TRANSLATE_NOOP("LayoutSelectDialog", "1 Part"), {R(50, 50, 100, 100)}, {240, 304}},
    {"Layout2SelectDialog", QT_TRANSLATE_NOOP("LayoutSelectDialog", "2 Part"),
     {R(50, 50, 50, 100), R(100, 50, 50, 100)}, {240, 304}},
    {"Layout3SelectDialog", QT_TRANSLATE_NOOP("LayoutSelectDialog", "3 Part Right"),
     {R(50, 50, 50, 100), R(100, 50, 50, 50), R(100, 100, 50, 50)}, {240, 304}},
    {"Layout4SelectDialog", QT_TRANSLATE_NOOP("LayoutSelectDialog", "3 Part Left"),
     {R(50, 50, 50, 50), R(50, 100, 50, 50), R(100, 50, 50, 100)}, {237, 301}},
    {"Layout5SelectDialog", QT_TRANSLATE_NOOP("LayoutSelectDialog", "3 Part Top"),
     {R(50, 50, 50, 50), R(100, 50, 50, 50), R(50, 100, 100, 50)}, {240, 304}},
    {"Layout6SelectDialog", QT_TRANSLATE_NOOP("LayoutSelectDialog", "3 Part Bottom"),
     {R(50, 50, 100, 50), R(50, 100, 50, 50), R(100, 100, 50, 50)}, {240, 304}},
    {"Layout7SelectDialog", QT_TRANSLATE_NOOP("LayoutSelectDialog", "4 Part"),
     {R(50, 50, 50, 50), R(100, 50, 50, 50), R(50, 100, 50, 50), R(100, 100, 50, 50)}, {240, 304}},
};

} // namespace

// For N = 3 this defines the constructor of Layout3SelectDialog with kForms[2]. The first dialog
// has its constructor written out, as its class is declared without the header's macro.
#define SOLVANE_LAYOUT_DIALOG_IMPL(N)                                                                          \
    Layout##N##SelectDialog::Layout##N##SelectDialog(ReportWidget* page, QWidget* parent)                     \
        : LayoutSelectDialog(kForms[N - 1], page, parent)                                                      \
    {                                                                                                          \
    }

Layout1SelectDialog::Layout1SelectDialog(ReportWidget* page, QWidget* parent)
    : LayoutSelectDialog(kForms[0], page, parent)
{
}

bool Layout1SelectDialog::ImportFileCopy(const QString& source, const QString& target)
{
    const QFileInfo from(source);
    if (from.fileName() == QLatin1String(".") || from.fileName() == QLatin1String(".."))
        return true;
    const QFileInfo to(target);
    if (from.isFile() && from.isReadable()) {
        QString into;
        if (to.isFile() && to.isWritable() && !to.isSymLink())
            into = target;
        else if (to.isDir() && to.isWritable()) {
            // "a/x.png" with the target folder "b" gives "b/x.png". The files met inside a tree
            // come this way too, as the recursive call passes a folder.
            into = QDir(target).filePath(from.fileName());
            const QFileInfo there(into);
            // exists follows a link and says no when it leads nowhere, so the link itself is asked
            // about as well.
            if (there.exists() || there.isSymLink())
                return false;
        } else
            return false;
        // Written beside the target and renamed; a link put there meanwhile is replaced, not followed.
        return solvane::CopyFileNative(QFile::encodeName(source), QFile::encodeName(into), nullptr);
    }
    if (!(from.isDir() && from.isReadable()))
        return false;
    // A target within the source would be copied into itself without end.
    if (solvane::IsInsideFolder(target, source))
        return false;
    qCDebug(lcProgram).noquote() << "SFI Abs Path:" << from.absolutePath();
    // baseName ends at the first dot: a folder "study.v2" is made as "study".
    const QString name = from.baseName();
    // mkdir also gives false when the folder exists, so its result is only logged and the check on
    // the folder below decides.
    const bool made = QDir(target).mkdir(name);
    qCDebug(lcProgram) << "Mkdir output" << made;
    const QString folder = QFileInfo(QDir(target).filePath(name)).absoluteFilePath();
    // What stands at the name already is copied into only as a folder of
    // its own: a link there would take the tree out of the target.
    if (const QFileInfo there(folder); there.isSymLink() || !there.isDir())
        return false;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A linked folder may lead back up the tree: its own copy is not taken.
        if (entry.isDir() ? entry.isSymLink() : !entry.isReadable())
            continue;
        qCDebug(lcProgram).noquote() << "Copy params: " << entry.absoluteFilePath() << folder;
        // The result is not used: an entry that fails neither stops the rest nor changes what the
        // whole copy returns.
        ImportFileCopy(entry.absoluteFilePath(), folder);
    }
    return true;
}

SOLVANE_LAYOUT_DIALOG_IMPL(2)
SOLVANE_LAYOUT_DIALOG_IMPL(3)
SOLVANE_LAYOUT_DIALOG_IMPL(4)
SOLVANE_LAYOUT_DIALOG_IMPL(5)
SOLVANE_LAYOUT_DIALOG_IMPL(6)
SOLVANE_LAYOUT_DIALOG_IMPL(7)

LayoutSelectDialog* MakeLayoutSelectDialog(int layout, ReportWidget* page, QWidget* parent)
{
    // The layout index counts from 0 and the class names from 1, so index 2 makes
    // Layout3SelectDialog. A parent deletes the dialog made here; without one the caller must.
    switch (layout) {
    case 0: return new Layout1SelectDialog(page, parent);
    case 1: return new Layout2SelectDialog(page, parent);
    case 2: return new Layout3SelectDialog(page, parent);
    case 3: return new Layout4SelectDialog(page, parent);
    case 4: return new Layout5SelectDialog(page, parent);
    case 5: return new Layout6SelectDialog(page, parent);
    case 6: return new Layout7SelectDialog(page, parent);
    default: return nullptr;
    }
}
