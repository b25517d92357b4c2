/*
 * Provides the dialogs that ask for a report's name and for what to delete, together with style
 * helpers that the export dialog uses too. The save dialog hands the name to the page through
 * m_strSaveFileName. OK, Cancel, Escape and closing the window all end in accept(), so the
 * dialog's result cannot tell them apart; m_bSave is set to false on the ways out that give up.
 * The delete dialog turns a click on a radio button into one of three flags, and OK acts on the
 * page or its scene according to them.
 */
#include "Report/ReportSaveDlg.h"

#include "AppMessages.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "Settings/StyleSheetUI.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Escapes the text before it goes into the markup, so "A<B" shows as typed instead of being taken
// for a tag.
QString WhiteRich(const QString& text)
{
    return QStringLiteral("<html><head/><body><p><span style=\" color:#ffffff;\">%1</span></p></body></html>")
        .arg(text.toHtmlEscaped());
}

} // namespace

// Used by the name fields of both the save and the export dialog, so a change here restyles both.
QString ReportDialogNameEditSheet()
{
    return QStringLiteral("QLineEdit { background-color: black; border: 2px solid gray; border-radius: 1px; "
                          "padding: 0 8px; color: white; font: 75 11pt \"Verdana\"; "
                          "selection-background-color: darkgray; }");
}

// The words are the buttons' translated texts: faces with words drawn in
// stayed English under every language.
QString ReportDialogOkSheet()
{
    return StyleSheetUI::WordButtonSheet();
}

// The same sheet as for OK, so the two buttons differ by their words alone.
QString ReportDialogCancelSheet()
{
    return StyleSheetUI::WordButtonSheet();
}

// Gives other source files access to WhiteRich, which the unnamed namespace keeps private to this
// one. It expects plain text, since markup passed in is escaped.
QString ReportDialogWhiteText(const QString& text)
{
    return WhiteRich(text);
}

// A null page is tolerated: the name field then starts blank and OK has nowhere to store the name.
// A page that is given has to outlive the dialog.
ReportSaveDlg::ReportSaveDlg(ReportWidget* page, QWidget* parent)
    : QDialog(parent)
    , m_pPage(page)
{
    setObjectName(QStringLiteral("ReportSaveDlg"));
    setWindowTitle(tr("Save Report"));
    setFixedSize(374, 239);
    setStyleSheet(QStringLiteral("background-color:rgb(30, 37, 45)"));
    QFont font(QStringLiteral("Helvetica"), 11);
    font.setBold(true);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(50, 20, 101, 21);
    label->setFont(font);
    label->setText(WhiteRich(tr("Report Save")));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(70, 70, 251, 71);
    frame->setStyleSheet(QStringLiteral("background-color: rgba(23, 30, 37, 255);"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    auto* carrier = new QWidget(frame);
    carrier->setGeometry(10, 10, 231, 51);
    auto* row = new QHBoxLayout(carrier);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(carrier);
    caption->setFont(font);
    caption->setText(WhiteRich(tr("Name")));
    line_filename = new QLineEdit(carrier);
    line_filename->setObjectName(QStringLiteral("line_filename"));
    line_filename->setStyleSheet(ReportDialogNameEditSheet());
    row->addWidget(caption);
    row->addWidget(line_filename);
    btn_OK = new QPushButton(this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setGeometry(70, 190, 102, 28);
    btn_OK->setStyleSheet(ReportDialogOkSheet());
    btn_OK->setText(tr("OK"));
    btn_OK->setAutoDefault(false);
    btn_Cancel = new QPushButton(this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Cancel->setGeometry(220, 190, 102, 28);
    btn_Cancel->setStyleSheet(ReportDialogCancelSheet());
    btn_Cancel->setText(tr("Cancel"));
    btn_Cancel->setAutoDefault(false);
    // Offers the page's default name, so OK can be pressed without typing.
    if (m_pPage)
        line_filename->setText(m_pPage->m_strDefaultSaveName);
    connect(btn_OK, &QPushButton::clicked, this, &ReportSaveDlg::OnBnClickedOK);
    connect(btn_Cancel, &QPushButton::clicked, this, &ReportSaveDlg::OnBnClickedCancel);
}

// An empty name keeps the dialog open. Otherwise the name is stored in the page before accept(),
// so it is in place by the time a waiting exec() returns.
void ReportSaveDlg::OnBnClickedOK()
{
    const QString name = line_filename->text();
    if (name.isEmpty()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, tr("File name is empty"),
                             tr("File name is empty"), m_pPage ? m_pPage->MessageStyle() : QString());
        return;
    }
    if (m_pPage)
        m_pPage->m_strSaveFileName = name;
    accept();
}

// Accepts rather than rejects, so the caller has to look at m_bSave to notice the cancel. The
// page's m_strSaveFileName is left as it was.
void ReportSaveDlg::OnBnClickedCancel()
{
    m_bSave = false;
    accept();
}

// Closing the window counts as giving up. accept() has to run before the base handler: it hides
// the dialog, and the base handler would reject a dialog that is still visible.
void ReportSaveDlg::closeEvent(QCloseEvent* event)
{
    m_bSave = false;
    accept();
    QDialog::closeEvent(event);
}

// Replaces the base handling, which would reject on Escape. Other keys are not passed on, so Enter
// does not trigger a button from here.
void ReportSaveDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_bSave = false;
        accept();
    }
}

// The page must not be null and has to outlive the dialog, because SlotOK uses it without a check.
// No radio button is checked at the start.
ReportDelete::ReportDelete(ReportWidget* page, QWidget* parent)
    : QDialog(parent)
    , m_pPage(page)
{
    setObjectName(QStringLiteral("ReportDelete"));
    setWindowTitle(tr("Delete Report"));
    resize(290, 220);
    setStyleSheet(QStringLiteral(
        "QWidget { background-color: rgb(185, 195, 205); color: rgb(60, 76, 94); font: 75 9pt \"Verdana\"; }"
        "QGroupBox { border: 1px solid rgb(157, 171, 184); border-radius: 5px; }"));
    const QString buttonSheet = QStringLiteral(
        "QPushButton { border:0; min-width:75px; max-width:75px; min-height:24px; max-height:24px; color: white; "
        "background-image: url(:/solvaneViewer/Resources/Common/Btn75x24.png); }"
        "QPushButton:hover { background-image: url(:/solvaneViewer/Resources/Common/Btn75x24_Over.png); }"
        "QPushButton:pressed { background-image: url(:/solvaneViewer/Resources/Common/Btn75x24_Pressed.png); }"
        "QPushButton:disabled { background-image: url(:/solvaneViewer/Resources/Common/Btn75x24_Disabled.png); }");
    OK_Button = new QPushButton(tr("OK"), this);
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    OK_Button->setGeometry(65, 180, 75, 24);
    OK_Button->setStyleSheet(buttonSheet);
    Cancel_BUtton = new QPushButton(tr("Cancel"), this);
    Cancel_BUtton->setObjectName(QStringLiteral("Cancel_BUtton"));
    Cancel_BUtton->setGeometry(150, 180, 75, 24);
    Cancel_BUtton->setStyleSheet(buttonSheet);
    auto* holder = new QWidget(this);
    holder->setGeometry(20, 20, 251, 151);
    auto* grid = new QGridLayout(holder);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("Please choose what you want"), holder);
    label->setStyleSheet(QStringLiteral("font: bold 11pt \"Verdana\";"));
    label->setMinimumHeight(20);
    label->setMaximumHeight(25);
    auto* box = new QGroupBox(holder);
    box->setObjectName(QStringLiteral("m_groupGeneralSetting_2"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(20);
    column->setContentsMargins(11, 11, 11, 11);
    btn_DelAll = new QRadioButton(tr("Delete All"), box);
    btn_DelAnnotation = new QRadioButton(tr("Delete All Annotation"), box);
    radioButton_3 = new QRadioButton(tr("Delete All Images"), box);
    column->addWidget(btn_DelAll);
    column->addWidget(btn_DelAnnotation);
    column->addWidget(radioButton_3);
    grid->addWidget(label, 0, 0);
    grid->addWidget(box, 1, 0);
    // Makes the three choices exclusive, with ids 0 to 2 in the order shown. SlotOK does not read
    // these ids but the flags set by the slots connected below.
    m_pChoiceGroup = new QButtonGroup(this);
    m_pChoiceGroup->addButton(btn_DelAll, 0);
    m_pChoiceGroup->addButton(btn_DelAnnotation, 1);
    m_pChoiceGroup->addButton(radioButton_3, 2);
    connect(OK_Button, &QPushButton::clicked, this, &ReportDelete::SlotOK);
    connect(Cancel_BUtton, &QPushButton::clicked, this, &ReportDelete::SlotCancle);
    // clicked() is sent for a user's click but not for setChecked(), so code that preselects a
    // button has to set the matching flag itself.
    connect(btn_DelAll, &QRadioButton::clicked, this, &ReportDelete::button1Check);
    connect(btn_DelAnnotation, &QRadioButton::clicked, this, &ReportDelete::button2Check);
    connect(radioButton_3, &QRadioButton::clicked, this, &ReportDelete::button3Check);
}

// Sets its own flag and clears the other two, as the next two slots do, so after a click exactly
// one is true.
void ReportDelete::button1Check()
{
    m_bDeleteAll = true;
    m_bDeleteAnnotations = m_bDeleteImages = false;
}

void ReportDelete::button2Check()
{
    m_bDeleteAnnotations = true;
    m_bDeleteAll = m_bDeleteImages = false;
}

void ReportDelete::button3Check()
{
    m_bDeleteImages = true;
    m_bDeleteAll = m_bDeleteAnnotations = false;
}

// Leaves without acting on the chosen flag.
void ReportDelete::SlotCancle()
{
    close();
}

// With no flag set, OK does nothing and the dialog stays open.
void ReportDelete::SlotOK()
{
    if (m_bDeleteAll) {
        // The dialog closes afterwards whatever came of this call, as no result is looked at.
        m_pPage->ConfirmDeleteAll();
        close();
    } else if (m_bDeleteAnnotations) {
        // Goes straight to the scene, with no question asked in this dialog.
        m_pPage->m_pScene->DeleteAllAnnotations();
        close();
    } else if (m_bDeleteImages) {
        // The question is asked here, before the page is touched. An answer other than Yes keeps
        // the dialog open, so another choice can be made.
        if (solvane::ShowMessage(nullptr, solvane::MessageKind::Question, QString(),
                                 tr("Do you want to delete All Images?"), QString())
            == QMessageBox::Yes) {
            m_pPage->ClearAllImages();
            close();
        }
    }
}
