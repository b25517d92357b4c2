/*
 * Checks the settings groups that sit between the settings document and the rest of the program. A
 * group is built on a MainXMLConfigManager, takes its values from that document, and hands edits
 * back with SaveXML; SaveConfigFile then brings the document to disk. The manager is given no
 * path, so the temporary base folder, and the settings file where a test brings its own, must be
 * there before the manager is constructed. A second manager on the same base acts as the next
 * program start and shows what really reached the file.
 */
#include <QCoreApplication>
#include <QDir>
#include <functional>
#include <QKeySequence>
#include <QSet>
#include <QTranslator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "Settings/AnnotationSetMgr.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/ClinicInfoMgr.h"
#include "Settings/CrossSliceSetMgr.h"
#include "Settings/GeneralSettingMgr.h"
#include "Settings/SettingsTestUtil.h"
#include "Settings/ShortCutSetMgr.h"
#include "Settings/ViewSetMgr.h"
#include "Utils/MainXMLConfigManager.h"

using namespace solvane::test;

namespace {

// A temporary base folder with a settings file of the given elements.
struct SettingsBase
{
    // The base member is constructed before this body runs, so its folder is there to write into.
    // Tests declare this object ahead of the manager, because the manager reads the file when it
    // is built.
    explicit SettingsBase(const QString& body)
    {
        WriteFile(ConfigPath(base), SettingsXml(body));
    }
    TempBase base;
};

// What a fresh start reads from the file on disk.
QString OnDisk(const TempBase& base, const QString& key)
{
    // The new manager finds the folder by itself; the parameter only makes the caller name a base
    // that is still alive.
    Q_UNUSED(base);
    MainXMLConfigManager reread;
    return reread.GetValue(key);
}

} // namespace

// The groups get a valid manager whose document did not load. Getters must still answer, mostly
// with empty text, and a save must report failure rather than pretend the values were kept.
TEST(SettingsGroups, NoSettingsDocumentGivesEmptyValuesAndRefusedSaves)
{
    TempBase base;
    // A file where the settings folder should be: no settings file can be made.
    ASSERT_TRUE(WriteFile(base.filePath(QStringLiteral("Config")), "not a folder"));
    MainXMLConfigManager config;
    ASSERT_FALSE(config.IsLoaded());

    CrossSliceSetMgr cross(&config);
    EXPECT_TRUE(cross.GetSliceWidth().isEmpty());
    EXPECT_TRUE(cross.GetSliceWidthList().isEmpty());
    // Nothing was set here, yet the save is refused because there is no document to write to. With
    // a document loaded, empty values that nobody set do not count as a refusal.
    EXPECT_FALSE(cross.SaveXML());

    GeneralSettingMgr general(&config);
    // The two switches have a fixed answer without a document: tooltips on, console off. A stored
    // text that is neither "0" nor "1" gives the same pair.
    EXPECT_EQ(general.GetEnableToolTip(), QStringLiteral("1"));
    EXPECT_EQ(general.GetEnableConsoleWindow(), QStringLiteral("0"));
    EXPECT_TRUE(general.GetLanguageName().isEmpty());

    ShortCutSetMgr shortcuts(&config);
    EXPECT_TRUE(shortcuts.GetShortCutFileOpen().isEmpty());
    EXPECT_FALSE(shortcuts.SaveXML());

    ViewSetMgr view(&config);
    EXPECT_TRUE(view.GetMPRLayout().isEmpty());
    EXPECT_FALSE(view.SaveXML());

    ClinicInfoMgr clinic(&config);
    // The length limit has to be usable even when nothing could be loaded.
    EXPECT_EQ(clinic.GetAddressMaxLength(), 75);
}

// This test writes no settings file itself, and the document must still load with the shipped
// values. The literals below therefore follow the template and change with it.
TEST(SettingsGroups, TemplateValuesReachEveryGroup)
{
    TempBase base;
    MainXMLConfigManager config;
    ASSERT_TRUE(config.IsLoaded());

    GeneralSettingMgr general(&config);
    EXPECT_EQ(general.GetToothNumber(), QStringLiteral("UNS"));
    EXPECT_EQ(general.GetToothNumberList(), (QStringList{"UNS", "FDI"}));
    EXPECT_EQ(general.GetLanguage(), QStringLiteral("en"));
    EXPECT_EQ(general.GetEnableToolTip(), QStringLiteral("1"));

    CrossSliceSetMgr cross(&config);
    ViewSetMgr view(&config);
    EXPECT_EQ(cross.GetSliceWidth(), QStringLiteral("20"));
    EXPECT_EQ(cross.GetSliceInterval(), QStringLiteral("1.0"));
    // Both groups offer a thickness list, and the two must agree; comparing them with each other
    // leaves the template free to change the entries.
    EXPECT_EQ(cross.GetSliceThicknessList(), view.GetSliceThicknessList());
    EXPECT_EQ(view.GetMPRLayout(), QStringLiteral("Panorama"));
    EXPECT_EQ(view.GetColorPreset(), QStringLiteral("Default"));
    EXPECT_EQ(view.GetColorPresetList(), (QStringList{"Default", "Soft Tissue1", "Gray Scale"}));
    EXPECT_EQ(view.GetBrightnessValue(), QStringLiteral("50"));

    ShortCutSetMgr shortcuts(&config);
    EXPECT_EQ(shortcuts.GetShortCutFileOpen(), QStringLiteral("Ctrl+O"));
    // The expected key is read from the document instead of being spelled out, so this only
    // requires that the template's shortcut and its default are the same.
    EXPECT_EQ(shortcuts.GetShortCutAddFixture(), config.GetValue(QStringLiteral("ShortCut_AddFixture_Default")));
    EXPECT_FALSE(shortcuts.GetShortCutHelp().isEmpty());

    // Every group writes all its values back without a refusal.
    AnnotationSetMgr annotation(&config);
    ClinicInfoMgr clinic(&config);
    EXPECT_TRUE(annotation.SaveXML());
    EXPECT_TRUE(clinic.SaveXML());
    EXPECT_TRUE(cross.SaveXML());
    EXPECT_TRUE(general.SaveXML());
    EXPECT_TRUE(shortcuts.SaveXML());
    EXPECT_TRUE(view.SaveXML());
}

// A value counts as not set both when its element is empty, as SliceWidthValue is here, and when
// the body does not name it, as with MPR_LayoutValue and ToothNumberValue. In both cases the
// getter answers with the default element.
TEST(SettingsGroups, GettersWithFallbackKeepTheDefault)
{
    SettingsBase s(QStringLiteral(
        "<SliceWidthValue></SliceWidthValue><SliceWidthDefaultValue>40</SliceWidthDefaultValue>"
        "<MPR_LayoutDefaultValue>MPR</MPR_LayoutDefaultValue>"
        "<ToothNumberDefault>FDI</ToothNumberDefault>"));
    MainXMLConfigManager config;
    CrossSliceSetMgr cross(&config);
    ViewSetMgr view(&config);
    GeneralSettingMgr general(&config);

    EXPECT_EQ(cross.GetSliceWidth(), QStringLiteral("40"));
    EXPECT_EQ(view.GetMPRLayout(), QStringLiteral("MPR"));
    EXPECT_EQ(general.GetToothNumber(), QStringLiteral("FDI"));

    // No setter was called, yet after the getters have answered with the defaults, the saves write
    // those same texts under the value keys. The slice width goes from empty to "40" in the
    // document, so a later change of the default would no longer show.
    cross.SaveXML();
    view.SaveXML();
    general.SaveXML();
    EXPECT_EQ(config.GetValue(QStringLiteral("SliceWidthValue")), QStringLiteral("40"));
    EXPECT_EQ(config.GetValue(QStringLiteral("MPR_LayoutValue")), QStringLiteral("MPR"));
    EXPECT_EQ(config.GetValue(QStringLiteral("ToothNumberValue")), QStringLiteral("FDI"));
}

// Whether an empty text is allowed depends on the key: the clinic name accepts it, while the font
// name and the brightness refuse it and keep their old value.
TEST(SettingsGroups, RefusedKeyIsSkippedAndTheRestStillWritten)
{
    SettingsBase s(QStringLiteral(
        "<ClinicName>Old</ClinicName><ClinicAddress>Old street</ClinicAddress><ClinicPhoneNum>1</ClinicPhoneNum>"
        "<Anno_rFont_Name>Serif</Anno_rFont_Name><Anno_rFont_Size>10</Anno_rFont_Size>"
        "<BrightnessValue>10</BrightnessValue><Default_Contrast>0</Default_Contrast>"));
    MainXMLConfigManager config;

    // The clinic texts may be emptied: the report then prints nothing there.
    ClinicInfoMgr clinic(&config);
    clinic.SetClinicName(QString());
    clinic.SetClinicAddress(QStringLiteral("New street"));
    clinic.SetClinicPhoneNum(QStringLiteral("2"));
    EXPECT_TRUE(clinic.SaveXML());
    EXPECT_TRUE(config.GetValue(QStringLiteral("ClinicName")).isEmpty());
    EXPECT_EQ(config.GetValue(QStringLiteral("ClinicAddress")), QStringLiteral("New street"));
    EXPECT_EQ(config.GetValue(QStringLiteral("ClinicPhoneNum")), QStringLiteral("2"));

    AnnotationSetMgr annotation(&config);
    annotation.SetFontName(QString());
    annotation.SetFontSize(QStringLiteral("14"));
    // False means that at least one key was refused, not that nothing changed: the font name stays
    // "Serif" while the size moves from 10 to 14. A caller must not treat it as a save that was
    // undone.
    EXPECT_FALSE(annotation.SaveXML());
    EXPECT_EQ(config.GetValue(QStringLiteral("Anno_rFont_Name")), QStringLiteral("Serif"));
    EXPECT_EQ(config.GetValue(QStringLiteral("Anno_rFont_Size")), QStringLiteral("14"));

    ViewSetMgr view(&config);
    view.SetBrightnessValue(QString());
    view.SetDefaultContrast(QStringLiteral("1"));
    EXPECT_FALSE(view.SaveXML());
    EXPECT_EQ(config.GetValue(QStringLiteral("BrightnessValue")), QStringLiteral("10"));
    EXPECT_EQ(config.GetValue(QStringLiteral("Default_Contrast")), QStringLiteral("1"));

    // OnDisk reads the file through another manager, so the document has to be saved before the
    // next two checks.
    ASSERT_TRUE(config.SaveConfigFile());
    EXPECT_EQ(OnDisk(s.base, QStringLiteral("ClinicAddress")), QStringLiteral("New street"));
    EXPECT_TRUE(OnDisk(s.base, QStringLiteral("ClinicName")).isEmpty());

    // An empty value nobody set is nothing to write, not a refusal.
    annotation.LoadXML();
    // The colour is not in this file and was never set, so it is empty without being an edit. The
    // reload has also dropped the empty font name that made the earlier save fail, which is why
    // the same call now succeeds.
    EXPECT_TRUE(annotation.GetColor().isEmpty());
    EXPECT_TRUE(annotation.SaveXML());
}

// Setters change only the group's own copy. LoadXML takes the values from the document again; had
// a setter written straight through, the reload would give "Ctrl+B" and "70" instead of the stored
// texts.
TEST(SettingsGroups, LoadAgainDropsUnsavedEdits)
{
    SettingsBase s(QStringLiteral("<ShortCut_Arrow>Ctrl+A</ShortCut_Arrow><HuValue>35</HuValue>"));
    MainXMLConfigManager config;
    ShortCutSetMgr shortcuts(&config);
    ViewSetMgr view(&config);

    shortcuts.SetShortCutArrow(QStringLiteral("Ctrl+B"));
    view.SetHuValue(QStringLiteral("70"));
    shortcuts.LoadXML();
    view.LoadXML();
    EXPECT_EQ(shortcuts.GetShortCutArrow(), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(view.GetHuValue(), QStringLiteral("35"));

    // A cleared shortcut cannot reach the document; the old one comes back.
    shortcuts.SetShortCutArrow(QString());
    EXPECT_FALSE(shortcuts.SaveXML());
    shortcuts.LoadXML();
    EXPECT_EQ(shortcuts.GetShortCutArrow(), QStringLiteral("Ctrl+A"));
}

// The group uses the key "SHortCut_AddFixture" with a capital H, and element names in XML are
// case-sensitive. The usual spelling in this file is therefore not found, and the getter does not
// turn to the _Default element either, so the result is empty although both are filled. Changing
// the spelling in the group would stop it from finding shortcuts stored under the present key.
TEST(SettingsGroups, AddFixtureShortcutKeepsItsOwnSpelling)
{
    SettingsBase s(QStringLiteral("<ShortCut_AddFixture>Ctrl+I</ShortCut_AddFixture>"
                                  "<ShortCut_AddFixture_Default>Ctrl+J</ShortCut_AddFixture_Default>"));
    MainXMLConfigManager config;
    ShortCutSetMgr shortcuts(&config);
    EXPECT_TRUE(shortcuts.GetShortCutAddFixture().isEmpty());

    shortcuts.SetShortCutAddFixture(QStringLiteral("Ctrl+K"));
    shortcuts.SaveXML();
    EXPECT_EQ(config.GetValue(QStringLiteral("SHortCut_AddFixture")), QStringLiteral("Ctrl+K"));
    // The element with the usual spelling is a separate one and must be left untouched by the
    // save.
    EXPECT_EQ(config.GetValue(QStringLiteral("ShortCut_AddFixture")), QStringLiteral("Ctrl+I"));
}

TEST(SettingsGroups, SharpeningModeAndStartFlags)
{
    SettingsBase s(QStringLiteral(
        "<EnableSharpenFilterValue></EnableSharpenFilterValue>"
        "<EnableSharpenFilterDefaultValue>1</EnableSharpenFilterDefaultValue>"
        "<Default_HU> 1</Default_HU>"));
    MainXMLConfigManager config;
    ViewSetMgr view(&config);

    // Two getters look at the same setting in different ways: this one falls back to the default
    // "1", while the mode stays empty until a value is really stored.
    EXPECT_EQ(view.GetEnableSharpenFilter(), QStringLiteral("1"));
    EXPECT_TRUE(view.GetSharpenFilterMode().isEmpty());
    // The stored text is " 1" with a leading blank, and it must not be trimmed into a set flag.
    EXPECT_NE(view.GetDefaultHU(), QStringLiteral("1"));

    // The mode has no key of its own: it is saved under EnableSharpenFilterValue, so after the
    // reload both getters return "2". The enable value is therefore not limited to "0" and "1".
    view.SetSharpenFilterMode(QStringLiteral("2"));
    view.SaveXML();
    EXPECT_EQ(config.GetValue(QStringLiteral("EnableSharpenFilterValue")), QStringLiteral("2"));
    view.LoadXML();
    EXPECT_EQ(view.GetEnableSharpenFilter(), QStringLiteral("2"));
    EXPECT_EQ(view.GetSharpenFilterMode(), QStringLiteral("2"));
}

TEST(SettingsGroups, ToolTipAndConsoleSwitchesAreNormalised)
{
    struct Case
    {
        const char* stored;
        const char* toolTip;
        const char* console;
    };
    // Tooltips are off only for the exact text "0", and the console is on only for the exact text
    // "1". So "yes" gives tooltips on and console off, and " 0" leaves tooltips on because the
    // blank makes it a different text.
    const Case cases[] = {{"1", "1", "1"}, {"0", "0", "0"}, {"yes", "1", "0"}, {" 0", "1", "0"}};
    for (const Case& c : cases) {
        // One arg call fills both elements, since it replaces every occurrence of the same place
        // marker.
        SettingsBase s(QStringLiteral("<EnableToolTip>%1</EnableToolTip><EnableConsoleWindow>%1</EnableConsoleWindow>")
                           .arg(QString::fromLatin1(c.stored)));
        MainXMLConfigManager config;
        GeneralSettingMgr general(&config);
        EXPECT_EQ(general.GetEnableToolTip(), QString::fromLatin1(c.toolTip)) << c.stored;
        EXPECT_EQ(general.GetEnableConsoleWindow(), QString::fromLatin1(c.console)) << c.stored;
        // The save writes the normalised texts back: a stored "yes" becomes "1" for the tooltips
        // and "0" for the console.
        general.SaveXML();
        EXPECT_EQ(config.GetValue(QStringLiteral("EnableToolTip")), QString::fromLatin1(c.toolTip));
        EXPECT_EQ(config.GetValue(QStringLiteral("EnableConsoleWindow")), QString::fromLatin1(c.console));
    }
}

// Covers the code, the name shown for it and the list offered to the user. The list depends on the
// translation files present, while code and name do not: Korean is the current language here
// before any file exists.
TEST(SettingsGroups, InterfaceLanguage)
{
    SettingsBase s(QStringLiteral("<LanguageValue></LanguageValue><LanguageDefault>ko</LanguageDefault>"));
    MainXMLConfigManager config;
    GeneralSettingMgr general(&config);

    EXPECT_EQ(general.GetLanguage(), QStringLiteral("ko"));
    EXPECT_EQ(general.GetLanguageName(), QStringLiteral("Korean"));
    EXPECT_TRUE(general.GetLanguageList().isEmpty());

    const QString language = s.base.filePath(QStringLiteral("Data/Language"));
    // The content is no real translation; the list goes by file names alone. It is also built anew
    // at each call, since the same group object sees the files as they are added.
    WriteFile(QDir(language).filePath(QStringLiteral("solvaneviewer_ko.qm")), QByteArray("x"));
    EXPECT_EQ(general.GetLanguageList(), QStringList{QStringLiteral("Korean")});
    WriteFile(QDir(language).filePath(QStringLiteral("solvaneviewer_en.qm")), QByteArray("x"));
    // English comes first although its file was written last, so the order does not follow
    // creation.
    EXPECT_EQ(general.GetLanguageList(), (QStringList{"English", "Korean"}));

    general.SetLanguageByName(QStringLiteral("English"));
    EXPECT_EQ(general.GetLanguage(), QStringLiteral("en"));
    // A name that is not known ends at the default language "ko"; it does not leave the previous
    // choice "en" standing.
    general.SetLanguageByName(QStringLiteral("Klingon"));
    EXPECT_EQ(general.GetLanguage(), QStringLiteral("ko"));

    // A missing or broken translation file keeps the code and shows source texts.
    general.SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(general.GetLanguage(), QStringLiteral("en"));
    EXPECT_EQ(QCoreApplication::translate("QObject", "solvaneViewer"), QStringLiteral("solvaneViewer"));
}

// The language changes at one moment, the next start: a saved choice leaves
// the running interface as it is (no Korean message boxes in an English
// window), and at the start both our texts and Qt's own (buttons, file
// dialogs) come in the chosen language.
TEST(SettingsGroups, LanguageTakesEffectAtTheNextStartOnly)
{
    // The built translations are taken from the build folder named by the environment, or else
    // from the Data folder beside the test program's own folder.
    const QByteArray build = qgetenv("SOLVANE_BINARY_DIR");
    const QString built = build.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Data/Language"))
        : QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("Data/Language"));
    SettingsBase s(QStringLiteral("<LanguageValue>en</LanguageValue><LanguageDefault>en</LanguageDefault>"));
    const QString language = s.base.filePath(QStringLiteral("Data/Language"));
    // QFile::copy does not create folders, so the target must exist first. Real files are copied
    // here because the test compares translated texts, for which a dummy file would not do.
    QDir().mkpath(language);
    for (const char* code : {"en", "ko"}) {
        const QString name = QStringLiteral("solvaneviewer_%1.qm").arg(QLatin1String(code));
        ASSERT_TRUE(QFile::copy(QDir(built).filePath(name), QDir(language).filePath(name))) << code;
    }
    // Both lookups are functions because translate() asks the translators installed at the moment
    // of the call. The first uses a context of this program, the second one of Qt's own, which
    // covers the standard buttons.
    auto ours = [] { return QCoreApplication::translate("MprAddControls", "Axial"); };
    auto qts = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    {
        // The inner scope is the first run: its manager and group are gone before the second pair
        // is built.
        MainXMLConfigManager config;
        GeneralSettingMgr running(&config);
        EXPECT_EQ(ours(), QStringLiteral("Axial"));
        running.SetLanguageByName(QStringLiteral("Korean"));
        ASSERT_TRUE(running.SaveXML());
        // Without this the choice would exist only in this manager's document, and the restart
        // below would read "en" from the file.
        ASSERT_TRUE(config.SaveConfigFile());
        // Saved, not yet in force: every text of this run stays English.
        EXPECT_EQ(ours(), QStringLiteral("Axial"));
        EXPECT_EQ(qts(), QStringLiteral("Cancel"));
    }
    // A new manager and a new group on the same base are the restart. From here the same two
    // lookups must give Korean, for the program's texts and for Qt's.
    MainXMLConfigManager config;
    GeneralSettingMgr restarted(&config);
    EXPECT_EQ(restarted.GetLanguage(), QStringLiteral("ko"));
    EXPECT_EQ(ours(), QString::fromUtf8("축상면"));
    EXPECT_EQ(qts(), QString::fromUtf8("취소"));
}

TEST(SettingsGroups, BuiltTranslationsLoad)
{
    const QByteArray build = qgetenv("SOLVANE_BINARY_DIR");
    const QString folder = build.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Data/Language"))
        : QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("Data/Language"));
    // load() fails for a missing or unreadable file, so this checks the build's result itself. The
    // translator is never installed, so the texts of other tests are not affected.
    for (const char* code : {"en", "ko"}) {
        QTranslator translator;
        EXPECT_TRUE(translator.load(QDir(folder).filePath(QStringLiteral("solvaneviewer_%1.qm").arg(QLatin1String(code)))))
            << code;
    }
}

// Tells apart a folder that exists, one that is configured but absent, keys with no entry, and two
// entries whose stored path is not used at all.
TEST(SettingsGroups, ApplicationPathsUseDefaultsForMissingFoldersThisRunOnly)
{
    TempBase base;
    const QString projects = base.filePath(QStringLiteral("MyProjects"));
    QDir().mkpath(projects);
    // This folder is deliberately not created until the end of the test.
    const QString missing = base.filePath(QStringLiteral("Unmounted/Reports"));
    const QString program = base.filePath(QStringLiteral("gallery.bin"));
    WriteFile(program, QByteArray("x"));
    // Passing the three paths to one arg call replaces the markers in a single pass, so a percent
    // sign inside a path is not taken for another marker.
    WriteFile(ConfigPath(base), SettingsXml(QStringLiteral(
        "<ProjectFilePath>%1</ProjectFilePath><ReportFilePath>%2</ReportFilePath>"
        "<GallaryApplicationPath>%3</GallaryApplicationPath><AbutmentFilePath>C:/x</AbutmentFilePath>")
                                                    .arg(projects, missing, program)));

    MainXMLConfigManager config;
    ApplicationPathSetMgr paths(&config);
    const QDir b(base.path());
    EXPECT_EQ(paths.GetProjectFilePath(), projects);
    // The absent report folder is replaced by the default below the base, but only in what the
    // getter returns. The three checks after it concern keys the file does not contain at all.
    EXPECT_EQ(paths.GetReportFilePath(), b.filePath(QStringLiteral("Report-Data")));
    EXPECT_EQ(paths.GetDBFilePath(), b.filePath(QStringLiteral("Data/Implant")));
    EXPECT_EQ(paths.GetCaptureImagePath(), b.filePath(QStringLiteral("Capture-Data")));
    EXPECT_EQ(paths.GetGalleryFilesPath(), b.filePath(QStringLiteral("Gallery-Data")));
    // The configured program file does exist, and still the path returned lies in the fixed folder
    // below the base. Only the start of the path is checked, which leaves the file name open.
    EXPECT_TRUE(paths.GetGallaryApplicationPath().startsWith(b.filePath(QStringLiteral("App/Gallery/bin/"))));
    // "NULL" is ordinary text here, not a null string, and it takes the place of the configured
    // "C:/x".
    EXPECT_EQ(paths.GetAbutmentFilePath(), QStringLiteral("NULL"));

    // Building the group saved the file: the missing folder stays configured,
    // empty keys got their defaults.
    EXPECT_EQ(OnDisk(base, QStringLiteral("ReportFilePath")), missing);
    EXPECT_EQ(OnDisk(base, QStringLiteral("ProjectFilePath")), projects);
    EXPECT_EQ(OnDisk(base, QStringLiteral("DBFilePath")), b.filePath(QStringLiteral("Data/Implant")));
    // Unlike the absent report folder, whose setting survives, this entry is overwritten in the
    // file as well.
    EXPECT_EQ(OnDisk(base, QStringLiteral("AbutmentFilePath")), QStringLiteral("NULL"));
    // The decompressor defaults to Debian's, looked up on the PATH.
    EXPECT_EQ(paths.GetDecompressorProgram(), QStringLiteral("dcmdjpeg"));
    EXPECT_EQ(OnDisk(base, QStringLiteral("DecompressorProgram")), QStringLiteral("dcmdjpeg"));

    // Once the folder is back, it is used again.
    QDir().mkpath(missing);
    // The same object gives the configured folder without a LoadXML, so the getter looks at the
    // disk when it is called and must not keep the earlier fallback.
    EXPECT_EQ(paths.GetReportFilePath(), missing);
}

TEST(SettingsGroups, TemplateShortcutsAreDistinctValidKeys)
{
    TempBase base;
    MainXMLConfigManager config;
    ShortCutSetMgr shortcuts(&config);
    // The list is kept by hand: a shortcut added to the group is checked for validity and clashes
    // only once its getter is named here.
    const QStringList values = {
        shortcuts.GetShortCutFileOpen(), shortcuts.GetShortCutFileSave(), shortcuts.GetShortCutArrow(),
        shortcuts.GetShortCutCircle(), shortcuts.GetShortCutText(), shortcuts.GetShortCutPolygon(),
        shortcuts.GetShortCutMeasur(), shortcuts.GetShortCutClip(), shortcuts.GetShortCutFlip(),
        shortcuts.GetShortCutDistance(), shortcuts.GetShortCutAngle(), shortcuts.GetShortCutHU(),
        shortcuts.GetShortCutLineProfile(), shortcuts.GetShortCutVolumeSculpture(),
        shortcuts.GetShortCutFullArea(), shortcuts.GetShortCutFreeArea(), shortcuts.GetShortCutFrameArea(),
        shortcuts.GetShortCutThumbNail(), shortcuts.GetShortCutSetting(), shortcuts.GetShortCutHelp(),
        shortcuts.GetShortCutAddFixture()};
    QSet<QString> seen;
    for (const QString& text : values) {
        const QKeySequence key(text, QKeySequence::PortableText);
        // The count is 0 for an empty text and 2 for a sequence such as "Ctrl+K, Ctrl+C"; only a
        // single combination passes.
        EXPECT_EQ(key.count(), 1) << text.toStdString();
        // The text must already be in Qt's own portable spelling: "ctrl+o" would parse but come
        // back as "Ctrl+O". This is also what makes the comparison by text below sufficient, since
        // one key cannot then appear under two spellings.
        EXPECT_EQ(key.toString(QKeySequence::PortableText), text);
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen.insert(text);
    }
    EXPECT_EQ(shortcuts.GetShortCutFileOpenDefault(), shortcuts.GetShortCutFileOpen());
    EXPECT_EQ(shortcuts.GetShortCutSettingDefault(), shortcuts.GetShortCutSetting());
}

// Runs the fallback rule over a table of getters from two groups, each with an empty value and a
// filled default. A new getter with a fallback needs a row here to be covered.
TEST(SettingsGroups, EveryFallbackGetterTakesAndKeepsItsDefault)
{
    struct Case
    {
        const char* valueKey;
        // Spelled out in each row because it cannot be derived from the value key: most end in
        // DefaultValue, but the slice layout uses SliceLayoutViewDefault.
        const char* defaultKey;
        // Takes both groups so that one table can serve both classes; each row uses the one it
        // needs and ignores the other.
        std::function<QString(ViewSetMgr&, CrossSliceSetMgr&)> get;
    };
    const Case cases[] = {
        {"MPR_LayoutValue", "MPR_LayoutDefaultValue", [](ViewSetMgr& v, CrossSliceSetMgr&) { return v.GetMPRLayout(); }},
        {"Color_PresetValue", "Color_PresetDefaultValue", [](ViewSetMgr& v, CrossSliceSetMgr&) { return v.GetColorPreset(); }},
        {"ViewSetting_Slice_ThicknessValue", "ViewSetting_Slice_ThicknessDefaultValue",
         [](ViewSetMgr& v, CrossSliceSetMgr&) { return v.GetSliceThickness(); }},
        {"MPR_ThicknessValue", "MPR_ThicknessDefaultValue", [](ViewSetMgr& v, CrossSliceSetMgr&) { return v.GetMPRThickness(); }},
        {"Image_FilterValue", "Image_FilterDefaultValue", [](ViewSetMgr& v, CrossSliceSetMgr&) { return v.GetImageFilter(); }},
        {"Nerve_DiameterValue", "Nerve_DiameterDefaultValue", [](ViewSetMgr& v, CrossSliceSetMgr&) { return v.GetNerveDiameter(); }},
        {"EnableLODValue", "EnableLODDefaultValue", [](ViewSetMgr& v, CrossSliceSetMgr&) { return v.GetEnableLOD(); }},
        {"ShowBorderLineValue", "ShowBorderLineDefaultValue", [](ViewSetMgr& v, CrossSliceSetMgr&) { return v.GetShowBorderLine(); }},
        {"SliceThicknessValue", "SliceThicknessDefaultValue", [](ViewSetMgr&, CrossSliceSetMgr& c) { return c.GetSliceThickness(); }},
        {"SliceIntervalValue", "SliceIntervalDefaultValue", [](ViewSetMgr&, CrossSliceSetMgr& c) { return c.GetSliceInterval(); }},
        {"SliceWidthValue", "SliceWidthDefaultValue", [](ViewSetMgr&, CrossSliceSetMgr& c) { return c.GetSliceWidth(); }},
        {"SliceLayoutViewValue", "SliceLayoutViewDefault", [](ViewSetMgr&, CrossSliceSetMgr& c) { return c.GetSliceLayoutView(); }},
    };
    for (const Case& c : cases) {
        const QString valueKey = QString::fromLatin1(c.valueKey);
        // A default every one of these keys can take, numeric or not.
        SettingsBase s(QStringLiteral("<%1></%1><%2>7.5</%2>").arg(valueKey, QString::fromLatin1(c.defaultKey)));
        MainXMLConfigManager config;
        ViewSetMgr view(&config);
        CrossSliceSetMgr cross(&config);
        // No setter is involved: the getter has to find the empty value and answer with the
        // default.
        EXPECT_EQ(c.get(view, cross), QStringLiteral("7.5")) << c.valueKey;
        view.SaveXML();
        cross.SaveXML();
        // After the saves the default also stands under the value key, so the next start finds a
        // value there and no longer depends on the default.
        EXPECT_EQ(config.GetValue(valueKey), QStringLiteral("7.5")) << c.valueKey;
    }
}
