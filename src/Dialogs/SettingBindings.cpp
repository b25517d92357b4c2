/*
 * Carries values between the settings managers and the controls of the settings dialog. Two static
 * tables tie a control to its getter, setter and factory value; the load, factory and store
 * functions walk them and handle the remaining controls by hand. Loading fills controls from the
 * managers, storing copies controls back into the managers in memory, and saving has the managers
 * write themselves out before the configuration file is written. A store therefore has to come
 * before a save, or the edits on screen are left out.
 */
#include "Dialogs/SettingBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextEdit>

#include "Settings/AnnotationSetMgr.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/ClinicInfoMgr.h"
#include "Settings/CrossSliceSetMgr.h"
#include "Settings/FTPInfoMgr.h"
#include "Settings/GeneralSettingMgr.h"
#include "Settings/ShortCutSetMgr.h"
#include "Settings/ViewSetMgr.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Utils/MainXMLConfigManager.h"
#include "solvaneApp.h"

// The configuration is the same singleton on both paths. The eight groups come from the
// application object when there is one, else from their own singletons, so the dialog can also be
// built without a solvaneApp.
SettingManagers SettingManagers::FromApp()
{
    SettingManagers m;
    m.config = MainXMLConfigManager::GetInstance();
    if (solvaneApp* app = GetApp()) {
        m.ftp = app->GetFTPInfoMgr();
        m.clinic = app->GetClinicInfoMgr();
        m.view = app->GetViewSetMgr();
        m.cross = app->GetCrossSliceSetMgr();
        m.paths = app->GetApplicationPathSetMgr();
        m.general = app->GetGeneralSettingMgr();
        m.shortcuts = app->GetShortCutSetMgr();
        m.annotation = app->GetAnnotationSetMgr();
        return m;
    }
    m.ftp = FTPInfoMgr::GetInstance();
    m.clinic = ClinicInfoMgr::GetInstance();
    m.view = ViewSetMgr::GetInstance();
    m.cross = CrossSliceSetMgr::GetInstance();
    m.paths = ApplicationPathSetMgr::GetInstance();
    m.general = GeneralSettingMgr::GetInstance();
    m.shortcuts = ShortCutSetMgr::GetInstance();
    m.annotation = AnnotationSetMgr::GetInstance();
    return m;
}

// Rows hold pointers to members, not objects, so one table serves whichever form and
// ShortCutSetMgr the caller passes. A new shortcut needs a row here to be loaded, stored and
// reset, and an entry in SettingDialog::ConnectKeyButtons to be chosen by a click.
const std::vector<KeyBinding>& KeyTable()
{
    using S = ShortCutSetMgr;
    using U = Ui_SettingDialog;
    static const std::vector<KeyBinding> table = {
        {&U::m_btnOpen, &S::GetShortCutFileOpen, &S::SetShortCutFileOpen, &S::GetShortCutFileOpenDefault},
        {&U::m_btnSave, &S::GetShortCutFileSave, &S::SetShortCutFileSave, &S::GetShortCutFileSaveDefault},
        {&U::m_btnArrow, &S::GetShortCutArrow, &S::SetShortCutArrow, &S::GetShortCutArrowDefault},
        {&U::m_btnCircle, &S::GetShortCutCircle, &S::SetShortCutCircle, &S::GetShortCutCircleDefault},
        {&U::m_btnText, &S::GetShortCutText, &S::SetShortCutText, &S::GetShortCutTextDefault},
        {&U::m_btnPolygon, &S::GetShortCutPolygon, &S::SetShortCutPolygon, &S::GetShortCutPolygonDefault},
        {&U::m_btnMeasur, &S::GetShortCutMeasur, &S::SetShortCutMeasur, &S::GetShortCutMeasurDefault},
        {&U::m_btnClip, &S::GetShortCutClip, &S::SetShortCutClip, &S::GetShortCutClipDefault},
        {&U::m_btnFlip, &S::GetShortCutFlip, &S::SetShortCutFlip, &S::GetShortCutFlipDefault},
        {&U::m_btnDistance, &S::GetShortCutDistance, &S::SetShortCutDistance, &S::GetShortCutDistanceDefault},
        {&U::m_btnAngle, &S::GetShortCutAngle, &S::SetShortCutAngle, &S::GetShortCutAngleDefault},
        {&U::m_btnHU, &S::GetShortCutHU, &S::SetShortCutHU, &S::GetShortCutHUDefault},
        {&U::m_btnLineProfile, &S::GetShortCutLineProfile, &S::SetShortCutLineProfile,
         &S::GetShortCutLineProfileDefault},
        {&U::m_btnFullArea, &S::GetShortCutFullArea, &S::SetShortCutFullArea, &S::GetShortCutFullAreaDefault},
        {&U::m_btnFreeArea, &S::GetShortCutFreeArea, &S::SetShortCutFreeArea, &S::GetShortCutFreeAreaDefault},
        {&U::m_btnFrameArea, &S::GetShortCutFrameArea, &S::SetShortCutFrameArea, &S::GetShortCutFrameAreaDefault},
        {&U::m_btnThumbnail, &S::GetShortCutThumbNail, &S::SetShortCutThumbNail, &S::GetShortCutThumbNailDefault},
        {&U::m_btnSetting, &S::GetShortCutSetting, &S::SetShortCutSetting, &S::GetShortCutSettingDefault},
        {&U::m_btnAddFixture, &S::GetShortCutAddFixture, &S::SetShortCutAddFixture, nullptr},
    };
    return table;
}

// The names GeneralSettingMgr gives its languages, translated where they are shown.
[[maybe_unused]] const char* const kLanguageNames[] = {QT_TRANSLATE_NOOP("SettingDialog", "English"),
                                                       QT_TRANSLATE_NOOP("SettingDialog", "Korean")};

// The lambdas capture nothing and take the managers as an argument, so the table can be static
// while each dialog brings its own set. A row with a factoryList must have a factoryValue too:
// LoadFactoryControls calls the second once it finds the first, and calling an empty std::function
// throws.
const std::vector<ComboBinding>& ComboTable()
{
    using U = Ui_SettingDialog;
    using M = SettingManagers;
    static const std::vector<ComboBinding> table = {
        {&U::m_cboLanguage, [](const M& m) { return m.general->GetLanguageList(); },
         [](const M& m) { return m.general->GetLanguageName(); },
         [](const M& m, const QString& v) { m.general->SetLanguageByName(v); }, nullptr, nullptr,
         [](const QString& v) { return QCoreApplication::translate("SettingDialog", v.toUtf8().constData()); }},
        {&U::m_cboToothNum, [](const M& m) { return m.general->GetToothNumberList(); },
         [](const M& m) { return m.general->GetToothNumber(); },
         [](const M& m, const QString& v) { m.general->SetToothNumber(v); },
         [](const M& m) { return m.general->GetToothNumberList(); },
         [](const M& m) { return m.general->GetToothNumberDefault(); }},
        {&U::m_cboColorPreset, [](const M& m) { return m.view->GetColorPresetList(); },
         [](const M& m) { return m.view->GetColorPreset(); },
         [](const M& m, const QString& v) { m.view->SetColorPreset(v); },
         [](const M& m) { return m.view->GetColorPresetList(); },
         [](const M& m) { return m.view->GetColorPresetDefault(); }, &solvaneDialogs::TransferFunctionsDialog::PresetName},
        {&U::m_cboMPRThickness, [](const M& m) { return m.view->GetMPRThicknessList(); },
         [](const M& m) { return m.view->GetMPRThickness(); },
         [](const M& m, const QString& v) { m.view->SetMPRThickness(v); },
         [](const M& m) { return m.view->GetMPRThicknessList(); },
         [](const M& m) { return m.view->GetMPRThicknessDefault(); }},
        {&U::m_cboSliceWidth, [](const M& m) { return m.cross->GetSliceWidthList(); },
         [](const M& m) { return m.cross->GetSliceWidth(); },
         [](const M& m, const QString& v) { m.cross->SetSliceWidth(v); },
         [](const M& m) { return m.cross->GetSliceWidthList(); },
         [](const M& m) { return m.cross->GetSliceWidthDefault(); }},
        // Its factory face comes from the view settings' list and default.
        {&U::m_cboSliceThickness, [](const M& m) { return m.cross->GetSliceThicknessList(); },
         [](const M& m) { return m.cross->GetSliceThickness(); },
         [](const M& m, const QString& v) { m.cross->SetSliceThickness(v); },
         [](const M& m) { return m.view->GetSliceThicknessList(); },
         [](const M& m) { return m.view->GetSliceThicknessDefault(); }},
        {&U::m_cboSliceinterval, [](const M& m) { return m.cross->GetSliceIntervalList(); },
         [](const M& m) { return m.cross->GetSliceInterval(); },
         [](const M& m, const QString& v) { m.cross->SetSliceInterval(v); },
         [](const M& m) { return m.cross->GetSliceIntervalList(); },
         [](const M& m) { return m.cross->GetSliceIntervalDefault(); }},
    };
    return table;
}

void ShowComboValue(QComboBox* box, const QStringList& items, const QString& value,
                    const std::function<QString(const QString&)>& itemName)
{
    // Clearing, adding and choosing would emit index changes; the blocker holds them back until
    // the function returns.
    const QSignalBlocker block(box);
    box->clear();
    for (const QString& item : items)
        box->addItem(itemName ? itemName(item) : item, item);
    // Adding the first item to an empty box makes it current, so the index is set even when the
    // value is missing: findData then gives -1 and no item is chosen. With items "0.0" and "1.0",
    // the value "1.0" gives index 1, but "1" gives -1.
    box->setCurrentIndex(box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString ComboValue(const QComboBox* box)
{
    return box->currentData().toString();
}

void ShowSharpenMode(Ui_SettingDialog& ui, const QString& mode)
{
    QRadioButton* chosen = ui.m_checkEnableFilter_None;
    if (mode == QLatin1String("1"))
        chosen = ui.m_checkEnableFilter_Mild;
    else if (mode == QLatin1String("2"))
        chosen = ui.m_checkEnableFilter_Hard;
    chosen->setChecked(true); // one group: the others go off
}

namespace {

// A text that is no whole number counts as zero: "1" and "-3" give true, "0", "" and "yes" give
// false. A number too large for int fails the conversion and gives false too.
bool NonZero(const QString& text)
{
    bool ok = false;
    return text.toInt(&ok, 10) != 0 && ok;
}

// Shared by the normal and the factory load: the clinic texts have no factory value here, so a
// reset shows what the manager holds.
void ShowClinic(Ui_SettingDialog& ui, const SettingManagers& m)
{
    ui.m_lEditName->setText(m.clinic->GetClinicName());
    ui.m_tEditAddress->setPlainText(m.clinic->GetClinicAddress());
    ui.m_lEditPhoneNumber->setText(m.clinic->GetClinicPhoneNum());
}

} // namespace

void LoadSettingControls(Ui_SettingDialog& ui, const SettingManagers& m)
{
    for (const ComboBinding& c : ComboTable())
        ShowComboValue(ui.*c.box, c.list(m), c.value(m), c.itemName);
    ui.m_checkShowToolTip->setChecked(NonZero(m.general->GetEnableToolTip()));
    ShowClinic(ui, m);
    // Turning a layout box on lets its toggled slot in SettingDialog turn the other two off.
    // "Panorama" belongs to checkBox_Implant both here and in StoreSettingControls, and the two
    // places must agree. Another text changes no box.
    const QString layout = m.view->GetMPRLayout();
    if (layout == QLatin1String("Panorama"))
        ui.checkBox_Implant->setChecked(true);
    else if (layout == QLatin1String("MPR"))
        ui.checkBox_MPR->setChecked(true);
    else if (layout == QLatin1String("Cross"))
        ui.checkBox_Cross->setChecked(true);
    ShowSharpenMode(ui, m.view->GetEnableSharpenFilter());
    ui.Check_HU->setChecked(m.view->GetDefaultHU() == QLatin1String("1"));
    ui.Check_Contrast->setChecked(m.view->GetDefaultContrast() == QLatin1String("1"));
    for (const KeyBinding& k : KeyTable())
        (ui.*k.button)->setText((m.shortcuts->*k.value)());
}

// Changes controls only; the managers get these values when StoreSettingControls runs. The layout,
// sharpen, HU and contrast controls are not touched and keep what they showed before the reset.
void LoadFactoryControls(Ui_SettingDialog& ui, const SettingManagers& m)
{
    for (const ComboBinding& c : ComboTable()) {
        // A row without a factory list, the language, is emptied and has no current item.
        // StoreSettingControls later reads that empty box as a wish for the default.
        if (c.factoryList)
            ShowComboValue(ui.*c.box, c.factoryList(m), c.factoryValue(m), c.itemName);
        else
            ShowComboValue(ui.*c.box, QStringList(), QString());
    }
    ui.m_checkShowToolTip->setChecked(NonZero(m.general->GetEnableToolTipDefault()));
    ShowClinic(ui, m);
    for (const KeyBinding& k : KeyTable()) {
        if (k.factory)
            (ui.*k.button)->setText((m.shortcuts->*k.factory)());
    }
}

// The sharpen, HU and contrast choices are not copied here because their click slots in
// SettingDialog hand them to the view manager at once. Nothing reaches the file until
// SaveSettingGroups runs.
void StoreSettingControls(const Ui_SettingDialog& ui, const SettingManagers& m, bool factoryShown)
{
    for (const ComboBinding& c : ComboTable()) {
        QComboBox* box = ui.*c.box;
        // An index of -1 means that the stored value was not in the list or that the box was
        // emptied. Writing an empty text then would wipe a value the user never saw, so it is
        // written only for a box the factory reset emptied.
        if (box->currentIndex() >= 0)
            c.store(m, ComboValue(box));
        else if (factoryShown && !c.factoryList)
            c.store(m, QString());
        // Otherwise nothing chosen: the stored value stays.
    }
    m.general->SetEnableToolTip(ui.m_checkShowToolTip->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m.clinic->SetClinicName(ui.m_lEditName->text());
    m.clinic->SetClinicAddress(ui.m_tEditAddress->toPlainText());
    m.clinic->SetClinicPhoneNum(ui.m_lEditPhoneNumber->text());
    if (ui.checkBox_Implant->isChecked())
        m.view->SetMPRLayout(QStringLiteral("Panorama"));
    else if (ui.checkBox_MPR->isChecked())
        m.view->SetMPRLayout(QStringLiteral("MPR"));
    else if (ui.checkBox_Cross->isChecked())
        m.view->SetMPRLayout(QStringLiteral("Cross"));
    for (const KeyBinding& k : KeyTable())
        (m.shortcuts->*k.store)((ui.*k.button)->text());
}

// A group that fails does not stop the loop: the others are still saved and the file is still
// written. The eight group pointers and the configuration must be set, as none is tested for null.
SaveOutcome SaveSettingGroups(const SettingManagers& m)
{
    SaveOutcome out;
    const std::pair<XMLMgr*, const char*> groups[] = {
        {m.ftp, QT_TRANSLATE_NOOP("SettingDialog", "FTP")},
        {m.clinic, QT_TRANSLATE_NOOP("SettingDialog", "Clinic")},
        {m.view, QT_TRANSLATE_NOOP("SettingDialog", "View")},
        {m.cross, QT_TRANSLATE_NOOP("SettingDialog", "Cross Slice")},
        {m.paths, QT_TRANSLATE_NOOP("SettingDialog", "Folders")},
        {m.general, QT_TRANSLATE_NOOP("SettingDialog", "General")},
        {m.shortcuts, QT_TRANSLATE_NOOP("SettingDialog", "Shortcuts")},
        {m.annotation, QT_TRANSLATE_NOOP("SettingDialog", "Report Annotation")}};
    for (const auto& [group, name] : groups) {
        if (group->SaveXML())
            continue;
        // A password without a store has its own sentence; the rest of FTP went in.
        if (group == m.ftp && m.ftp->PasswordLackedStore()) {
            out.ftpPasswordLackedStore = true;
            continue;
        }
        out.groupsNotSaved.append(QCoreApplication::translate("SettingDialog", name));
    }
    // The file comes after the groups because SaveXML puts their values into the document; written
    // earlier, it would miss them.
    out.fileWritten = m.config->SaveConfigFile();
    if (!out.fileWritten)
        out.fileError = m.config->LastSaveError();
    // The first save copies the old file to the backup, clear password and all.
    if (out.fileWritten && m.ftp->GetConfig() == m.config)
        m.ftp->DropClearCopies();
    return out;
}

// Several failures can appear together, one line each, with the file's first; an outcome with
// AllSaved true gives an empty string. If View and General fail, their line reads "These settings
// were not saved: View, General."
QString SaveOutcomeText(const SaveOutcome& outcome)
{
    QStringList lines;
    if (!outcome.fileWritten)
        lines << QCoreApplication::translate("SettingDialog", "Failed to save configurations.");
    if (!outcome.fileWritten && !outcome.fileError.isEmpty())
        lines << outcome.fileError;
    if (!outcome.groupsNotSaved.isEmpty())
        lines << QCoreApplication::translate("SettingDialog", "These settings were not saved: %1.")
                     .arg(outcome.groupsNotSaved.join(QStringLiteral(", ")));
    if (outcome.ftpPasswordLackedStore)
        lines << QCoreApplication::translate("SettingDialog",
                                             "The FTP password could not be stored: this desktop has no secret store.");
    return lines.join(QLatin1Char('\n'));
}

// Sorts a press into three cases: with Shift, Ctrl or Alt the modifiers join the key, with no
// modifier the key stands alone, and the rest gives an empty text, which keyPressEvent ignores.
// Ctrl with S gives "Ctrl+S", F5 alone gives "F5". The portable form does not follow the interface
// language, so stored shortcuts still compare equal after a language change.
QString ShortcutTextForKey(Qt::KeyboardModifiers modifiers, int key)
{
    // Qt reports a lone Meta press without its own modifier bit.
    const bool meta = key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
    if (meta && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return QString();
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return QKeySequence(key | int(modifiers)).toString(QKeySequence::PortableText);
    if (modifiers == Qt::NoModifier)
        return QKeySequence(key).toString(QKeySequence::PortableText);
    // Reached by a press such as Meta with A, or a keypad digit alone: there are modifier bits,
    // but none of Shift, Ctrl or Alt.
    return QString();
}
