/*
 * Drives the settings dialog the way a user would, through edits, slot calls, clicks and key
 * presses, and compares the outcome in several places: the controls, the setting groups, the
 * document in memory, the file on disk, the secret map and the recorded messages. One table of
 * controls serves both directions of the load and store round trip, and a second table describes
 * saves that succeed or fail. Tests build their own SettingsEnv, so no file or message passes from
 * one to another. Values given with Set come before Open, since the dialog is filled from them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

#include "Dialogs/SettingDialogEnv.h"

using namespace dialogtest;

namespace {

// One control's setting: the key it is loaded from and stored to, a value
// the shipped file does not hold, and how the control shows and takes it.
struct ControlCase
{
    const char* key;
    QString value;
    // Answers in the spelling of the file, not of the control, so the result compares directly
    // with value.
    std::function<QString(SettingDialog&)> shown;
    std::function<void(SettingDialog&, const QString&)> edit;
};

QString ComboText(QComboBox* box) { return box->currentText(); }
// A text that is not in the list gives index -1, which clears the choice, so a wrong table value
// shows up in the later comparison instead of passing unnoticed.
void ChooseIn(QComboBox* box, const QString& v) { box->setCurrentIndex(box->findText(v)); }

// Builds 12 rows by hand for the ordinary controls and adds one row per shortcut button from
// KeyTable. The rows hold functions that take the dialog as an argument, so one table can be used
// on several dialogs.
std::vector<ControlCase> Controls()
{
    std::vector<ControlCase> cases = {
        {"ToothNumberValue", "FDI", [](SettingDialog& d) { return ComboText(d.ui.m_cboToothNum); },
         [](SettingDialog& d, const QString& v) { ChooseIn(d.ui.m_cboToothNum, v); }},
        {"Color_PresetValue", "Gray Scale", [](SettingDialog& d) { return ComboText(d.ui.m_cboColorPreset); },
         [](SettingDialog& d, const QString& v) { ChooseIn(d.ui.m_cboColorPreset, v); }},
        {"MPR_ThicknessValue", "2.0", [](SettingDialog& d) { return ComboText(d.ui.m_cboMPRThickness); },
         [](SettingDialog& d, const QString& v) { ChooseIn(d.ui.m_cboMPRThickness, v); }},
        {"SliceWidthValue", "60", [](SettingDialog& d) { return ComboText(d.ui.m_cboSliceWidth); },
         [](SettingDialog& d, const QString& v) { ChooseIn(d.ui.m_cboSliceWidth, v); }},
        {"SliceThicknessValue", "5.0", [](SettingDialog& d) { return ComboText(d.ui.m_cboSliceThickness); },
         [](SettingDialog& d, const QString& v) { ChooseIn(d.ui.m_cboSliceThickness, v); }},
        {"SliceIntervalValue", "2.0", [](SettingDialog& d) { return ComboText(d.ui.m_cboSliceinterval); },
         [](SettingDialog& d, const QString& v) { ChooseIn(d.ui.m_cboSliceinterval, v); }},
        {"LanguageValue", "ko",
         [](SettingDialog& d) {
             // The list shows a language name while the file holds a code, so Korean is turned
             // back into ko. Other text is passed on unchanged and then appears in the failure
             // message.
             return d.ui.m_cboLanguage->currentText() == QLatin1String("Korean") ? QStringLiteral("ko")
                                                                                : d.ui.m_cboLanguage->currentText();
         },
         [](SettingDialog& d, const QString&) { ChooseIn(d.ui.m_cboLanguage, QStringLiteral("Korean")); }},
        {"EnableToolTip", "0",
         [](SettingDialog& d) { return QString::number(int(d.ui.m_checkShowToolTip->isChecked())); },
         [](SettingDialog& d, const QString& v) { d.ui.m_checkShowToolTip->setChecked(v == "1"); }},
        {"ClinicName", "North Clinic", [](SettingDialog& d) { return d.ui.m_lEditName->text(); },
         [](SettingDialog& d, const QString& v) { d.ui.m_lEditName->setText(v); }},
        {"ClinicAddress", "12 Harbour Road", [](SettingDialog& d) { return d.ui.m_tEditAddress->toPlainText(); },
         [](SettingDialog& d, const QString& v) { d.ui.m_tEditAddress->setPlainText(v); }},
        {"ClinicPhoneNum", "555-0100", [](SettingDialog& d) { return d.ui.m_lEditPhoneNumber->text(); },
         [](SettingDialog& d, const QString& v) { d.ui.m_lEditPhoneNumber->setText(v); }},
        {"MPR_LayoutValue", "Cross",
         [](SettingDialog& d) {
             // The layout is one stored word spread over three boxes, and the Implant box stands
             // for Panorama. With no box checked the result is a null string, which matches no
             // expected layout.
             return d.ui.checkBox_Implant->isChecked() ? QStringLiteral("Panorama")
                    : d.ui.checkBox_MPR->isChecked()   ? QStringLiteral("MPR")
                    : d.ui.checkBox_Cross->isChecked() ? QStringLiteral("Cross")
                                                       : QString();
         },
         [](SettingDialog& d, const QString&) { d.ui.checkBox_Cross->setChecked(true); }},
    };
    // Every key button, each with a key of its own.
    int n = 0;
    // Names and buttons are paired by position, so the list of keys must keep the order of
    // KeyTable, and the table may not hold more entries than the 19 names.
    for (const KeyBinding& k : KeyTable()) {
        static const char* keys[] = {"ShortCut_FileOpen", "ShortCut_FileSave",  "ShortCut_Arrow",    "ShortCut_Circle",
                                     "ShortCut_Text",     "ShortCut_Polygon",   "ShortCut_Measur",   "ShortCut_Clip",
                                     "ShortCut_Flip",     "ShortCut_Distance",  "ShortCut_Angle",    "ShortCut_HU",
                                     "ShortCut_LineProfile", "ShortCut_FullArea", "ShortCut_FreeArea",
                                     "ShortCut_FrameArea", "ShortCut_ThumbNail", "ShortCut_Setting",
                                     "SHortCut_AddFixture"};
        // A copy of the member pointer, captured by value, because the functions are called long
        // after the loop variable is gone.
        const auto button = k.button;
        // The number makes the texts distinct, from Alt+F1 for the first button to Alt+F19 for the
        // last, so two swapped keys would fail the comparison.
        cases.push_back({keys[n], QStringLiteral("Alt+F%1").arg(n + 1),
                         [button](SettingDialog& d) { return (d.ui.*button)->text(); },
                         [button](SettingDialog& d, const QString& v) { (d.ui.*button)->setText(v); }});
        ++n;
    }
    return cases;
}

// Delivers the key synchronously and straight to the widget, so no focus or window system is
// needed. The event may live on the stack because sendEvent does not take ownership, as postEvent
// would.
void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(w, &press);
}

} // namespace

TEST(SettingDialogForm, NamesPagesAndGeometry)
{
    SettingsEnv env;
    SettingDialog& d = env.Open();
    EXPECT_EQ(d.objectName(), QStringLiteral("SettingDialog"));
    EXPECT_EQ(d.size(), QSize(848, 491));
    EXPECT_EQ(d.ui.SettingStackWidget->currentIndex(), 0);
    EXPECT_EQ(d.ui.SettingStackWidget->count(), 4);
    EXPECT_EQ(d.ui.SettingListWidget->count(), 4);
    EXPECT_EQ(d.ui.KeyButtons().size(), 19);
    for (QPushButton* b : d.ui.KeyButtons())
        EXPECT_TRUE(b->isCheckable()) << b->objectName().toStdString();
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(d.ui.m_lEditName->maxLength(), 50);
    // The button sits at x 860 while the dialog is 848 wide; the test works it through click(),
    // which needs no pointer position.
    EXPECT_EQ(d.ui.pushButton->geometry().x(), 860);

    // The page list selects the page of its row.
    d.ui.SettingListWidget->setCurrentRow(3);
    EXPECT_EQ(d.ui.SettingStackWidget->currentWidget(), d.ui.ShortcutsPage);
    // The picture button shows its page and does not stay checked.
    d.ui.pushButton->click();
    EXPECT_EQ(d.ui.SettingStackWidget->currentIndex(), 0);
    EXPECT_FALSE(d.ui.pushButton->isChecked());
    // The button moves the stack alone: the list still stands on row 3 while page 0 is shown.
    EXPECT_EQ(d.ui.SettingListWidget->currentRow(), 3);
}

// Runs the table in both directions. The first half goes from file to controls, the second from
// controls to file and then back to the controls after a close.
TEST(SettingDialogSettings, EveryControlIsLoadedFromAndStoredToItsKey)
{
    const std::vector<ControlCase> cases = Controls();
    {
        // Loaded: the file's values show.
        SettingsEnv env;
        // All values go into one document before a single Open, so a control that reads a
        // neighbour's key shows the wrong text.
        for (const ControlCase& c : cases)
            env.Set(QLatin1String(c.key), c.value);
        SettingDialog& d = env.Open();
        for (const ControlCase& c : cases)
            EXPECT_EQ(c.shown(d), c.value) << c.key;
    }
    // Stored: edits reach the file, and a new start shows them.
    SettingsEnv env;
    // Starts from the shipped values again, so the expected texts can come from the edits alone.
    // The first environment has already ended with its block, and its destructor cleared the
    // message handler before this one installed its own.
    SettingDialog& d = env.Open();
    for (const ControlCase& c : cases)
        c.edit(d, c.value);
    d.on_clicked_saved();
    // Fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(env.messages.empty());
    EXPECT_EQ(env.messages.back().title, QStringLiteral("Information")) << env.messages.back().text.toStdString();
    for (const ControlCase& c : cases)
        EXPECT_EQ(env.OnDisk(QLatin1String(c.key)), c.value) << c.key;
    // Reopened (the close reloads from the document) the edits still show.
    d.show();
    d.close();
    for (const ControlCase& c : cases)
        EXPECT_EQ(c.shown(d), c.value) << c.key;
}

// Edits one text and one list without saving, then checks that the close restores the controls and
// leaves the file alone.
TEST(SettingDialogSettings, ClosingDropsUnsavedEdits)
{
    SettingsEnv env;
    env.Set(QStringLiteral("ClinicName"), QStringLiteral("Kept"));
    SettingDialog& d = env.Open();
    d.ui.m_lEditName->setText(QStringLiteral("Dropped"));
    ChooseIn(d.ui.m_cboSliceWidth, QStringLiteral("80"));
    d.show();
    d.close();
    EXPECT_EQ(d.ui.m_lEditName->text(), QStringLiteral("Kept"));
    // The test sets no slice width, so 20 is the value the shipped file brings.
    EXPECT_EQ(d.ui.m_cboSliceWidth->currentText(), QStringLiteral("20"));
    EXPECT_EQ(env.OnDisk(QStringLiteral("ClinicName")), QStringLiteral("Kept"));
}

// One save and its expected outcome. before and check may be null and are tested before the call;
// edit is called unconditionally, so a case with nothing to edit passes an empty function. textHas
// is compared for failed saves alone.
struct SaveCase
{
    const char* name;
    std::function<void(SettingsEnv&)> before;  // before the groups load
    std::function<void(SettingsEnv&, SettingDialog&)> edit;
    bool saved;
    const char* textHas;                         // in the report, when not saved
    std::function<void(SettingsEnv&)> check;
};

// Runs the cases through one fixed path: before, Open, show, edit, save, then the last message and
// the visibility, and finally check. The message is looked at before check, so a case can
// concentrate on what reached the disk.
TEST(SettingDialogSave, ReportsExactlyWhatWasNotSaved)
{
    const SaveCase cases[] = {
        {"unwritable file",
         [](SettingsEnv& env) { env.Set(QStringLiteral("ClinicName"), QStringLiteral("Before")); },
         [](SettingsEnv& env, SettingDialog& d) {
             d.ui.m_lEditName->setText(QStringLiteral("After"));
             // A folder where the file should be: nothing can replace it.
             QFile::remove(env.base.filePath(QStringLiteral("Config/Config.xml")));
             QDir().mkpath(env.base.filePath(QStringLiteral("Config/Config.xml")));
         },
         false, "Failed to save configurations.", nullptr},
        {"annotation never picked",
         [](SettingsEnv& env) { env.Set(QStringLiteral("Anno_rFont_Name"), QStringLiteral("Serif")); },
         [](SettingsEnv&, SettingDialog&) {}, true, "",
         [](SettingsEnv& env) { EXPECT_EQ(env.OnDisk(QStringLiteral("Anno_rFont_Name")), QStringLiteral("Serif")); }},
        {"clinic texts emptied",
         nullptr,
         [](SettingsEnv&, SettingDialog& d) {
             // Emptied texts are a change like any other and have to replace the stored ones; a
             // save that skipped empty fields would leave the old texts in the file.
             d.ui.m_lEditName->clear();
             d.ui.m_tEditAddress->clear();
             d.ui.m_lEditPhoneNumber->clear();
         },
         true, "",
         [](SettingsEnv& env) {
             EXPECT_TRUE(env.OnDisk(QStringLiteral("ClinicName")).isEmpty());
             EXPECT_TRUE(env.OnDisk(QStringLiteral("ClinicAddress")).isEmpty());
             EXPECT_TRUE(env.OnDisk(QStringLiteral("ClinicPhoneNum")).isEmpty());
         }},
        {"refused view value",
         nullptr,
         [](SettingsEnv& env, SettingDialog& d) {
             // The empty brightness goes into the group directly, not through a control. The save
             // then has to name View in its report, keep the stored 50, and still write the slice
             // width chosen on the next line.
             env.view->SetBrightnessValue(QString());
             ChooseIn(d.ui.m_cboSliceWidth, QStringLiteral("40"));
         },
         false, "View",
         [](SettingsEnv& env) {
             // The rest was still written.
             EXPECT_EQ(env.OnDisk(QStringLiteral("SliceWidthValue")), QStringLiteral("40"));
             EXPECT_EQ(env.OnDisk(QStringLiteral("BrightnessValue")), QStringLiteral("50"));
         }},
        {"stored value missing from its list",
         [](SettingsEnv& env) { env.Set(QStringLiteral("Color_PresetValue"), QStringLiteral("Bone Only")); },
         [](SettingsEnv&, SettingDialog& d) { EXPECT_EQ(d.ui.m_cboColorPreset->currentIndex(), -1); }, true, "",
         [](SettingsEnv& env) {
             // The list has no entry for Bone Only, so it stands at -1 with nothing chosen. Saving
             // in that state must leave the stored text in place and not overwrite it with an
             // empty one.
             EXPECT_EQ(env.OnDisk(QStringLiteral("Color_PresetValue")), QStringLiteral("Bone Only"));
         }},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsEnv env;
        if (c.before)
            c.before(env);
        SettingDialog& d = env.Open();
        const QByteArray fileBefore = env.FileBytes();
        // Shown first, so that the visibility checked later tells whether the save closed the
        // dialog.
        d.show();
        c.edit(env, d);
        d.on_clicked_saved();
        ASSERT_FALSE(env.messages.empty());
        // The last message is the one that counts, since loading or other steps may have recorded
        // earlier ones.
        const Message& last = env.messages.back();
        // A complete save closes the dialog; a partial or failed one keeps it open, so the user's
        // edits are still there to try again.
        if (c.saved) {
            EXPECT_EQ(last.title, QStringLiteral("Information")) << last.text.toStdString();
            EXPECT_FALSE(d.isVisible());
        } else {
            EXPECT_EQ(last.title, QStringLiteral("Save Result"));
            EXPECT_TRUE(last.text.contains(QLatin1String(c.textHas))) << last.text.toStdString();
            EXPECT_TRUE(d.isVisible());
        }
        // Tied to the name of the case, so a renamed row has to be renamed here as well. The
        // failed save must neither lose the typed text nor remove the folder that stands in its
        // way.
        if (QString(c.name) == QLatin1String("unwritable file")) {
            EXPECT_EQ(d.ui.m_lEditName->text(), QStringLiteral("After"));
            EXPECT_TRUE(QFileInfo(env.base.filePath(QStringLiteral("Config/Config.xml"))).isDir());
            (void)fileBefore;
        }
        if (c.check)
            c.check(env);
    }
}

// Plants the password in the settings file and saves once with a secret store and once without. In
// both runs it has to be gone from the file afterwards; what differs is whether it arrives in the
// store or the user is told that it could not be kept.
TEST(SettingDialogSave, FtpPasswordOnlyThroughTheSecretStore)
{
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "store present" : "store absent");
        SettingsEnv env(available);
        env.Set(QStringLiteral("FTPIP"), QStringLiteral("10.0.0.5"));
        env.Set(QStringLiteral("FTPPW"), QStringLiteral("s3cret"));
        SettingDialog& d = env.Open();
        // Checked ahead of the save and in both runs: the password can be read from the group even
        // when no store is available.
        EXPECT_EQ(env.ftp->GetFTPPW(), QStringLiteral("s3cret"));
        d.show();
        // An ordinary edit made alongside, to show below that a password that cannot be stored
        // does not hold up the other settings.
        d.ui.m_lEditName->setText(QStringLiteral("Saved anyway"));
        d.on_clicked_saved();
        ASSERT_FALSE(env.messages.empty());
        const Message& last = env.messages.back();
        if (available) {
            EXPECT_EQ(last.title, QStringLiteral("Information"));
            EXPECT_EQ(env.secrets.value(QStringLiteral("FTPPW")), QStringLiteral("s3cret"));
        } else {
            EXPECT_EQ(last.title, QStringLiteral("Save Result"));
            EXPECT_EQ(last.text,
                      QStringLiteral("The FTP password could not be stored: this desktop has no secret store."));
            // Write on an absent store returns false without touching the map, so nothing may turn
            // up here.
            EXPECT_TRUE(env.secrets.isEmpty());
        }
        // Searches the raw bytes and not the parsed values, so a copy left in another element or
        // in a comment would be found too. The name of the key has to disappear along with its
        // value.
        EXPECT_FALSE(env.FileBytes().contains("s3cret"));
        EXPECT_FALSE(env.FileBytes().contains("FTPPW"));
        QFile backup(env.base.filePath(QStringLiteral("Config/ConfigBackUp.xml")));
        // The backup need not exist. A failed open passes at once, and the content is read just
        // when the open succeeded.
        EXPECT_TRUE(!backup.open(QIODevice::ReadOnly) || !backup.readAll().contains("s3cret"));
        EXPECT_EQ(env.OnDisk(QStringLiteral("ClinicName")), QStringLiteral("Saved anyway"));
        EXPECT_EQ(env.OnDisk(QStringLiteral("FTPIP")), QStringLiteral("10.0.0.5"));
        // No message, early or late, may show the password to the user.
        for (const Message& m : env.messages)
            EXPECT_FALSE(m.text.contains(QLatin1String("s3cret")));
    }
}

// One dialog goes through the whole sequence, and later steps build on the state left by earlier
// ones, so the blocks cannot be reordered. The values set first differ from the defaults where a
// reset should be noticed.
TEST(SettingDialogReset, FactoryResetCancelResetAndClose)
{
    SettingsEnv env;
    env.Set(QStringLiteral("ToothNumberValue"), QStringLiteral("FDI"));
    env.Set(QStringLiteral("LanguageValue"), QStringLiteral("ko"));
    env.Set(QStringLiteral("MPR_LayoutValue"), QStringLiteral("MPR"));
    env.Set(QStringLiteral("ShortCut_Arrow"), QStringLiteral("Alt+A"));
    env.Set(QStringLiteral("SHortCut_AddFixture"), QStringLiteral("Alt+I"));
    // A default that differs from the current Alt+I, so the checks can tell whether a factory
    // reset uses it.
    env.Set(QStringLiteral("ShortCut_AddFixture_Default"), QStringLiteral("Ctrl+J"));
    env.Set(QStringLiteral("Slice_Thickness"), QStringLiteral("0.0")); // the view list is the cross list here
    SettingDialog& d = env.Open();
    d.show();

    // Factory reset shows the defaults and stores nothing.
    d.on_clicked_resetOfFactory();
    EXPECT_EQ(d.ui.m_cboToothNum->currentText(), QStringLiteral("UNS"));
    // Factory reset empties the language list. The save at the end of this test therefore has no
    // chosen entry to go by and must still store the default language.
    EXPECT_EQ(d.ui.m_cboLanguage->count(), 0);
    // Compared with the document and not with a fixed text, so the check follows the shipped
    // default.
    EXPECT_EQ(d.ui.m_btnArrow->text(), env.Config().GetValue(QStringLiteral("ShortCut_Arrow_Default")));
    // The button keeps its current key and does not take the Ctrl+J given as default above.
    EXPECT_EQ(d.ui.m_btnAddFixture->text(), QStringLiteral("Alt+I"));
    EXPECT_TRUE(d.ui.checkBox_MPR->isChecked());
    // The group still holds the old value: until a save, the defaults exist in the controls alone.
    EXPECT_EQ(env.general->GetToothNumber(), QStringLiteral("FDI"));

    // Then cancel (answered OK): the saved values again.
    d.on_clicked_cancel();
    EXPECT_EQ(d.ui.m_cboToothNum->currentText(), QStringLiteral("FDI"));
    // Needs the language list filled again as well, after the factory reset had emptied it.
    EXPECT_EQ(d.ui.m_cboLanguage->currentText(), QStringLiteral("Korean"));
    EXPECT_EQ(d.ui.m_btnArrow->text(), QStringLiteral("Alt+A"));
    EXPECT_FALSE(d.isVisible());

    // Cancel answered No changes nothing and keeps the dialog open.
    d.show();
    d.ui.m_lEditName->setText(QStringLiteral("Edited"));
    // Takes effect with the next message, because the handler reads answer when it is called.
    env.answer = QMessageBox::No;
    d.on_clicked_cancel();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.ui.m_lEditName->text(), QStringLiteral("Edited"));
    // Reset: back to the saved state without a question.
    const size_t asked = env.messages.size();
    d.on_clicked_reset();
    // An unchanged count proves that reset asked nothing; with the answer still No, a question
    // would have blocked it.
    EXPECT_EQ(env.messages.size(), asked);
    // The clinic name comes from the shipped file here and is not fixed by this test, so it is
    // enough that the edit is gone.
    EXPECT_NE(d.ui.m_lEditName->text(), QStringLiteral("Edited"));

    // Factory reset then save: the default language, the add-fixture key and
    // the layout as they were.
    env.answer = QMessageBox::Yes;
    d.on_clicked_resetOfFactory();
    // Turns the shown defaults into stored ones. The tooth numbering changes to UNS on disk, while
    // the layout and the add-fixture key, which the reset left alone, are written as they were.
    d.on_clicked_saved();
    EXPECT_EQ(env.messages.back().title, QStringLiteral("Information"));
    EXPECT_EQ(env.OnDisk(QStringLiteral("LanguageValue")), env.Config().GetValue(QStringLiteral("LanguageDefault")));
    EXPECT_EQ(env.OnDisk(QStringLiteral("SHortCut_AddFixture")), QStringLiteral("Alt+I"));
    EXPECT_EQ(env.OnDisk(QStringLiteral("MPR_LayoutValue")), QStringLiteral("MPR"));
    EXPECT_EQ(env.OnDisk(QStringLiteral("ToothNumberValue")), QStringLiteral("UNS"));
}

// Starts the dialog with no settings file at all and checks that it opens with usable values, says
// what is wrong and refuses to pretend that settings were loaded.
TEST(SettingDialogFallback, WithoutASettingsFileTheBuiltInValuesServeTheRun)
{
    SettingsEnv env;
    // No settings file can be made (a file where its folder should be).
    {
        QFile blocker(env.base.filePath(QStringLiteral("Config")));
        // The QFile above merely names the path. The folder has to go before the open can create a
        // plain file of the same name, and all this has to happen before Open, where the document
        // is first created.
        QDir(env.base.filePath(QStringLiteral("Config"))).removeRecursively();
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    SettingDialog& d = env.Open();
    // Fatal, because the checks below mean nothing if a file was loaded after all.
    ASSERT_FALSE(env.Config().IsLoaded());
    ASSERT_FALSE(env.messages.empty());
    // The load failure is the first thing reported, ahead of anything the dialog adds.
    EXPECT_EQ(env.messages.front().title, QStringLiteral("Load Failed"));
    EXPECT_FALSE(d.IsSettingLoaded());

    const std::pair<QComboBox*, const char*> shown[] = {
        {d.ui.m_cboToothNum, "UNS"},     {d.ui.m_cboColorPreset, "Default"}, {d.ui.m_cboMPRThickness, "0.0"},
        {d.ui.m_cboSliceWidth, "20"},    {d.ui.m_cboSliceThickness, "0.0"},  {d.ui.m_cboSliceinterval, "1.0"},
        {d.ui.m_cboLanguage, ""}};
    for (const auto& [box, text] : shown)
        EXPECT_EQ(box->currentText(), QLatin1String(text)) << box->objectName().toStdString();
    EXPECT_TRUE(d.ui.m_checkShowToolTip->isChecked());
    // Checks that some name is shown without fixing which one.
    EXPECT_FALSE(d.ui.m_lEditName->text().isEmpty());
    // 75 characters is the limit that pasted addresses are cut to as well.
    EXPECT_LE(d.ui.m_tEditAddress->toPlainText().size(), 75);
    for (QPushButton* b : d.ui.KeyButtons())
        EXPECT_TRUE(b->text().isEmpty());

    // What the rest of the viewer reads for this run.
    EXPECT_EQ(env.view->GetBrightnessValue(), QStringLiteral("50"));
    EXPECT_EQ(env.view->GetContrastValue(), QStringLiteral("50"));
    EXPECT_EQ(env.view->GetOpacityValue(), QStringLiteral("50"));
    EXPECT_EQ(env.view->GetNerveDiameter(), QStringLiteral("1.0"));
    EXPECT_EQ(env.view->GetMPRLayout(), QStringLiteral("Panorama"));
    EXPECT_EQ(env.view->GetColorPreset(), QStringLiteral("Default"));
    EXPECT_EQ(env.view->GetMPRThickness(), QStringLiteral("0.0"));
    // Unlike the values above, this one has no built-in substitute and stays empty.
    EXPECT_TRUE(env.view->GetHuValue().isEmpty());

    // Closing says what is missing; reset refuses the same way.
    const size_t before = env.messages.size();
    d.show();
    d.close();
    d.on_clicked_reset();
    // One message from the close and one from the reset make two. Fatal, so that back() below
    // looks at the message of the reset.
    ASSERT_EQ(env.messages.size(), before + 2);
    EXPECT_EQ(env.messages.back().text,
              QStringLiteral("Failed to Load setting information. Please create a configuration file."));
}

// Checks two levels with one table: the function that turns a key into text, and the dialog that
// puts this text on the selected button.
TEST(SettingDialogKeys, KeyPressesBecomeShortcutsOfTheSelectedButton)
{
    struct KeyCase
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int key;
        const char* text; // empty: ignored
    };
    const KeyCase cases[] = {
        {"Ctrl+O", Qt::ControlModifier, Qt::Key_O, "Ctrl+O"},
        {"Escape", Qt::NoModifier, Qt::Key_Escape, "Esc"},
        {"Shift and a letter", Qt::ShiftModifier, Qt::Key_Q, "Shift+Q"},
        {"Alt and a key", Qt::AltModifier, Qt::Key_F5, "Alt+F5"},
        {"Meta alone", Qt::MetaModifier, Qt::Key_Meta, ""},
        {"keypad key", Qt::KeypadModifier, Qt::Key_7, ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortcutTextForKey(c.modifiers, c.key), QLatin1String(c.text));

        SettingsEnv env;
        // None of the cases yields Alt+1, so a button that still shows it has clearly ignored the
        // key.
        env.Set(QStringLiteral("ShortCut_FileOpen"), QStringLiteral("Alt+1"));
        SettingDialog& d = env.Open();
        d.show();
        d.ui.SettingListWidget->setCurrentRow(3);
        d.ui.m_btnOpen->click();
        ASSERT_TRUE(d.ui.m_btnOpen->isChecked());
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // Sent to the dialog and not to the button, since the dialog is what turns keys into
        // shortcuts for the checked button.
        QCoreApplication::sendEvent(&d, &press);
        // An empty text starts with its terminating zero, so the condition is false and the old
        // Alt+1 is expected. A keypad 7 takes this path, while Ctrl+O replaces the text.
        EXPECT_EQ(d.ui.m_btnOpen->text(), *c.text ? QLatin1String(c.text) : QLatin1String("Alt+1"));
        EXPECT_TRUE(d.isVisible()); // Escape does not close it
    }
}

TEST(SettingDialogKeys, DuplicateWarningAndSelection)
{
    SettingsEnv env;
    // Gives the save button the very key that the arrow button will try to take.
    env.Set(QStringLiteral("ShortCut_FileSave"), QStringLiteral("Ctrl+S"));
    SettingDialog& d = env.Open();
    d.show();
    d.ui.m_btnOpen->click();
    d.ui.m_btnArrow->click();
    // Selecting a second button releases the first, so a key press has one target at most.
    EXPECT_FALSE(d.ui.m_btnOpen->isChecked());
    EXPECT_TRUE(d.ui.m_btnArrow->isChecked());

    const QString arrowBefore = d.ui.m_btnArrow->text();
    Press(&d, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(d.ui.m_labelKeyCheck->text(), QStringLiteral("Warnning: Shortcut is duplication. Please change key"));
    // A refused key leaves the button's text alone; the warning is the sole effect.
    EXPECT_EQ(d.ui.m_btnArrow->text(), arrowBefore);
    // The same button's own key is a duplicate too; a new one goes in and clears the line.
    Press(&d, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // The modifiers appear as Ctrl before Alt, whatever order they were combined in.
    EXPECT_EQ(d.ui.m_btnArrow->text(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_TRUE(d.ui.m_labelKeyCheck->text().isEmpty());

    // Clicking the selected button again leaves none selected; a key then changes nothing.
    d.ui.m_btnArrow->click();
    // Having none checked is a valid state. An exclusive button group would keep the clicked
    // button checked and fail here.
    for (QPushButton* b : d.ui.KeyButtons())
        EXPECT_FALSE(b->isChecked());
    Press(&d, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(d.ui.m_btnArrow->text(), QStringLiteral("Ctrl+Alt+K"));

    // Saved, the new key is what the next start's shortcuts read.
    d.on_clicked_saved();
    EXPECT_EQ(env.OnDisk(QStringLiteral("ShortCut_Arrow")), QStringLiteral("Ctrl+Alt+K"));
}

TEST(SettingDialogClinic, PastedAddressIsCutToTheLimitWithTheCursorAtTheEnd)
{
    SettingsEnv env;
    SettingDialog& d = env.Open();
    const QString pasted(100, QLatin1Char('a'));
    // Emptied first, so that the shipped address does not take up part of the limit.
    d.ui.m_tEditAddress->clear();
    d.ui.m_tEditAddress->insertPlainText(pasted);
    // Of the 100 letters inserted the first 75 stay and the other 25 are dropped.
    EXPECT_EQ(d.ui.m_tEditAddress->toPlainText(), pasted.left(75));
    // Replacing the whole text of an edit puts its cursor at the start, so the cut has to move it
    // back to the end or further typing would land in front.
    EXPECT_EQ(d.ui.m_tEditAddress->textCursor().position(), 75);
}

TEST(SettingDialogLayout, AtMostOneLayoutBoxAndAnUnknownValueKeptOnSave)
{
    SettingsEnv env;
    env.Set(QStringLiteral("MPR_LayoutValue"), QStringLiteral("Custom+3Section"));
    SettingDialog& d = env.Open();
    // The stored layout matches none of the three boxes, so all of them stay clear and the dialog
    // has no layout of its own to write.
    for (QCheckBox* b : {d.ui.checkBox_Implant, d.ui.checkBox_MPR, d.ui.checkBox_Cross})
        EXPECT_FALSE(b->isChecked());
    d.on_clicked_saved();
    // With no box checked, the save has to leave the stored word as it is and not clear it.
    EXPECT_EQ(env.OnDisk(QStringLiteral("MPR_LayoutValue")), QStringLiteral("Custom+3Section"));

    d.ui.checkBox_Implant->setChecked(true);
    d.ui.checkBox_MPR->setChecked(true);
    EXPECT_FALSE(d.ui.checkBox_Implant->isChecked());
    // Clearing the last box is allowed and brings no other one back, which leaves the dialog
    // without a chosen layout.
    d.ui.checkBox_MPR->setChecked(false);
    for (QCheckBox* b : {d.ui.checkBox_Implant, d.ui.checkBox_MPR, d.ui.checkBox_Cross})
        EXPECT_FALSE(b->isChecked());
}

TEST(SettingDialogImage, SharpenRadiosStoreTheModeAtOnce)
{
    struct SharpenCase
    {
        const char* stored;
        // A member pointer, so the table can be written before a dialog exists and be applied to
        // the one built for the case.
        QRadioButton* Ui_SettingDialog::*shown;
    };
    const SharpenCase cases[] = {{"0", &Ui_SettingDialog::m_checkEnableFilter_None},
                                 {"1", &Ui_SettingDialog::m_checkEnableFilter_Mild},
                                 {"2", &Ui_SettingDialog::m_checkEnableFilter_Hard},
                                 {"7", &Ui_SettingDialog::m_checkEnableFilter_None}};
    for (const SharpenCase& c : cases) {
        SettingsEnv env;
        env.Set(QStringLiteral("EnableSharpenFilterValue"), QLatin1String(c.stored));
        SettingDialog& d = env.Open();
        // The unknown mode 7 falls back to the None radio, the same one that 0 shows.
        EXPECT_TRUE((d.ui.*c.shown)->isChecked()) << c.stored;
        d.ui.m_checkEnableFilter_Hard->click();
        // Read without a save in between: the click alone has to bring 2 into both the document in
        // memory and the view group.
        EXPECT_EQ(env.Config().GetValue(QStringLiteral("EnableSharpenFilterValue")), QStringLiteral("2"));
        EXPECT_EQ(env.view->GetSharpenFilterMode(), QStringLiteral("2"));
    }
}
