// Numeric settings read from the file are checked against what the views
// can use: a hostile or mistyped value falls back to the shipped default and
// the user is told once which key it was.
#include <QDomDocument>
#include <gtest/gtest.h>

#include "fixtures/CommaLocale.h"
#include "AppMessages.h"
#include "Settings/SettingsTestUtil.h"
#include "Settings/ViewSetMgr.h"
#include "Utils/MainXMLConfigManager.h"

using namespace solvane::test;

// The unusable text has to get through SetValue and SaveConfigFile first, since both are asserted
// to succeed with it. The fallback is then looked for in a second manager that reads the same
// file, as a fresh start would.
TEST(SettingValues, UnusableNumbersFallBackToTheShippedDefaultAndAreNamed)
{
    for (const char* locale : kNumberLocales) {
        // The whole table is repeated under each locale: a parser that followed the locale would
        // stop at the point of "62.9" where the decimal sign is a comma.
        SET_NUMBER_LOCALE(locale);
        struct Case
        {
            const char* key;
            const char* value;
            const char* expected; // the value the program then reads
        };
        // Expected values are compared as text, so "0.0" and "0" would differ. Being finite is not
        // enough to pass: 1e308 fits a double and 1e39 is only too large for a float, yet both are
        // replaced. A zero interval, a fractional font size and a port of 70000 are replaced too.
        const Case cases[] = {
            {"BrightnessValue", "nan", "50"},
            {"BrightnessValue", "99999999999", "50"},
            {"ContrastValue", "-inf", "50"},
            {"ContrastValue", "62.9", "62.9"}, // a sound value stays as it is
            {"OpacityValue", "1e308", "50"},
            {"HuValue", "abc", "35"},
            {"Windowing", "-5", "50"},
            {"MPR_ThicknessValue", "inf", "0.0"},
            {"ViewSetting_Slice_ThicknessValue", "1e39", "0.0"},
            {"SliceIntervalValue", "0", "1.0"},
            {"SliceWidthValue", "NaN", "20"},
            {"SliceThicknessDefaultValue", "-1", "0.0"},
            {"Nerve_DiameterValue", "0x10", "1.0"},
            {"Anno_rFont_Size", "12.5", "12"},
            {"FTPPort", "70000", "21"},
            {"FTPPort", "2121", "2121"},
        };
        for (const Case& c : cases) {
            // The manager is given no path, so the base folder and its file must be in place
            // before one is constructed. A new base for each case keeps one bad value out of the
            // next case's notice.
            TempBase base;
            const QString key = QString::fromLatin1(c.key);
            ASSERT_TRUE(WriteFile(ConfigPath(base), ReadFile(MainXMLConfigManager::TemplatePath())));
            {
                MainXMLConfigManager config;
                ASSERT_TRUE(config.SetValue(key, QString::fromLatin1(c.value), QString()));
                ASSERT_TRUE(config.SaveConfigFile());
            }
            MainXMLConfigManager config;
            EXPECT_EQ(config.GetValue(key), QString::fromLatin1(c.expected)) << c.key << "=" << c.value;
            // True for "12.5" read as "12"; false for "62.9" and "2121", where the notice has to
            // stay empty.
            const bool replaced = QByteArray(c.value) != QByteArray(c.expected);
            const QString notice = config.ValuesNotice();
            EXPECT_EQ(notice.contains(key + QStringLiteral(": \"") + c.value + QStringLiteral("\"")), replaced)
                << c.key << "=" << c.value << ": " << notice.toStdString();
            if (replaced) {
                EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(ConfigPath(base)))) << notice.toStdString();
                QStringList shown;
                solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
                    shown << text;
                    return QMessageBox::Ok;
                });
                EXPECT_TRUE(config.ShowRecoveryNotice(nullptr));
                EXPECT_FALSE(config.ShowRecoveryNotice(nullptr)); // once
                // The handler holds a reference to shown, so it is removed before that list goes
                // out of scope. The checks before this line are EXPECT, not ASSERT, so a failure
                // cannot return early and leave it set.
                solvane::SetMessageHandler(nullptr);
                ASSERT_EQ(shown.size(), 1);
                EXPECT_TRUE(shown.first().contains(key));
            } else {
                EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
            }
        }
    }
}

// A bad entry of a choice list is left out rather than offered.
TEST(SettingValues, UnusableListEntriesAreLeftOut)
{
    TempBase base;
    QByteArray xml = ReadFile(MainXMLConfigManager::TemplatePath());
    // If the template no longer held this exact text, the replacement would do nothing and "2.0"
    // would still be in the list checked below.
    xml.replace("<Slice_Interval>2.0</Slice_Interval>", "<Slice_Interval>nan</Slice_Interval>");
    xml.replace("<MPR_Thickness>3.0</MPR_Thickness>", "<MPR_Thickness>1e400</MPR_Thickness>");
    ASSERT_TRUE(WriteFile(ConfigPath(base), xml));
    MainXMLConfigManager config;
    // The remaining entries keep their order: 0.5, 1.0, 2.0, 5.0 becomes 0.5, 1.0, 5.0.
    EXPECT_EQ(config.GetValueList(QStringLiteral("Slice_Interval")), (QStringList{"0.5", "1.0", "5.0"}));
    EXPECT_EQ(config.GetValueList(QStringLiteral("MPR_Thickness")), (QStringList{"0.0", "1.0", "2.0"}));
    EXPECT_TRUE(config.ValuesNotice().contains(QStringLiteral("Slice_Interval")));
    EXPECT_TRUE(config.ValuesNotice().contains(QStringLiteral("MPR_Thickness")));
}
