// What a reader of the dialogs meets: every text whole, none over another, in
// English and in Korean, on a full-HD and on a small laptop screen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>

#include <functional>
#include <memory>

#include "Dialogs/AboutDialog.h"
#include "Dialogs/SettingDialogEnv.h"
#include "Dialogs/StlExport.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "fixtures/TextLayout.h"

using namespace dialogtest;

namespace {

// Dialogs are not resized to these; their own size is only compared with them.
const QSize kScreens[] = {QSize(1920, 1080), QSize(1280, 800)};

// Saves what the reader saw when a folder for pictures is given.
void Keep(QWidget* w, const QString& name)
{
    const QByteArray shots = qgetenv("SOLVANE_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        w->grab().save(QDir(QFile::decodeName(shots)).filePath(name + QStringLiteral(".png")));
}

void ExpectReadable(QWidget* w, const QString& name)
{
    for (const QSize& screen : kScreens) {
        SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(name).arg(screen.width()).arg(screen.height()).toStdString());
        // A fixed dialog must fit the smaller screen whole, title bar included.
        EXPECT_LE(w->width(), screen.width());
        // height() leaves out the window frame, so 40 pixels are kept for the title bar: on the
        // 800-pixel screen a dialog may be at most 760 high.
        EXPECT_LE(w->height() + 40, screen.height());
        const QStringList faults = texttest::TextFaults(w);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    }
}

// The parameter is true for Korean. The translation is set up in SetUp, before a test body builds
// its dialogs, and lives in the fixture, so it outlasts them. If it fails to load, the fatal
// assertion keeps the body from running.
class DialogText : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam()) {
            korean = std::make_unique<texttest::Korean>();
            ASSERT_TRUE(korean->Loaded());
        }
    }
    QString Lang() const { return GetParam() ? QStringLiteral("ko") : QStringLiteral("en"); }
    std::unique_ptr<texttest::Korean> korean;
};

TEST_P(DialogText, SettingsPagesAreReadable)
{
    SettingsEnv env;
    env.Set(QStringLiteral("ClinicAddress"), QStringLiteral("12 Harbour Road"));
    SettingDialog& d = env.Open();
    d.show();
    // Listed in the order of the rows in the settings list, since the index selects the page and
    // the name labels the trace and the picture.
    const char* pages[] = {"view", "general", "clinic", "shortcuts"};
    for (int page = 0; page < 4; ++page) {
        d.ui.SettingListWidget->setCurrentRow(page);
        // Lets pending layout and paint events run, so that the new page is measured in its final
        // geometry.
        QCoreApplication::processEvents();
        ExpectReadable(&d, QStringLiteral("settings %1").arg(QLatin1String(pages[page])));
        Keep(&d, QStringLiteral("settings-%1-%2").arg(Lang(), QLatin1String(pages[page])));
    }
}

TEST_P(DialogText, SmallDialogsAreReadable)
{
    // Factories rather than finished dialogs, so that each one is built in its turn and destroyed
    // before the next.
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"stl-export", [] { return new StlExport; }},
        {"about", [] { return new AboutDialog; }},
        {"transfer-function", [] { return new TransferFunctionsDialog; }},
    };
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QDialog> d(make());
        d->show();
        QCoreApplication::processEvents();
        ExpectReadable(d.get(), QLatin1String(name));
        Keep(d.get(), QStringLiteral("%1-%2").arg(QLatin1String(name), Lang()));
    }
}

// The preset list shows each preset's whole name.
TEST_P(DialogText, PresetNamesAreWhole)
{
    TransferFunctionsDialog d;
    d.FillPresetList();
    d.show();
    QCoreApplication::processEvents();
    auto* list = d.findChild<QTableWidget*>(QStringLiteral("PresetList"));
    ASSERT_TRUE(list);
    // With no rows the loop below would check nothing and the test would pass.
    ASSERT_GT(list->rowCount(), 0);
    // Measured in the list's own font: a name 92 pixels wide needs a column of at least 100. The
    // column's right edge must also lie inside the viewport, or a wide enough column could still
    // be cut off.
    const QFontMetrics fm(list->font());
    for (int r = 0; r < list->rowCount(); ++r) {
        const QString name = list->item(r, 0)->text();
        // The cell's text area: the column less the item's side margins.
        EXPECT_LE(fm.horizontalAdvance(name) + 8, list->columnWidth(0)) << name.toStdString();
        EXPECT_LE(list->columnViewportPosition(0) + list->columnWidth(0), list->viewport()->width())
            << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogText, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Korean" : "English"; });

// Cancel asks only when it would throw edits away.
TEST(SettingDialogCancel, AsksOnlyWhenSomethingChanged)
{
    struct Case {
        const char* name;
        std::function<void(SettingDialog&)> edit;
        bool asks;
    };
    // The tooth numbering, tool tip and layout cases flip whatever value was loaded, so they are
    // real changes from either state; 1 - index turns 0 into 1 and 1 into 0. The fixed texts have
    // to differ from the loaded ones, as "Other" does from "Harbour Dental".
    const Case cases[] = {
        {"nothing", [](SettingDialog&) {}, false},
        {"a page looked at", [](SettingDialog& d) { d.ui.SettingListWidget->setCurrentRow(3); }, false},
        {"clinic name", [](SettingDialog& d) { d.ui.m_lEditName->setText(QStringLiteral("Other")); }, true},
        {"address", [](SettingDialog& d) { d.ui.m_tEditAddress->setPlainText(QStringLiteral("Elsewhere")); }, true},
        {"tooth numbering",
         [](SettingDialog& d) { d.ui.m_cboToothNum->setCurrentIndex(1 - d.ui.m_cboToothNum->currentIndex()); }, true},
        {"tool tips", [](SettingDialog& d) { d.ui.m_checkShowToolTip->toggle(); }, true},
        {"layout", [](SettingDialog& d) { d.ui.checkBox_Cross->setChecked(!d.ui.checkBox_Cross->isChecked()); }, true},
        {"shortcut key", [](SettingDialog& d) { d.ui.m_btnArrow->setText(QStringLiteral("Alt+Q")); }, true},
        {"edited and put back",
         [](SettingDialog& d) {
             // The text really changes twice, so a dialog that merely noted that an edit had
             // happened would ask here. Only a comparison with the starting values passes.
             const QString was = d.ui.m_lEditName->text();
             d.ui.m_lEditName->setText(QStringLiteral("Other"));
             d.ui.m_lEditName->setText(was);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case keeps one case's edits and messages out of the next.
        SettingsEnv env;
        env.Set(QStringLiteral("ClinicName"), QStringLiteral("Harbour Dental"));
        SettingDialog& d = env.Open();
        d.show();
        c.edit(d);
        // Has to be set before the cancel, which asks its question within the call.
        env.answer = QMessageBox::No;
        d.on_clicked_cancel();
        // Other kinds of message may be in the list too; only a question counts as asking.
        bool asked = false;
        for (const Message& m : env.messages)
            asked = asked || m.kind == solvane::MessageKind::Question;
        EXPECT_EQ(asked, c.asks);
        // Unasked it closes; asked and answered No it stays with the edits.
        EXPECT_EQ(d.isVisible(), c.asks);
    }
}

} // namespace
