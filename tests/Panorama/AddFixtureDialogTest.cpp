/*
 * Tests the tooth chart, the catalogue cascade and the dialog that puts an implant on a tooth. The
 * first two groups call ToothChart and FixtureCascade on small hand-made lists. The AddFixture
 * tests run the real dialog on a temporary copy of the installed Data folder: Open builds a
 * dialog, Press chooses a tooth, SlotOK places, and the results are read from app's three lists
 * and from manager. Chart ids 0 to 27 stand for teeth 2 to 15 and 18 to 31; occupied flags and the
 * button group go by id, picture names by tooth number.
 */
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "AppMessages.h"
#include "DB/Framework/AddFixtureDialog.h"
#include "DB/Framework/FixtureCascade.h"
#include "DB/Framework/ImplantObject.h"
#include "DB/Framework/ToothChart.h"
#include "DB/Framework/ToothPlacement.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/GeneralSettingMgr.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Panorama/PanoramaManager.h"
#include "fixtures/TempBase.h"
#include "fixtures/TextLayout.h"
#include "solvaneApp.h"

namespace {

// ---- the chart ----

TEST(ToothChart, NumberingOfTheRows)
{
    QStringList upperUns, upperFdi, lowerUns, lowerFdi;
    // Indexed by column to read the lower row from left to right, since its ids run the other way:
    // id 27, tooth 31, stands in column 0. If two ids took the same column, another would keep its
    // -1 and the joined texts below would differ.
    std::vector<int> lowerIdByColumn(14, -1);
    for (int id = 0; id < ToothChart::kTeeth; ++id) {
        const int tooth = ToothChart::ToothOfId(id);
        EXPECT_EQ(ToothChart::IdOfTooth(tooth), id);
        EXPECT_EQ(ToothChart::IsUpper(id), tooth <= 15);
        if (ToothChart::IsUpper(id)) {
            EXPECT_EQ(ToothChart::GridColumn(id), id);
            upperUns << ToothChart::LabelText(id, "UNS");
            upperFdi << ToothChart::LabelText(id, "FDI");
        } else {
            lowerIdByColumn[size_t(ToothChart::GridColumn(id))] = id;
        }
    }
    for (int id : lowerIdByColumn) {
        lowerUns << ToothChart::LabelText(id, "UNS");
        lowerFdi << ToothChart::LabelText(id, "FDI");
    }
    EXPECT_EQ(upperUns.join(' '), "2 3 4 5 6 7 8 9 10 11 12 13 14 15");
    EXPECT_EQ(upperFdi.join(' '), "17 16 15 14 13 12 11 21 22 23 24 25 26 27");
    EXPECT_EQ(lowerUns.join(' '), "31 30 29 28 27 26 25 24 23 22 21 20 19 18");
    EXPECT_EQ(lowerFdi.join(' '), "47 46 45 44 43 42 41 31 32 33 34 35 36 37");
    // Only the exact setting switches; the third molars are not on the chart.
    EXPECT_EQ(ToothChart::LabelText(27, "fdi"), "31");
    EXPECT_EQ(ToothChart::LabelText(27, ""), "31");
    for (int tooth : {1, 16, 17, 32})
        EXPECT_EQ(ToothChart::IdOfTooth(tooth), -1);
    EXPECT_EQ(ToothChart::ToothOfId(28), -1);
}

TEST(ToothChart, EachButtonWearsItsOwnToothsPictures)
{
    // The leftmost lower button is tooth 31, not tooth 18.
    const QString sheet = ToothChart::ButtonStyleSheet(31, false);
    EXPECT_TRUE(sheet.contains("TeethIcon_Basic_Lower31_Nomal.png"));
    EXPECT_FALSE(sheet.contains("Lower18"));
    EXPECT_TRUE(ToothChart::ButtonStyleSheet(5, true).contains("Abutment/TeethIcon_Abutment_Upper5_Disable.png"));
    // Rules in order: plain, hover, pressed, disabled, checked.
    const QString s = ToothChart::ButtonStyleSheet(5, false);
    // In a Qt style sheet the later of two equally specific rules wins. With the checked rule
    // last, a chosen tooth keeps its checked look while the mouse is over it or presses it.
    const int plain = s.indexOf("QPushButton {"), hover = s.indexOf(":hover"), pressed = s.indexOf(":pressed"),
              disabled = s.indexOf(":disabled"), checked = s.indexOf(":checked");
    EXPECT_TRUE(plain < hover && hover < pressed && pressed < disabled && disabled < checked);
    // Every picture the looks name is compiled in.
    for (int id = 0; id < ToothChart::kTeeth; ++id)
        for (auto p : {ToothChart::Picture::BasicNormal, ToothChart::Picture::BasicOver,
                       ToothChart::Picture::FixturePressed, ToothChart::Picture::FixtureDisable,
                       ToothChart::Picture::AbutmentPressed, ToothChart::Picture::AbutmentDisable})
            EXPECT_TRUE(QFile::exists(ToothChart::PicturePath(ToothChart::ToothOfId(id), p)))
                << ToothChart::PicturePath(ToothChart::ToothOfId(id), p).toStdString();
}

FixtureObject Placed(const QString& tooth, int abutment)
{
    // m_strID holds the chart id as text, not the tooth number; the abutment flag decides which
    // look the tooth gets.
    FixtureObject f;
    f.m_info.m_strID = tooth;
    f.m_info.m_bDisplayAbutment = abutment;
    return f;
}

TEST(ToothChart, StatePassFollowsOccupancyAndTheLastFixture)
{
    std::vector<bool> occupied(38, false);
    occupied[12] = occupied[3] = occupied[0] = occupied[7] = true;
    occupied[30] = true; // beyond the chart
    std::vector<FixtureObject> fixtures;
    fixtures.push_back(Placed("12", 1));
    fixtures.push_back(Placed("3", 1));
    fixtures.push_back(Placed("3", 0)); // later on the same tooth: its look stays
    fixtures.push_back(Placed("x", 1)); // not a number: tooth id 0
    fixtures.push_back(Placed("20", 1)); // its tooth is not flagged
    const auto states = ToothChart::StatePass(occupied, fixtures);
    ASSERT_EQ(states.size(), 28u);
    // Look 1 is the abutment, 0 the fixture alone, -1 no look from a fixture. Id 3 ends at 0
    // because its second fixture overrides the first; id 0 gets its look from the id x; id 7 is
    // occupied but has no fixture, so it is only disabled; id 20 has a fixture but no flag, so it
    // stays enabled and plain.
    struct Case
    {
        int id;
        bool enabled;
        int look;
    } cases[] = {{12, false, 1}, {3, false, 0}, {0, false, 1}, {7, false, -1}, {20, true, -1}, {27, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(states[size_t(c.id)].enabled, c.enabled);
        EXPECT_EQ(states[size_t(c.id)].look, c.look);
    }
}

// ---- the cascade ----

FixtureInfo Record(const char* product, const char* platform, const char* body, const char* length,
                   const char* usable = "")
{
    FixtureInfo f;
    f.m_strProduct = product;
    f.m_strPlatform = platform;
    f.m_strBody = body;
    f.m_strLength = length;
    f.m_strUseAbutment = usable;
    return f;
}

TEST(FixtureCascade, FillsKeepCatalogueOrder)
{
    const std::vector<FixtureInfo> catalog = {
        Record("A", "4.0", "3.5", "10.0", "1"), Record("A", "4.0", "4.0", "8.5", "1"),
        Record("B", "3.5", "3.0", "7.0"),       Record("A", "4.5", "4.5", "10.0", "2,3"),
        Record("A", "4.0", "3.5", "11.5", "1"),
    };
    // Products drops a repeat only when it follows directly: A, A, B, A, A gives A, B, A.
    // Platforms and Bodies drop repeats at a distance too: platform 4.0 comes back after 4.5 and
    // is still listed once.
    EXPECT_EQ(FixtureCascade::Products(catalog), QStringList({"A", "B", "A"}));
    EXPECT_EQ(FixtureCascade::Platforms(catalog, "A"), QStringList({"4.0", "4.5"}));
    EXPECT_EQ(FixtureCascade::Bodies(catalog, "A", "4.0"), QStringList({"3.5", "4.0"}));
    EXPECT_EQ(FixtureCascade::Lengths(catalog, "A", "4.0"), QStringList({"10.0", "8.5", "11.5"}));
    EXPECT_EQ(FixtureCascade::Lengths(catalog, "A", "4.0", "3.5"), QStringList({"10.0", "11.5"}));
    EXPECT_EQ(FixtureCascade::UsableAbutments(catalog, "A"), "2,3");
    EXPECT_EQ(FixtureCascade::FindFixture(catalog, Record("A", "4.0", "3.5", "11.5")), 4);
    // The length list ignores the body: this pair is listed but not in the catalogue.
    EXPECT_EQ(FixtureCascade::FindFixture(catalog, Record("A", "4.0", "4.0", "10.0")), -1);
}

TEST(FixtureCascade, AbutmentsOfTheUsableProductLines)
{
    auto abutment = [](const char* product, const char* line) {
        AbutmentInfo a;
        a.m_strProduct = product;
        a.m_strProductLineID = line;
        return a;
    };
    const std::vector<AbutmentInfo> catalog = {abutment("P1", "1"), abutment("P2", "2"), abutment("P0", "x"),
                                               abutment("P3", "3"), abutment("P1", "1")};
    EXPECT_EQ(FixtureCascade::AbutmentProducts(catalog, "3,1"), QStringList({"P1", "P3", "P1"}));
    // An empty list reads as product line 0.
    EXPECT_EQ(FixtureCascade::AbutmentProducts(catalog, ""), QStringList({"P0"}));
}

// ---- the dialog on the sample catalogue ----

QString installedData()
{
    // SOLVANE_BINARY_DIR wins when it is set and not empty; otherwise Data is looked for one level
    // above the test program.
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir base(binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : binary);
    return base.filePath(QStringLiteral("Data"));
}

bool copyTree(const QString& from, const QString& to)
{
    // Only files are walked, and mkpath makes the folder of each one as needed. A source that does
    // not exist gives no files and so true; SetUp notices that case when the fixture catalogue
    // comes up empty.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

class AddFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy has to be in place before InitBasePath and the catalogue loads, which work on
        // the temporary base.
        ASSERT_TRUE(copyTree(installedData(), base->filePath(QStringLiteral("Data"))));
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        SetApp(&app);
        // Messages are collected and answered with Ok, so that a test can compare them and does
        // not stop at a message box. The handler captures this, so TearDown has to remove it.
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString& title, const QString& text) {
            messages << (title.isEmpty() ? text : title + ": " + text);
            return QMessageBox::Ok;
        });
        app.LoadFixtureCatalog();
        app.LoadAbutmentCatalog();
        app.LoadCrownCatalog();
        ASSERT_FALSE(app.m_vecFixtureCatalog.empty());
        app.m_bStudyLoaded = 1;
        // The numbering is kept in a singleton that outlives the test, so its value is saved here
        // and put back in TearDown.
        numbering = GeneralSettingMgr::GetInstance()->GetToothNumber();
        manager = std::make_unique<PanoramaManager>();
        mpr = std::make_unique<MPRManager>();
    }
    void TearDown() override
    {
        GeneralSettingMgr::GetInstance()->SetToothNumber(numbering);
        // The managers go while app is still set. base is released before InitBasePath runs again,
        // so that the paths no longer lead into the temporary folder.
        mpr.reset();
        manager.reset();
        solvane::SetMessageHandler(nullptr);
        base.reset();
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        SetApp(nullptr);
    }
    std::unique_ptr<AddFixtureDialog> Open()
    {
        // Cleared before the dialog is built, so messages from its constructor count for the test
        // too.
        messages.clear();
        return std::make_unique<AddFixtureDialog>(nullptr, manager.get(), mpr.get());
    }
    // Files below the catalogue that look like decrypted models.
    QStringList PlainModels() const
    {
        QStringList found;
        QDirIterator it(base->filePath("Data"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(".stl", Qt::CaseInsensitive) && f.contains("Temp"))
                found << f;
        }
        return found;
    }
    void Press(AddFixtureDialog& d, int id)
    {
        QAbstractButton* b = d.m_pToothButtonGroup->button(id);
        // pressed() sends the signal whatever the button's state, but click() does nothing on a
        // disabled one; a test that wants an occupied tooth has to enable its button first.
        b->pressed();
        b->click();
    }

    std::unique_ptr<solvane::test::TempBase> base = std::make_unique<solvane::test::TempBase>();
    solvaneApp app;
    QStringList messages;
    QString numbering;
    std::unique_ptr<PanoramaManager> manager;
    std::unique_ptr<MPRManager> mpr;
};

TEST_F(AddFixture, OpensFreeWithTheFirstCatalogueEntries)
{
    auto d = Open();
    EXPECT_EQ(d->m_pToothButtonGroup->buttons().size(), 28);
    EXPECT_EQ(d->m_pToothButtonGroup->checkedId(), -1);
    for (int id = 0; id < 28; ++id) {
        QAbstractButton* b = d->m_pToothButtonGroup->button(id);
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(b->size(), QSize(40, 73));
        // The sheet of a free button names the picture for the disabled state as well, because one
        // sheet holds the rules of all states; this is no sign that the tooth is occupied.
        EXPECT_TRUE(b->styleSheet().contains(
            ToothChart::PicturePath(ToothChart::ToothOfId(id), ToothChart::Picture::FixtureDisable)));
    }
    EXPECT_FALSE(d->ui.radioButton->isChecked());
    EXPECT_TRUE(d->ui.radioButton->isHidden());
    EXPECT_TRUE(d->ui.cboProduct_a->isHidden());
    EXPECT_EQ(d->ui.cboCompany_f->count(), 1);
    const FixtureInfo& first = app.m_vecFixtureCatalog.front();
    EXPECT_EQ(d->m_fixtureInfo.m_strProduct, first.m_strProduct);
    EXPECT_EQ(d->m_fixtureInfo.m_strPlatform, first.m_strPlatform);
    EXPECT_EQ(d->size(), QSize(1000, 380));
    EXPECT_TRUE(d->findChild<QPushButton*>("ImplantEditMandibular31PushButton"));
    // The lower labels are named in the opposite direction to the buttons: the one called 18
    // belongs to the leftmost lower tooth and so reads 31.
    EXPECT_EQ(d->findChild<QLabel*>("ImplantEditMandibular18Label")->text(), "31");
}

// The form as laid out: the panel of its picture's size, the ten lists in
// their rows, the switch, both chart pages on grids of spacing 6, and the
// abutment page's lower row running 18 to 31 from the left.
TEST_F(AddFixture, FormPlacesListsChartsAndPictures)
{
    auto d = Open();
    const Ui_AddFixtureDialog& ui = d->ui;
    EXPECT_EQ(d->minimumSize(), QSize(1000, 380));
    EXPECT_EQ(d->maximumSize(), QSize(1000, 380));
    // The panel has its picture's height of 389, 9 more than the fixed dialog height, so its last
    // rows are cut off at the bottom.
    EXPECT_EQ(ui.AddFixtureWidget->geometry(), QRect(0, 0, 1000, 389));
    EXPECT_EQ(ui.AddFixtureWidget->maximumSize(), QSize(1000, 389));
    const QString res = QStringLiteral(":/solvaneViewer/Resources/ImplantDialog/");
    EXPECT_EQ(QPixmap(res + "implantPannel.png").size(), QSize(1000, 389));
    EXPECT_EQ(QPixmap(res + "ArrowDownIcon.png").size(), QSize(16, 16));
    for (const char* name : {"checkbox_Activation.png", "checkbox_Disabled.png"}) {
        EXPECT_EQ(QPixmap(res + name).size(), QSize(13, 13)) << name;
        EXPECT_TRUE(ui.radioButton->styleSheet().contains(QLatin1String(name))) << name;
    }
    EXPECT_EQ(ui.radioButton->geometry(), QRect(150, 180, 31, 20));

    QComboBox* fixture[] = {ui.cboCompany_f, ui.cboProduct_f, ui.cboPlatform_f, ui.cboBody_f, ui.cboLength_f};
    QComboBox* abutment[] = {ui.cboCompany_a, ui.cboProduct_a, ui.cboPlatform_a, ui.cboAngle_a, ui.cboLength_a};
    // The rows are 22 apart: the fixture lists stand at y 56, 78, 100, 122 and 144, the abutment
    // lists at 205 to 293.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fixture[i]->geometry(), QRect(81, 56 + 22 * i, 96, 16)) << i;
        EXPECT_EQ(abutment[i]->geometry(), QRect(81, 205 + 22 * i, 96, 16)) << i;
        EXPECT_TRUE(fixture[i]->styleSheet().contains(QStringLiteral("ImplantDialog/ArrowDownIcon.png")));
    }

    struct Grid
    {
        QGridLayout* grid;
        QWidget* host;
        int y, bottom;
    } grids[] = {{ui.gridLayout, ui.layoutWidget1, 20, 5},
                 {ui.gridLayout_2, ui.layoutWidget, 130, 0},
                 {ui.gridLayout_3, ui.layoutWidget_2, 130, 0},
                 {ui.gridLayout_4, ui.layoutWidget_3, 20, 5}};
    for (const Grid& g : grids) {
        EXPECT_EQ(g.grid->spacing(), 6) << g.grid->objectName().toStdString();
        EXPECT_EQ(g.grid->contentsMargins(), QMargins(0, 0, 0, g.bottom)) << g.grid->objectName().toStdString();
        EXPECT_EQ(g.host->geometry(), QRect(20, g.y, 641, 101)) << g.grid->objectName().toStdString();
    }
    // An empty cell gives an empty name, so a wrong layout shows up as a failed comparison and not
    // as a crash.
    const auto name = [](QGridLayout* grid, int row, int column) {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        return item && item->widget() ? item->widget()->objectName() : QString();
    };
    const auto text = [](QGridLayout* grid, int column) {
        QLayoutItem* item = grid->itemAtPosition(1, column);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(name(ui.gridLayout_2, 0, 0), QStringLiteral("ImplantEditMandibular31PushButton"));
    EXPECT_EQ(name(ui.gridLayout_3, 0, 0), QStringLiteral("AbutementEditMaxillary18PushButton"));
    EXPECT_EQ(name(ui.gridLayout_3, 1, 0), QStringLiteral("AbutmentEditMandibular18Label"));
    EXPECT_EQ(text(ui.gridLayout_3, 0), QStringLiteral("18"));
    EXPECT_EQ(name(ui.gridLayout_3, 0, 13), QStringLiteral("AbutementEditMaxillary31PushButton"));
    EXPECT_EQ(text(ui.gridLayout_3, 13), QStringLiteral("31"));
    EXPECT_EQ(name(ui.gridLayout_4, 0, 0), QStringLiteral("AbutementEditMaxillary02PushButton"));
    EXPECT_EQ(name(ui.gridLayout_4, 1, 0), QStringLiteral("AbutmentEditMandibular02Label"));
    auto* abutmentButton = d->findChild<QPushButton*>(QStringLiteral("AbutementEditMaxillary18PushButton"));
    ASSERT_TRUE(abutmentButton);
    EXPECT_TRUE(abutmentButton->styleSheet().contains(ToothChart::PicturePath(18, ToothChart::Picture::AbutmentPressed)));
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 0);
}

TEST_F(AddFixture, LabelsFollowTheNumberingSetting)
{
    // The dialog is opened after the change, so its labels are made with it. The leftmost lower
    // tooth, 31, is 47 in FDI, and tooth 18 at the right end is 37.
    GeneralSettingMgr::GetInstance()->SetToothNumber("FDI");
    auto d = Open();
    EXPECT_EQ(d->findChild<QLabel*>("ImplantEditMandibular18Label")->text(), "47");
    EXPECT_EQ(d->findChild<QLabel*>("ImplantEditMandibular31Label")->text(), "37");
    EXPECT_EQ(d->findChild<QLabel*>("ImplantEditMaxillary02Label")->text(), "17");
    // The ids do not move with the numbering.
    EXPECT_EQ(d->m_pToothButtonGroup->id(d->findChild<QPushButton*>("ImplantEditMandibular31PushButton")), 27);
}

TEST_F(AddFixture, APressSetsTheJawFlagAndTheCheckedTooth)
{
    auto d = Open();
    Press(*d, ToothChart::IdOfTooth(5));
    Press(*d, ToothChart::IdOfTooth(20));
    EXPECT_EQ(d->m_pToothButtonGroup->checkedId(), ToothChart::IdOfTooth(20));
    // m_bFixtureJustAdded carries the jaw here: false after lower tooth 20, true after upper tooth
    // 5. Going back to 5 proves that a press sets it both ways.
    EXPECT_FALSE(mpr->m_bFixtureJustAdded);
    Press(*d, ToothChart::IdOfTooth(5));
    EXPECT_EQ(d->m_pToothButtonGroup->checkedId(), ToothChart::IdOfTooth(5));
    EXPECT_TRUE(mpr->m_bFixtureJustAdded);
}

TEST_F(AddFixture, OkRefusesWithoutPlacing)
{
    // Set before a dialog opens. The flags are indexed by chart id, so 3 is tooth 5, the same id
    // as in the second case below.
    manager->m_toothOccupied[3] = true;
    struct Case
    {
        const char* name;
        int tooth; // id, -1 none
        bool unknownLength;
        const char* message;
    } cases[] = {
        {"no tooth", -1, false, "Select fixture please"},
        {"occupied", 3, false, "The fixture has already been Implanted"},
        {"not in catalogue", 5, true, "The implant catalogue has no fixture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Open();
        if (c.tooth >= 0) {
            // An occupied button is disabled; check it as a stale chart would.
            d->m_pToothButtonGroup->button(c.tooth)->setEnabled(true);
            Press(*d, c.tooth);
        }
        // The tooth is free and chosen, so only the catalogue lookup is left to refuse: no entry
        // has the length 99.9.
        if (c.unknownLength)
            d->m_fixtureInfo.m_strLength = "99.9";
        d->SlotOK();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
        EXPECT_EQ(d->result(), 0);
        EXPECT_FALSE(manager->m_bPlacing);
        EXPECT_TRUE(app.m_vecFixtures.empty());
    }
}

TEST_F(AddFixture, OkPlacesTheImplantAndMarksItsTooth)
{
    auto d = Open();
    // A one-time flag: the OK uses it up, and the check further down expects it false again.
    d->m_bSkipMprPlacement = true;
    Press(*d, ToothChart::IdOfTooth(19));
    d->SlotOK();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    ASSERT_EQ(app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(app.m_vecAbutments.size(), 1u);
    EXPECT_EQ(app.m_vecCrowns.size(), 1u);
    const FixtureObject& f = app.m_vecFixtures[0];
    // The id and the number differ: tooth 19 is the second of the lower teeth, which begin at id
    // 14, so its id is 15.
    EXPECT_EQ(f.m_info.m_strID, "15");
    EXPECT_EQ(f.m_bUpperJaw, 0);
    EXPECT_EQ(f.m_bFlipped, 0);
    EXPECT_EQ(f.m_info.m_strToothNumber, "19");
    // An abutment record is made but not shown, which agrees with the next opening giving the
    // tooth the fixture look and not the abutment look.
    EXPECT_EQ(app.m_vecAbutments[0].m_bDisplay, 0);
    // The crown is shown and locked to the fixture (the panel's crown combo
    // and the 3D view read these), not hidden.
    EXPECT_EQ(f.m_bShowCrown, 1);
    EXPECT_EQ(f.m_bLockCrown, 1);
    EXPECT_TRUE(manager->IsToothImplanted(15));
    EXPECT_TRUE(manager->m_bPlacing); // waits for a view's double click
    EXPECT_FALSE(d->m_bSkipMprPlacement);
    EXPECT_TRUE(PlainModels().isEmpty());

    // The next opening shows the tooth occupied with the fixture look.
    auto next = Open();
    QAbstractButton* b = next->m_pToothButtonGroup->button(15);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->styleSheet().contains(ToothChart::PicturePath(19, ToothChart::Picture::FixtureDisable)));
}

TEST_F(AddFixture, AFailedPlacementLeavesListsAndToothAsTheyWere)
{
    // One implant placed, then a fixture whose model file is broken.
    manager->m_fixtureSetting = app.m_vecFixtureCatalog.front();
    // The first implant gives the lists and the selection a state that the failing placement could
    // damage. It is placed before the catalogue's last model file is broken.
    ASSERT_TRUE(ToothPlacement::Place(*manager, app, 0, false)) << messages.join('|').toStdString();
    const int selected = app.m_nSelectedFixture;
    FixtureInfo& entry = app.m_vecFixtureCatalog.back();
    QFile model(entry.m_strFilePath);
    ASSERT_TRUE(QFile::remove(entry.m_strFilePath)) << entry.m_strFilePath.toStdString();
    ASSERT_TRUE(model.open(QIODevice::WriteOnly | QIODevice::Truncate));
    model.write("not a model");
    model.close();

    auto d = Open();
    d->m_bSkipMprPlacement = true;
    // The four fields name an entry that exists, so OK's own checks pass and the failure comes
    // later, when the model is loaded. The dialog is therefore accepted, unlike in
    // OkRefusesWithoutPlacing, and the message tells that loading failed.
    d->m_fixtureInfo.m_strProduct = entry.m_strProduct;
    d->m_fixtureInfo.m_strPlatform = entry.m_strPlatform;
    d->m_fixtureInfo.m_strBody = entry.m_strBody;
    d->m_fixtureInfo.m_strLength = entry.m_strLength;
    Press(*d, ToothChart::IdOfTooth(30));
    d->SlotOK();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), "Failed to not load fixture data");
    // The three lists grow and shrink together, so a failure may not leave a fixture without its
    // abutment and crown, or the other way round.
    EXPECT_EQ(app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(app.m_vecAbutments.size(), 1u);
    EXPECT_EQ(app.m_vecCrowns.size(), 1u);
    EXPECT_EQ(app.m_nSelectedFixture, selected);
    EXPECT_FALSE(manager->IsToothImplanted(ToothChart::IdOfTooth(30)));
    EXPECT_FALSE(manager->m_bPlacing);
}

TEST_F(AddFixture, ModelCheckReadsThroughThePrivateDecryption)
{
    const FixtureInfo& entry = app.m_vecFixtureCatalog.front();
    EXPECT_TRUE(ToothPlacement::CheckFixtureModel(app, entry.m_strFilePath));
    EXPECT_FALSE(ToothPlacement::CheckFixtureModel(app, QString()));
    EXPECT_FALSE(ToothPlacement::CheckFixtureModel(app, base->filePath("missing.enc")));
    EXPECT_TRUE(PlainModels().isEmpty());

    // A platform change completes and checks the chosen model, writing no plain copy.
    auto d = Open();
    d->OnBnClickedPlatformButton();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_FALSE(app.m_curFixtureInfo.m_strFilePath.isEmpty());
    EXPECT_TRUE(PlainModels().isEmpty());
}

TEST_F(AddFixture, DrawnFormShowsTheChart)
{
    manager->m_toothOccupied[12] = true;
    auto d = Open();
    Press(*d, ToothChart::IdOfTooth(19));
    const QImage shot = d->grab().toImage();
    if (!qEnvironmentVariable("SOLVANE_DIALOG_SHOT").isEmpty())
        shot.save(qEnvironmentVariable("SOLVANE_DIALOG_SHOT"));
    // The checked tooth wears its yellow-green frame, a free one the slate ground.
    QAbstractButton* checked = d->m_pToothButtonGroup->button(ToothChart::IdOfTooth(19));
    // Buttons are 40 by 73, so (1, 36) is on the left edge at half height, where the checked look
    // has its frame. High green with low blue is yellow-green; the ranges leave room for small
    // differences in drawing.
    const QPoint corner = checked->mapTo(d.get(), QPoint(1, 36));
    const QColor frame = shot.pixelColor(corner);
    EXPECT_GT(frame.green(), 180);
    EXPECT_LT(frame.blue(), 100);
    QAbstractButton* free = d->m_pToothButtonGroup->button(0);
    const QColor ground = shot.pixelColor(free->mapTo(d.get(), QPoint(2, 2)));
    EXPECT_NEAR(ground.red(), 52, 6);
    EXPECT_NEAR(ground.blue(), 66, 6);
}

// Each of the five lists says what it holds, in English and in Korean, and no
// caption runs into a list, a tooth number or another caption.
TEST_F(AddFixture, ListsHaveCaptionsAndNoTextOverAnother)
{
    for (const bool korean : {false, true}) {
        SCOPED_TRACE(korean ? "Korean" : "English");
        // Declared before the dialog, so it is destroyed after it and the language holds for the
        // dialog's whole life. It ends with each round of the loop.
        std::unique_ptr<texttest::Korean> ko;
        if (korean) {
            ko = std::make_unique<texttest::Korean>();
            ASSERT_TRUE(ko->Loaded());
        }
        auto d = Open();
        // isVisible is true only for widgets in a shown window, and the pending events have to run
        // before positions are measured.
        d->show();
        QCoreApplication::processEvents();
        EXPECT_NE(d->windowTitle(), QStringLiteral("AddFixtureDialog"));
        QComboBox* lists[] = {d->ui.cboCompany_f, d->ui.cboProduct_f, d->ui.cboPlatform_f, d->ui.cboBody_f,
                              d->ui.cboLength_f};
        for (size_t i = 0; i < 5; ++i) {
            QLabel* caption = d->ui.fixtureCaption[i];
            ASSERT_TRUE(caption);
            EXPECT_TRUE(caption->isVisible());
            EXPECT_FALSE(caption->text().isEmpty());
            // On the list's row, left of it.
            EXPECT_LE(caption->geometry().right(), lists[i]->geometry().left());
            EXPECT_NEAR(caption->geometry().center().y(), lists[i]->geometry().center().y(), 3);
        }
        const QStringList faults = texttest::TextFaults(d.get());
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
        // Pictures are saved only if SOLVANE_SCREENSHOT_DIR is set, one per language; the checks
        // do not depend on them.
        const QByteArray shots = qgetenv("SOLVANE_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            d->grab().save(QStringLiteral("%1/add-fixture-%2.png").arg(QFile::decodeName(shots), korean ? "ko" : "en"));
    }
}

TEST_F(AddFixture, DeletionTakesTheSelectedImplantAndEndsThePlacementHistory)
{
    manager->m_fixtureSetting = app.m_vecFixtureCatalog.front();
    // These are chart ids, not tooth numbers; the implants get list indexes 0, 1 and 2 in this
    // order.
    for (int tooth : {2, 5, 20})
        ASSERT_TRUE(ToothPlacement::Place(*manager, app, tooth, false));
    // Three implants with a placed and a moved record each make the 6 steps expected below.
    for (int i = 0; i < 3; ++i) {
        auto placed = MprImplantSteps::PlacedRecord(*manager, app, i);
        ASSERT_TRUE(manager->PushUndoRecord(placed));
        auto moved = MprImplantSteps::MovedRecord(MprImplantSteps::PoseOf(app, i));
        ASSERT_TRUE(manager->PushUndoRecord(moved));
    }
    ASSERT_EQ(manager->m_placementHistory.Size(), 6);
    const int nerveRecords = manager->m_nerveHistory.Size();

    // Index 1 is the implant on id 5. Removing it moves the one on id 20 from index 2 to 1, and
    // the selection ends there. The history records were made from list indexes, which no longer
    // fit after this shift, so the whole placement history is emptied while the nerve history
    // keeps its records.
    ASSERT_TRUE(MprImplantSteps::DeleteImplant(*manager, app, 1));
    EXPECT_EQ(app.m_vecFixtures.size(), 2u);
    EXPECT_EQ(app.m_vecAbutments.size(), 2u);
    EXPECT_EQ(app.m_vecCrowns.size(), 2u);
    EXPECT_FALSE(manager->IsToothImplanted(5));
    EXPECT_TRUE(manager->IsToothImplanted(2));
    EXPECT_TRUE(manager->IsToothImplanted(20));
    EXPECT_EQ(app.m_nSelectedFixture, 1);
    // No step from before the deletion is left to undo, of either implant left.
    EXPECT_EQ(manager->m_placementHistory.Size(), 0);
    EXPECT_EQ(manager->m_placementHistory.Cursor(), 0);
    EXPECT_EQ(manager->m_nerveHistory.Size(), nerveRecords);
    // Only two implants are left, so index 5 is out of range and the call refuses with false.
    EXPECT_FALSE(MprImplantSteps::DeleteImplant(*manager, app, 5));
}

TEST_F(AddFixture, CancelPlacesNothing)
{
    auto d = Open();
    // The press has already checked the tooth in the dialog, but neither the fixture list nor the
    // occupied flag may change without an OK.
    Press(*d, 2);
    d->SlotCancel();
    EXPECT_TRUE(app.m_vecFixtures.empty());
    EXPECT_FALSE(manager->IsToothImplanted(2));
}

} // namespace
