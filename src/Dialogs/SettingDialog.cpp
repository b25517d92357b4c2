/*
 * Runs the settings dialog: it fills the pages from the settings managers, takes the user's edits
 * and hands them back on Save. Construction builds the form, then loads it if the configuration is
 * loaded, or else shows built-in values. The sharpen, HU and contrast choices go to the view
 * manager at once and can drive the tool panel; the other edits wait in the controls or picker
 * strings until StoreSettings copies them. A shortcut is changed by checking a key button and
 * pressing a key. Closing reloads six groups and refills the controls.
 */
#include "Dialogs/SettingDialog.h"
#include "Utils/ProgramLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDebug>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "AppMessages.h"
#include "Dialogs/AboutDialog.h"
#include "Dialogs/DicomCropDialog.h"
#include "MainTool/MainToolManager.h"
#include "Settings/AnnotationSetMgr.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/ClinicInfoMgr.h"
#include "Settings/CrossSliceSetMgr.h"
#include "Settings/FTPInfoMgr.h"
#include "Settings/GeneralSettingMgr.h"
#include "Settings/ShortCutSetMgr.h"
#include "Settings/StyleSheetUI.h"
#include "Settings/ViewSetMgr.h"
#include "Utils/MainXMLConfigManager.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "solvaneViewer.h"

namespace {

QString MessageBoxSheet()
{
    return g_pViewer && g_pViewer->GetStyleSheet() ? g_pViewer->GetStyleSheet()->GetMessageBoxStyle() : QString();
}

// A page picture with its name in the interface language: the drawn English
// name (right of the glyph) is covered with the face's blank strip between
// glyph and name, and the translated name written in its place.
QPixmap PageFace(const QString& file, const QString& word)
{
    QPixmap face(file);
    if (face.isNull())
        return face;
    const int blankX = 49;
    // The area right of the glyph, with a margin of 3 pixels at the top, right and bottom. A face
    // of 133 by 65 pixels gives an area of 78 by 59, starting at 52, 3.
    const QRect words(52, 3, face.width() - 52 - 3, face.height() - 6);
    // Copied before the painter opens, and with the top and height of the area it will cover, so
    // the tiled columns match the face row for row.
    const QPixmap strip = face.copy(QRect(blankX, words.top(), 1, words.height()));
    QPainter p(&face);
    p.drawTiledPixmap(words, strip);
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(QColor(0xdb, 0xe3, 0xe9));
    p.drawText(QRect(52, 0, words.width(), face.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(word, Qt::ElideRight, words.width()));
    return face;
}

} // namespace

SettingDialog::SettingDialog(QWidget* parent)
    : QDialog(parent), m_managers(SettingManagers::FromApp())
{
    Construct();
}

// For a caller with its own managers. Only the pointers are copied, so the managers must outlive
// the dialog.
SettingDialog::SettingDialog(const SettingManagers& managers, QWidget* parent)
    : QDialog(parent), m_managers(managers)
{
    Construct();
}

// The order counts: setupUi creates the controls the later steps use, and InitPageList follows
// Initialize because it replaces the list's icon size. The state is taken last, when either path
// through Initialize has filled the controls.
void SettingDialog::Construct()
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui.setupUi(this);
    Initialize();
    ConnectKeyButtons();
    InitPageList();
    m_strLoadedState = ControlState();
}

// ---------------------------------------------------------------- set-up

void SettingDialog::SetupPageListView()
{
    ui.SettingListWidget->setIconSize(QSize(100, 200));
    ui.SettingListWidget->setMovement(QListView::Static);
    ui.SettingListWidget->setMaximumWidth(128);
    ui.SettingListWidget->setSpacing(12);
}

void SettingDialog::Initialize()
{
    SetupPageListView();
    if (m_managers.config && m_managers.config->IsLoaded()) {
        ui.pushButton->setCheckable(true);
        ui.pushButton_2->setCheckable(true);
        connect(ui.m_pBtnResetOfFactory, &QPushButton::clicked, this, &SettingDialog::on_clicked_resetOfFactory);
        connect(ui.m_pBtnSave, &QPushButton::clicked, this, &SettingDialog::on_clicked_saved);
        connect(ui.m_pBtnCancel, &QPushButton::clicked, this, &SettingDialog::on_clicked_cancel);
        connect(ui.m_pBtnAbout, &QPushButton::clicked, this, &SettingDialog::on_Clicked_btnAbout);
        connect(ui.pushButton_2, &QPushButton::clicked, this, &SettingDialog::PageChange2);
        connect(ui.pushButton, &QPushButton::clicked, this, &SettingDialog::PageChange1);
        // Connected to toggled, not clicked, so that a layout set by LoadSettingControls also
        // turns the other two boxes off.
        connect(ui.checkBox_Implant, &QCheckBox::toggled, this, &SettingDialog::LayoutImplantCheckBox);
        connect(ui.checkBox_MPR, &QCheckBox::toggled, this, &SettingDialog::LayoutMPRCheckBox);
        connect(ui.checkBox_Cross, &QCheckBox::toggled, this, &SettingDialog::LayoutCrossCheckBox);
        // Connected to clicked, which setChecked does not emit: filling the controls must not
        // press the tool panel's buttons or write back to the view manager. The HU and contrast
        // boxes below follow the same rule.
        connect(ui.m_checkEnableFilter_None, &QRadioButton::clicked, this, &SettingDialog::RadioShapen1);
        connect(ui.m_checkEnableFilter_Mild, &QRadioButton::clicked, this, &SettingDialog::RadioShapen2);
        connect(ui.m_checkEnableFilter_Hard, &QRadioButton::clicked, this, &SettingDialog::RadioShapen3);
        connect(ui.Check_HU, &QCheckBox::clicked, this, &SettingDialog::CheckHU);
        connect(ui.Check_Contrast, &QCheckBox::clicked, this, &SettingDialog::CheckContrast);
        // Cancel, both resets and closeEvent read this before they reload the managers.
        m_bSettingLoaded = true;
        // Connected before LoadSettings, so that a stored address over the limit is cut when
        // shown, just like a typed one.
        connect(ui.m_tEditAddress->document(), &QTextDocument::contentsChanged, this,
                &SettingDialog::OnChangedAddress);
        LoadSettings();
        return;
    }
    solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Load Failed"),
                         tr("Failed to Load Setting information. Program my not run propely."));
    InitComboBoxLists();
}

// The entries must stand in the order of the pages in SettingStackWidget, because ChangePage uses
// the row as the page index: View is page 0, Shortcuts page 3.
void SettingDialog::InitPageList()
{
    ui.SettingListWidget->setIconSize(QSize(133, 65));
    const std::pair<const char*, QString> pages[] = {
        {":/solvaneViewer/Resources/Setting/button/View.png", tr("View")},
        {":/solvaneViewer/Resources/Setting/button/General.png", tr("General")},
        {":/solvaneViewer/Resources/Setting/button/Clinic.png", tr("Clinic")},
        {":/solvaneViewer/Resources/Setting/button/Shortcuts.png", tr("Shortcuts")}};
    for (const auto& [icon, word] : pages) {
        auto* item = new QListWidgetItem(QIcon(PageFace(QLatin1String(icon), word)), QString(), ui.SettingListWidget);
        item->setTextAlignment(Qt::AlignHCenter);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    connect(ui.SettingListWidget, &QListWidget::currentItemChanged, this, &SettingDialog::ChangePage);
}

// Runs outside the configuration check in Initialize, so key buttons can be chosen with or without
// a configuration. The buttons are the same 19 as in KeyTable, and the checked state marks the one
// that takes the next key press.
void SettingDialog::ConnectKeyButtons()
{
    const std::pair<QPushButton*, void (SettingDialog::*)()> pairs[] = {
        {ui.m_btnOpen, &SettingDialog::btnOpenCheck},         {ui.m_btnSave, &SettingDialog::btnSaveCheck},
        {ui.m_btnArrow, &SettingDialog::btnArrowCheck},       {ui.m_btnCircle, &SettingDialog::btnCircleCheck},
        {ui.m_btnText, &SettingDialog::btnTextCheck},         {ui.m_btnPolygon, &SettingDialog::btnPolygonCheck},
        {ui.m_btnMeasur, &SettingDialog::btnMeasurCheck},     {ui.m_btnDistance, &SettingDialog::btnDistanceCheck},
        {ui.m_btnAngle, &SettingDialog::btnAngleCheck},       {ui.m_btnHU, &SettingDialog::btnHucheck},
        {ui.m_btnLineProfile, &SettingDialog::btnLineProfCheck},
        {ui.m_btnFullArea, &SettingDialog::btnFullAreaCheck}, {ui.m_btnFreeArea, &SettingDialog::btnFreeAreaCheck},
        {ui.m_btnFrameArea, &SettingDialog::btnFrameAreaCheck},
        {ui.m_btnThumbnail, &SettingDialog::btnThumNailCheck}, {ui.m_btnClip, &SettingDialog::btnClipCheck},
        {ui.m_btnFlip, &SettingDialog::btnFlipCheck},         {ui.m_btnSetting, &SettingDialog::btnSettingCheck},
        {ui.m_btnAddFixture, &SettingDialog::btnAddFixtureCheck}};
    for (const auto& [button, slot] : pairs) {
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, slot);
    }
}

// ---------------------------------------------------------------- pages

void SettingDialog::ChangePage(QListWidgetItem* current, QListWidgetItem* previous)
{
    QListWidgetItem* item = current ? current : previous;
    if (item)
        ui.SettingStackWidget->setCurrentIndex(ui.SettingListWidget->row(item));
}

void SettingDialog::PageChange1()
{
    // The click has just checked the button; unchecking it again makes it act as a plain push
    // button that can be pressed anew.
    if (ui.pushButton->isChecked()) {
        ui.pushButton->setChecked(false);
        ui.SettingStackWidget->setCurrentIndex(0);
    }
}

void SettingDialog::PageChange2()
{
    if (ui.pushButton_2->isChecked()) {
        ui.pushButton_2->setChecked(false);
        ui.SettingStackWidget->setCurrentIndex(1);
    }
}

// Turning the other boxes off runs their slots too, but each then finds its own box unchecked and
// does nothing, so the calls end there. The last box can still be turned off, and
// StoreSettingControls then keeps the stored layout.
void SettingDialog::LayoutImplantCheckBox()
{
    if (ui.checkBox_Implant->isChecked()) {
        ui.checkBox_MPR->setChecked(false);
        ui.checkBox_Cross->setChecked(false);
    }
}

void SettingDialog::LayoutMPRCheckBox()
{
    if (ui.checkBox_MPR->isChecked()) {
        ui.checkBox_Implant->setChecked(false);
        ui.checkBox_Cross->setChecked(false);
    }
}

void SettingDialog::LayoutCrossCheckBox()
{
    if (ui.checkBox_Cross->isChecked()) {
        ui.checkBox_Implant->setChecked(false);
        ui.checkBox_MPR->setChecked(false);
    }
}

ViewSetMgr* SettingDialog::GetViewSetMgr()
{
    return m_managers.view;
}

// ---------------------------------------------------------------- load and store

void SettingDialog::ClearComboBoxes()
{
    for (QComboBox* box : {ui.m_cboLanguage, ui.m_cboToothNum, ui.m_cboColorPreset, ui.m_cboSliceWidth,
                           ui.m_cboSliceThickness, ui.m_cboSliceinterval, ui.m_cboMPRThickness})
        box->clear();
}

// Shows what the managers hold in memory, so callers that drop edits reload the groups first. The
// baseline is taken last, since it must describe the freshly filled controls.
void SettingDialog::LoadSettings()
{
    ClearComboBoxes();
    LoadSettingControls(ui, m_managers);
    m_bFactoryShown = false;
    m_strLoadedState = ControlState();
}

// Builds one text of name=value lines, such as "checkBox_MPR=1", so that two states can be
// compared as strings. A change made and undone gives the same text again and does not count as an
// edit.
QString SettingDialog::ControlState() const
{
    // Everything the user can edit, as shown: equal states mean nothing to lose.
    QStringList state;
    for (const QComboBox* c : findChildren<QComboBox*>())
        state << c->objectName() + QLatin1Char('=') + c->currentText();
    for (const QCheckBox* c : findChildren<QCheckBox*>())
        state << c->objectName() + QLatin1Char('=') + QString::number(c->isChecked());
    for (const QRadioButton* r : findChildren<QRadioButton*>())
        state << r->objectName() + QLatin1Char('=') + QString::number(r->isChecked());
    for (const QLineEdit* e : findChildren<QLineEdit*>()) {
        // The line edit inside an editable combo box is passed over; the box's own text already
        // stands for it.
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            state << e->objectName() + QLatin1Char('=') + e->text();
    }
    for (const QTextEdit* e : findChildren<QTextEdit*>())
        state << e->objectName() + QLatin1Char('=') + e->toPlainText();
    // Only the texts of the key buttons count, so merely choosing a button for a key press is not
    // an edit.
    for (const QPushButton* b : ui.KeyButtons())
        state << b->objectName() + QLatin1Char('=') + b->text();
    // In name order: showing a page raises it, which reorders the children.
    state.sort();
    // Added after the sort because these have no name: their place tells them apart, and sorting
    // would mix them among the other lines.
    state << m_strAnnoFontName << m_strAnnoFontBold << m_strAnnoFontSize << m_strAnnoFontItalic << m_strAnnoFontUnder
          << m_strAnnoFontStrike << m_strAnnoColor;
    return state.join(QLatin1Char('\n'));
}

// The baseline is left alone, so Cancel still compares with the last load and asks when the
// factory values differ from it. The flag tells StoreSettingControls that an empty language box
// stands for the default.
void SettingDialog::LoadFactorySettings()
{
    ClearComboBoxes();
    LoadFactoryControls(ui, m_managers);
    m_bFactoryShown = true;
}

// Fills the managers in memory; SaveSettingGroups must follow for the values to reach the file.
// The result is true on every path.
bool SettingDialog::StoreSettings()
{
    StoreSettingControls(ui, m_managers, m_bFactoryShown);
    // Only what the report font and colour pickers set; the rest stays as stored.
    const std::pair<const QString*, void (AnnotationSetMgr::*)(QString)> annotation[] = {
        {&m_strAnnoFontName, &AnnotationSetMgr::SetFontName},   {&m_strAnnoFontBold, &AnnotationSetMgr::SetFontBold},
        {&m_strAnnoFontSize, &AnnotationSetMgr::SetFontSize},   {&m_strAnnoFontItalic, &AnnotationSetMgr::SetFontItalic},
        {&m_strAnnoFontUnder, &AnnotationSetMgr::SetFontUnder}, {&m_strAnnoFontStrike, &AnnotationSetMgr::SetFontStrike},
        {&m_strAnnoColor, &AnnotationSetMgr::SetColor}};
    // These strings are set when a picker is accepted; an empty one must not overwrite the stored
    // font or colour.
    for (const auto& [value, setter] : annotation) {
        if (!value->isEmpty())
            (m_managers.annotation->*setter)(*value);
    }
    return true;
}

void SettingDialog::ReloadSixGroups()
{
    for (XMLMgr* group : std::initializer_list<XMLMgr*>{m_managers.ftp, m_managers.clinic, m_managers.view,
                                                        m_managers.cross, m_managers.paths, m_managers.general})
        group->LoadXML();
}

void SettingDialog::ShowNotLoaded()
{
    solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Load Failed"),
                         tr("Failed to Load setting information. Please create a configuration file."));
}

// ---------------------------------------------------------------- bottom buttons

void SettingDialog::on_clicked_saved()
{
    if (!StoreSettings())
        return;
    const SaveOutcome outcome = SaveSettingGroups(m_managers);
    if (!outcome.AllSaved()) {
        // The dialog stays open with the user's edits.
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Save Result"), SaveOutcomeText(outcome));
        return;
    }
    solvane::ShowMessage(this, solvane::MessageKind::Information, tr("Information"),
                         tr("Changes will take effect when the program re-running."));
    close();
}

void SettingDialog::on_clicked_cancel()
{
    if (!m_bSettingLoaded) {
        ShowNotLoaded();
        return;
    }
    if (ControlState() == m_strLoadedState) {
        close();
        return;
    }
    if (solvane::ShowMessage(nullptr, solvane::MessageKind::Question, QString(),
                             tr("Do you want to exit without saving?"), MessageBoxSheet())
        != QMessageBox::Yes)
        return;
    // The order matters: LoadSettings shows whatever the managers hold, so they have to load again
    // first.
    ReloadSixGroups();
    LoadSettings();
    close();
}

void SettingDialog::on_clicked_reset()
{
    if (!m_bSettingLoaded) {
        ShowNotLoaded();
        return;
    }
    ReloadSixGroups();
    LoadSettings();
}

// All eight groups load first, because the factory values and the clinic texts are read from the
// managers. Only the controls change to the factory values; Save is still needed to keep them.
void SettingDialog::on_clicked_resetOfFactory()
{
    if (!m_bSettingLoaded) {
        ShowNotLoaded();
        return;
    }
    ReloadSixGroups();
    m_managers.shortcuts->LoadXML();
    m_managers.annotation->LoadXML();
    LoadFactorySettings();
}

void SettingDialog::on_Clicked_btnAbout()
{
    auto* about = new AboutDialog(this);
    about->exec();
}

// Runs for close() from Save and Cancel and for the window's own button. Edits not saved are
// dropped without a question, and the controls are refilled in case the same object is shown
// again. The event is accepted on both paths, so the dialog closes even when nothing was loaded.
void SettingDialog::closeEvent(QCloseEvent* event)
{
    if (m_bSettingLoaded) {
        ReloadSixGroups();
        LoadSettings();
    } else {
        ShowNotLoaded();
    }
    event->accept();
}

void SettingDialog::mouseMoveEvent(QMouseEvent* /*event*/) {}

// ---------------------------------------------------------------- report font and colour

void SettingDialog::on_clicked_ReportFontDialog()
{
    bool ok = false;
    // On cancel getFont returns the font it was given and ok is false; the strings then stay as
    // they were.
    m_fontReport = QFontDialog::getFont(&ok, QFont(m_fontReport, this), this, tr("Pick a font"));
    if (!ok)
        return;
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    m_strAnnoFontBold = flag(m_fontReport.bold());
    m_strAnnoFontItalic = flag(m_fontReport.italic());
    m_strAnnoFontUnder = flag(m_fontReport.underline());
    m_strAnnoFontStrike = flag(m_fontReport.strikeOut());
    m_strAnnoFontName = m_fontReport.family();
    m_strAnnoFontSize = QString::number(m_fontReport.pointSize());
}

void SettingDialog::on_clicked_ReportColorDialog()
{
    m_colorReport = QColorDialog::getColor(m_colorReport, nullptr, QString());
    // A cancelled dialog gives an invalid colour, which must leave m_strAnnoColor unchanged. For
    // red, name() gives "#ff0000", which waits here until StoreSettings.
    if (m_colorReport.isValid())
        m_strAnnoColor = m_colorReport.name();
}

void SettingDialog::on_clicked_btnCrop()
{
    if (solvane::ShowMessage(this, solvane::MessageKind::Question, tr("Dicom Crop"),
                             tr("All data wiil be deleted.\nAre you sure to run DICOM crop?"))
        != QMessageBox::Yes)
        return;
    DicomCropDialog* crop = g_pViewer ? g_pViewer->GetDicomCropDialog() : nullptr;
    if (!crop)
        return;
    // The views and the patient's data are set before the window appears; FitViewFrames follows
    // show because Qt settles the sizes of a window's children when it is shown.
    crop->AttachMPRViews();
    crop->SetPatientInfo();
    crop->show();
    crop->FitViewFrames();
    setModal(false);
}

void SettingDialog::on_clicked_btnViewDataSet()
{
    // Reads the sliders only; nothing changes.
    if (MainToolManager* panel = ToolPanel()) {
        (void)panel->m_ui.Slider_Brightness->value();
        (void)panel->m_ui.Slider_Contrast->value();
        (void)panel->m_ui.Slider_Transfer->value();
    }
}

// ---------------------------------------------------------------- clinic address

void SettingDialog::OnChangedAddress()
{
    // A limit of zero or less means no limit. The count is in UTF-16 units, as QString::size gives
    // it, line breaks included.
    const int limit = m_managers.clinic->GetAddressMaxLength();
    const QString text = ui.m_tEditAddress->toPlainText();
    if (limit <= 0 || text.size() <= limit)
        return;
    // This changes the document and so calls the slot again, but the text now has just the limit's
    // length and the inner call returns at once. With a limit of 100, a text of 105 is cut to its
    // first 100.
    ui.m_tEditAddress->setPlainText(text.left(limit));
    QTextCursor cursor = ui.m_tEditAddress->textCursor();
    // setPlainText puts the cursor at the start, so it is moved to the end for typing to go on.
    // characterCount includes the closing paragraph mark: 100 characters count as 101, and
    // position 100 is the end.
    cursor.setPosition(ui.m_tEditAddress->document()->characterCount() - 1);
    ui.m_tEditAddress->setTextCursor(cursor);
}

// ---------------------------------------------------------------- key buttons and capture

void SettingDialog::UncheckKeyButtons(QPushButton* except, QPushButton* alsoExcept)
{
    // Null arguments spare no button. setChecked does not emit clicked, so the buttons' slots do
    // not run again.
    for (QPushButton* b : ui.KeyButtons()) {
        if (b != except && b != alsoExcept)
            b->setChecked(false);
    }
}

// Called after the click has changed the checked state. A button just checked becomes the only
// one, so a key press goes to one button. Clearing the label takes away an old duplicate warning.
void SettingDialog::KeyButtonClicked(QPushButton* button)
{
    ui.m_labelKeyCheck->clear();
    if (button->isChecked())
        UncheckKeyButtons(button);
}

void SettingDialog::btnOpenCheck() { KeyButtonClicked(ui.m_btnOpen); }
void SettingDialog::btnSaveCheck() { KeyButtonClicked(ui.m_btnSave); }
void SettingDialog::btnArrowCheck() { KeyButtonClicked(ui.m_btnArrow); }
void SettingDialog::btnCircleCheck() { KeyButtonClicked(ui.m_btnCircle); }
void SettingDialog::btnTextCheck() { KeyButtonClicked(ui.m_btnText); }
void SettingDialog::btnPolygonCheck() { KeyButtonClicked(ui.m_btnPolygon); }
void SettingDialog::btnMeasurCheck() { KeyButtonClicked(ui.m_btnMeasur); }
void SettingDialog::btnDistanceCheck() { KeyButtonClicked(ui.m_btnDistance); }
void SettingDialog::btnAngleCheck() { KeyButtonClicked(ui.m_btnAngle); }
void SettingDialog::btnHucheck() { KeyButtonClicked(ui.m_btnHU); }
void SettingDialog::btnLineProfCheck() { KeyButtonClicked(ui.m_btnLineProfile); }
void SettingDialog::btnFullAreaCheck() { KeyButtonClicked(ui.m_btnFullArea); }
void SettingDialog::btnFreeAreaCheck() { KeyButtonClicked(ui.m_btnFreeArea); }
void SettingDialog::btnFrameAreaCheck() { KeyButtonClicked(ui.m_btnFrameArea); }
void SettingDialog::btnThumNailCheck() { KeyButtonClicked(ui.m_btnThumbnail); }
void SettingDialog::btnClipCheck() { KeyButtonClicked(ui.m_btnClip); }
void SettingDialog::btnFlipCheck() { KeyButtonClicked(ui.m_btnFlip); }
void SettingDialog::btnAddFixtureCheck() { KeyButtonClicked(ui.m_btnAddFixture); }

// Tools without a key button of their own.
void SettingDialog::btnVolumeSculCheck()
{
    ui.m_labelKeyCheck->clear();
    UncheckKeyButtons();
}
void SettingDialog::btnImplantCheck() { btnVolumeSculCheck(); }
void SettingDialog::btnMprCheck() { btnVolumeSculCheck(); }
void SettingDialog::btnCrossCheck() { btnVolumeSculCheck(); }
void SettingDialog::btnReportCheck() { btnVolumeSculCheck(); }

void SettingDialog::btnSettingCheck()
{
    // Unlike KeyButtonClicked, this unchecks the other buttons also when the click turned its own
    // button off.
    ui.m_labelKeyCheck->clear();
    UncheckKeyButtons(ui.m_btnSetting);
}

void SettingDialog::btnHelpCheck()
{
    ui.m_labelKeyCheck->clear();
    UncheckKeyButtons(ui.m_btnAddFixture);
}

// Gets the presses that the focused control has not used itself, so typing in a text field sets no
// shortcut. A usable press goes through the duplicate check to ShortCut, which writes the text on
// the checked button.
void SettingDialog::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    const QString text = ShortcutTextForKey(m, event->key());
    if (text.isEmpty())
        return;
    if (m & (Qt::ShiftModifier | Qt::ControlModifier))
        qCDebug(lcProgram) << text;
    // Never handed on: Escape and Enter become shortcuts too.
    CheckShortCutDuplication(text);
}

void SettingDialog::CheckShortCutDuplication(const QString& text)
{
    for (QPushButton* b : ui.KeyButtons()) {
        // The match is exact and covers the checked button as well, so pressing the key it already
        // shows brings the warning too. On a match no button changes.
        if (b->text() == text) {
            QPalette palette = ui.m_labelKeyCheck->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            ui.m_labelKeyCheck->setPalette(palette);
            ui.m_labelKeyCheck->setText(tr("Warnning: Shortcut is duplication. Please change key"));
            return;
        }
    }
    ShortCut(text);
}

void SettingDialog::ShortCut(QString text)
{
    ui.m_labelKeyCheck->clear();
    // The button stays checked, so another press replaces the text: F5 and then F6 leaves "F6".
    // With no button checked nothing happens. The shortcut manager gets the text in StoreSettings.
    for (QPushButton* b : ui.KeyButtons()) {
        if (b->isChecked())
            b->setText(text);
    }
}

// ---------------------------------------------------------------- sharpen and slider options

MainToolManager* SettingDialog::ToolPanel() const
{
    // A panel set on the dialog goes before the viewer's. The result may be null, and callers test
    // it.
    if (m_pToolPanel)
        return m_pToolPanel;
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

void SettingDialog::ApplySharpenMode(const QString& mode)
{
    // Acts before Save: the manager gets the mode, and the configuration value is set from what
    // the manager then reports. The configuration has to exist, which holds because the radio
    // buttons are connected only when it is loaded.
    m_managers.view->SetSharpenFilterMode(mode);
    m_managers.config->SetValue(QStringLiteral("EnableSharpenFilterValue"), m_managers.view->GetSharpenFilterMode(),
                                QString());
}

// The panel's handlers are used as toggles, so each is called only while its mode is on; calling
// one that is off would switch it on.
void SettingDialog::RadioShapen1()
{
    ApplySharpenMode(QStringLiteral("0"));
    if (MainToolManager* panel = ToolPanel()) {
        if (panel->m_bSharpen)
            panel->OnBnClickedSharpening();
        if (panel->m_bSharpenHard)
            panel->OnBnClickedSharpeningHard();
    }
}

// The panel is left alone when the mode is already on, since the same handler would turn it off.
void SettingDialog::RadioShapen2()
{
    ApplySharpenMode(QStringLiteral("1"));
    if (MainToolManager* panel = ToolPanel(); panel && !panel->m_bSharpen)
        panel->OnBnClickedSharpening();
}

void SettingDialog::RadioShapen3()
{
    ApplySharpenMode(QStringLiteral("2"));
    if (MainToolManager* panel = ToolPanel(); panel && !panel->m_bSharpenHard)
        panel->OnBnClickedSharpeningHard();
}

void SettingDialog::CheckHU()
{
    if (ui.Check_HU->isChecked()) {
        if (MainToolManager* panel = ToolPanel()) {
            // setValue emits no change when the slider already stands at 35, so the handler is
            // called by hand to have the value applied in that case too. Without a panel only the
            // setting is recorded.
            panel->m_ui.Slider_Transfer->setValue(35);
            panel->ValueChangedTrasfer();
        }
        m_managers.view->SetDefaultHU(QStringLiteral("1"));
    } else {
        m_managers.view->SetDefaultHU(QStringLiteral("0"));
    }
}

void SettingDialog::CheckContrast()
{
    if (ui.Check_Contrast->isChecked()) {
        if (MainToolManager* panel = ToolPanel()) {
            panel->m_ui.Slider_Contrast->setValue(40);
            panel->ValueChangedContrast();
        }
        m_managers.view->SetDefaultContrast(QStringLiteral("1"));
    } else {
        m_managers.view->SetDefaultContrast(QStringLiteral("0"));
    }
}

// ---------------------------------------------------------------- without a configuration

void SettingDialog::InitComboBoxLists()
{
    // The rows must follow the order of the list indexes used with m_choiceLists, such as
    // ListToothNumber; a row put in between would shift the choices of the boxes after it.
    const QStringList lists[ChoiceListCount] = {
        {QStringLiteral("UNS"), QStringLiteral("FDI")},
        {QStringLiteral("None"), QStringLiteral("Orvisto")},
        {QStringLiteral("Panorama"), QStringLiteral("Implant"), QStringLiteral("MPR"), QStringLiteral("Custom+3Section")},
        {QStringLiteral("Default"), QStringLiteral("Soft Tissue1"), QStringLiteral("Gray Scale")},
        {QStringLiteral("0.0"), QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("5.0")},
        {QStringLiteral("0.0"), QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("3.0")},
        {QStringLiteral("No Sharpen"), QStringLiteral("Sharpen")},
        {QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0"), QStringLiteral("2.5"),
         QStringLiteral("3.0"), QStringLiteral("3.5")},
        {QStringLiteral("0.5"), QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("5.0")},
        {QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("60"), QStringLiteral("80")},
        {QStringLiteral("Default"), QStringLiteral("Default")},
        {QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25")}};
    for (int i = 0; i < ChoiceListCount; ++i)
        m_choiceLists[i] += lists[i];
    ApplyFactoryDefaults();
}

// Values shown in a control also go to its manager, so the two agree although nothing was loaded.
// The managers must therefore exist even when no configuration is loaded.
void SettingDialog::ApplyFactoryDefaults()
{
    // Built-in values for a run without a configuration; nothing is saved.
    const QString toothNumber = QStringLiteral("UNS");
    // This and the other box values must match a list entry by exact text, or ShowComboValue
    // leaves the box without a choice; "1.0" may not be shortened to "1".
    const QString colorPreset = QStringLiteral("Default");
    const QString toolTip = QStringLiteral("1");
    const QString clinicName = QStringLiteral("Dental Clinic");
    const QString clinicAddress = QStringLiteral("1 Main Street, Springfield");
    const QString clinicPhone = QStringLiteral("000-000-0000");
    const QString layout = QStringLiteral("Panorama");
    const QString sliceThickness = QStringLiteral("0.0");
    const QString mprThickness = QStringLiteral("0.0");
    const QString fifty = QStringLiteral("50");
    const QString nerveDiameter = QStringLiteral("1.0");
    const QString sliceInterval = QStringLiteral("1.0");
    const QString sliceWidth = QStringLiteral("20");

    SettingManagers& m = m_managers;
    // Empties the language box as well, and no line below refills it.
    ClearComboBoxes();
    ShowComboValue(ui.m_cboToothNum, m_choiceLists[ListToothNumber], toothNumber);
    m.general->SetToothNumber(toothNumber);
    ui.m_checkShowToolTip->setChecked(toolTip.toInt() != 0);
    m.general->SetEnableToolTip(toolTip);
    ui.m_lEditName->setText(clinicName);
    ui.m_tEditAddress->setPlainText(clinicAddress);
    ui.m_lEditPhoneNumber->setText(clinicPhone);
    m.clinic->SetClinicName(clinicName);
    m.clinic->SetClinicAddress(clinicAddress);
    m.clinic->SetClinicPhoneNum(clinicPhone);
    m.view->SetMPRLayout(layout);
    ShowComboValue(ui.m_cboColorPreset, m_choiceLists[ListColorPreset], colorPreset,
                   &solvaneDialogs::TransferFunctionsDialog::PresetName);
    m.view->SetColorPreset(colorPreset);
    ShowComboValue(ui.m_cboMPRThickness, m_choiceLists[ListMPRThickness], mprThickness);
    m.view->SetMPRThickness(mprThickness);
    m.view->SetNerveDiameter(nerveDiameter);
    m.view->SetBrightnessValue(fifty);
    m.view->SetContrastValue(fifty);
    m.view->SetOpacityValue(fifty);
    m.view->SetHuValue(QString());
    ShowComboValue(ui.m_cboSliceWidth, m_choiceLists[ListSliceWidth], sliceWidth);
    m.cross->SetSliceWidth(sliceWidth);
    ShowComboValue(ui.m_cboSliceThickness, m_choiceLists[ListSliceThickness], sliceThickness);
    m.cross->SetSliceThickness(sliceThickness);
    ShowComboValue(ui.m_cboSliceinterval, m_choiceLists[ListSliceInterval], sliceInterval);
    m.cross->SetSliceInterval(sliceInterval);
}
