// Words the Korean interface showed in English, read where a clinician
// meets them on the sample study: the language and colour-preset lists of
// Settings (which still store their English keys) and the report page's
// patient fields.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <memory>

#include "Dialogs/SettingDialog.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "KoreanSampleWindow.h"
#include "Settings/GeneralSettingMgr.h"
#include "Settings/ViewSetMgr.h"
#include "fixtures/TextLayout.h"

namespace {

using namespace sessiontest;

class KoreanWords : public KoreanSampleWindow
{
protected:
    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

TEST_F(KoreanWords, SettingsListsShowKoreanAndStoreTheirKeys)
{
    const QString languageBefore = GeneralSettingMgr::GetInstance()->GetLanguage();
    QStringList languages, presets;
    QString shownPreset;
    QString storedLanguage, storedPreset;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<SettingDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        languages = Items(dialog->ui.m_cboLanguage);
        presets = Items(dialog->ui.m_cboColorPreset);
        shownPreset = dialog->ui.m_cboColorPreset->currentText();
        // Korean chosen by its shown name, saved: the settings keep the key.
        dialog->ui.m_cboLanguage->setCurrentText(QString::fromUtf8("한국어"));
        dialog->ui.m_pBtnSave->click();
        Settle(60);
        storedLanguage = GeneralSettingMgr::GetInstance()->GetLanguage();
        storedPreset = ViewSetMgr::GetInstance()->GetColorPreset();
        if (dialog->isVisible())
            dialog->close();
    });
    window->GetUi().m_btnMainSetting->click();
    Settle(100);
    GeneralSettingMgr::GetInstance()->SetLanguage(languageBefore); // the next tests' language
    EXPECT_EQ(languages.join(QLatin1Char('|')), QString::fromUtf8("영어|한국어"));
    EXPECT_EQ(shownPreset, QString::fromUtf8("기본"));
    EXPECT_TRUE(presets.contains(QString::fromUtf8("기본"))) << presets.join('|').toStdString();
    EXPECT_FALSE(presets.contains(QStringLiteral("Default"))) << presets.join('|').toStdString();
    EXPECT_EQ(storedLanguage, QStringLiteral("ko"));
    EXPECT_EQ(storedPreset, QStringLiteral("Default"));
}

TEST_F(KoreanWords, ReportPageNamesItsPatientFieldsInKorean)
{
    window->GetUi().MainTabWidgetContainer->setCurrentIndex(3); // the Report tab
    Settle(300);
    ReportWidget* page = window->GetReportManager()->GetReportWidget();
    ASSERT_TRUE(page && page->isVisible());
    QStringList titles;
    for (const texttest::ShownText& t : texttest::ShownTexts(page))
        titles << t.text;
    for (const char* word : {"환자번호", "관전압", "관전류"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(word))) << word << " in " << titles.join('|').toStdString();
    for (const char* english : {"ID", "KvP", "mA"})
        EXPECT_FALSE(titles.contains(QString::fromLatin1(english))) << english;
    // None runs into another (the page's scroll area cuts every label alike).
    for (const QString& fault : texttest::TextFaults(page))
        EXPECT_FALSE(fault.startsWith(QLatin1String("over:"))) << fault.toStdString();
}

} // namespace
