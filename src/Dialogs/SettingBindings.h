#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "Dialogs/SettingDialogForm.h"

class AnnotationSetMgr;
class ApplicationPathSetMgr;
class ClinicInfoMgr;
class CrossSliceSetMgr;
class FTPInfoMgr;
class GeneralSettingMgr;
class MainXMLConfigManager;
class ShortCutSetMgr;
class ViewSetMgr;

// The eight settings groups and the document they live in, as the settings
// dialog reaches them (the program's singletons, or a test's own).
struct SettingManagers
{
    MainXMLConfigManager* config = nullptr;
    FTPInfoMgr* ftp = nullptr;
    ClinicInfoMgr* clinic = nullptr;
    ViewSetMgr* view = nullptr;
    CrossSliceSetMgr* cross = nullptr;
    ApplicationPathSetMgr* paths = nullptr;
    GeneralSettingMgr* general = nullptr;
    ShortCutSetMgr* shortcuts = nullptr;
    AnnotationSetMgr* annotation = nullptr;

    // The program's managers through the application object.
    static SettingManagers FromApp();
};

// A key button and the shortcut it shows, stores and resets to.
struct KeyBinding
{
    QPushButton* Ui_SettingDialog::*button;
    QString (ShortCutSetMgr::*value)() const;
    void (ShortCutSetMgr::*store)(QString);
    // Null: the factory reset leaves the button's text as it is.
    QString (ShortCutSetMgr::*factory)() const;
};
const std::vector<KeyBinding>& KeyTable();

// A choice box, its list and value in the settings, and its factory value.
struct ComboBinding
{
    QComboBox* Ui_SettingDialog::*box;
    std::function<QStringList(const SettingManagers&)> list;
    std::function<QString(const SettingManagers&)> value;
    std::function<void(const SettingManagers&, const QString&)> store;
    // Factory reset: the list and value shown; a null list clears the box.
    std::function<QStringList(const SettingManagers&)> factoryList;
    std::function<QString(const SettingManagers&)> factoryValue;
    // An item's name as shown (translated); null: items show as stored.
    std::function<QString(const QString&)> itemName{};
};
const std::vector<ComboBinding>& ComboTable();

// Shows a value by exact text; a missing one leaves no current item. The
// items keep their stored text as data and show as itemName gives them.
void ShowComboValue(QComboBox* box, const QStringList& items, const QString& value,
                    const std::function<QString(const QString&)>& itemName = {});
// The stored text of the box's current item.
QString ComboValue(const QComboBox* box);

// Managers to controls (key buttons' texts included), without emitting clicks.
void LoadSettingControls(Ui_SettingDialog& ui, const SettingManagers& m);
// The factory values of the configuration into the controls.
void LoadFactoryControls(Ui_SettingDialog& ui, const SettingManagers& m);
// Controls to managers. A box without a current item keeps the stored value,
// except the language after a factory reset, whose empty box means the
// configuration's default language.
void StoreSettingControls(const Ui_SettingDialog& ui, const SettingManagers& m, bool factoryShown);

// What a save wrote.
struct SaveOutcome
{
    QStringList groupsNotSaved; // translated group names
    bool fileWritten = false;
    QString fileError; // "<file>: <why>" when the file was not written
    bool ftpPasswordLackedStore = false;
    bool AllSaved() const { return groupsNotSaved.isEmpty() && fileWritten && !ftpPasswordLackedStore; }
};
// Every group into the document, then the file; every result checked.
SaveOutcome SaveSettingGroups(const SettingManagers& m);
// The text the user reads after a save that did not write everything.
QString SaveOutcomeText(const SaveOutcome& outcome);

// The text of a key press for a shortcut, in Qt's portable form; empty when
// the press is ignored (only Meta or keypad bits).
QString ShortcutTextForKey(Qt::KeyboardModifiers modifiers, int key);

// Sharpen mode "0", "1" or "2" to its radio button; anything else is "0".
void ShowSharpenMode(Ui_SettingDialog& ui, const QString& mode);
