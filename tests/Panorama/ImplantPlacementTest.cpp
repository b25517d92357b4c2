/*
 * Drives implant placement on a private copy of the sample catalogue, through the dialog's calls,
 * the plan loader's calls, and undo and redo. The tests rest on one rule: index i of the fixture,
 * abutment and crown lists is the same implant, and m_nSelectedFixture tells the manager which
 * implant a loaded or nudged crown belongs to. A fixture therefore goes in before its abutment and
 * crown. Message boxes are collected in a list, so a test can also assert that none was shown.
 */
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/Panorama/PanoramaManager.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace {

// SOLVANE_BINARY_DIR wins; without it the Data folder is looked for one level above the folder of
// the test program.
QString installedData()
{
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir base(binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : binary);
    return base.filePath(QStringLiteral("Data"));
}

// Rebuilds each file's relative path below the target, creating folders as needed. It stops at the
// first failure and leaves what was copied so far. QFile::copy does not overwrite, so the target
// must not hold these files yet. A source without files counts as success.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Files below a folder whose name looks like a decrypted model.
QStringList plainModels(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(QStringLiteral("currnetFile.stl")) || QFileInfo(f).fileName().startsWith("solvane-model-"))
            found << f;
    }
    return found;
}

// An application on a copy of the sample catalogue and its models, with the
// message boxes recorded instead of shown.
class ImplantPlacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copied data, the paths and the current application all have to be in place before
        // the catalogues load further down.
        ASSERT_TRUE(copyTree(installedData(), base->filePath(QStringLiteral("Data"))));
        ApplicationPathSetMgr::GetInstance()->InitBasePath(); // the paths of this base
        SetApp(&app);
        // Answers Ok at once, so no box waits for a user. An entry reads "title: text", or the
        // text alone when the title is empty.
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString& title, const QString& text) {
            messages << (title.isEmpty() ? text : title + ": " + text);
            return QMessageBox::Ok;
        });
        app.LoadFixtureCatalog();
        app.LoadAbutmentCatalog();
        app.LoadCrownCatalog();
        // copyTree also succeeds when the source folder is missing, so absent sample data shows up
        // here, before Choose calls front() on the list.
        ASSERT_FALSE(app.m_vecFixtureCatalog.empty());
        messages.clear();
        manager = std::make_unique<PanoramaManager>();
    }
    void TearDown() override
    {
        // The manager goes first, while the application it works on is still set. The handler
        // captures this test object and must not outlive it. The paths are set up again only after
        // the temporary base is gone, so that later tests do not inherit it.
        manager.reset();
        solvane::SetMessageHandler(nullptr);
        base.reset();
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        SetApp(nullptr);
    }

    // The dialog's choice of the catalogue's first fixture for a tooth.
    void Choose(int tooth, const FixtureInfo* entry = nullptr)
    {
        // A null entry means the first one in the catalogue, which must then not be empty.
        const FixtureInfo& e = entry ? *entry : app.m_vecFixtureCatalog.front();
        manager->m_nToothNumber = tooth;
        manager->m_bAbutmentMode = false;
        manager->m_fixtureSetting.m_strProduct = e.m_strProduct;
        manager->m_fixtureSetting.m_strPlatform = e.m_strPlatform;
        manager->m_fixtureSetting.m_strBody = e.m_strBody;
        manager->m_fixtureSetting.m_strLength = e.m_strLength;
    }
    // What the dialog does with the three calls.
    void PlaceFromDialog(int tooth, const FixtureInfo* entry = nullptr)
    {
        Choose(tooth, entry);
        manager->AddFixture();
        manager->AddAbutment();
        manager->AddCrown();
        // The selection is -1 while no implant has been placed. Tooth indexes below 14 belong to
        // the upper jaw; the flag is set before the tooth number is worked out from the fixture.
        if (app.m_nSelectedFixture >= 0) {
            app.m_vecFixtures[size_t(app.m_nSelectedFixture)].m_bUpperJaw = tooth < 14 ? 1 : 0;
            manager->SetToothNumberFromFixture();
        }
    }
    // The saved keys of one implant, as the plan loader hands them over.
    void SavedImplant(int tooth, const FixtureInfo& f)
    {
        manager->m_fixtureSetting.m_strID = QString::number(tooth);
        manager->m_fixtureSetting.m_strProduct = f.m_strProduct;
        manager->m_fixtureSetting.m_strPlatform = f.m_strPlatform;
        manager->m_fixtureSetting.m_strBody = f.m_strBody;
        manager->m_fixtureSetting.m_strLength = f.m_strLength;
        // The same healing abutment that the dialog's calls end up with, so the sample catalogue
        // is known to hold it.
        manager->m_abutmentSetting.m_strProduct = "Healing";
        manager->m_abutmentSetting.m_strPlatform = "3.7";
        manager->m_abutmentSetting.m_strAngle = "0.0";
        manager->m_abutmentSetting.m_strLength = "8.60";
    }
    void ExpectParallel()
    {
        // Compares lengths only; whether the entries at one index belong together is checked by
        // the tests through their IDs. A part whose model failed still needs its entry.
        EXPECT_EQ(app.m_vecAbutments.size(), app.m_vecFixtures.size());
        EXPECT_EQ(app.m_vecCrowns.size(), app.m_vecFixtures.size());
    }
    // Takes a snapshot of implant i as a placement record. The tooth comes from the manager, not
    // from the fixture, so call this before another tooth is chosen, and after the fixture has its
    // final pose, because redo restores the pose stored here.
    std::unique_ptr<PlacementUndoRecord> PlacementRecord(int i)
    {
        auto r = std::make_unique<PlacementUndoRecord>();
        r->m_nKind = UndoImplantPlaced;
        auto d = std::make_unique<PlacementUndoData<ImplantAddUndoState>>();
        const FixtureObject& f = app.m_vecFixtures[size_t(i)];
        d->m_state.tooth = manager->m_nToothNumber;
        d->m_state.fixtureProduct = f.m_info.m_strProduct;
        d->m_state.fixturePlatform = f.m_info.m_strPlatform;
        d->m_state.fixtureBody = f.m_info.m_strBody;
        d->m_state.fixtureLength = f.m_info.m_strLength;
        d->m_state.abutmentProduct = "Healing";
        d->m_state.abutmentPlatform = "3.7";
        d->m_state.abutmentAngle = "0.0";
        d->m_state.abutmentLength = "8.60";
        d->m_state.fixture = i;
        d->m_state.pose.m_vPosition = f.m_vPosition;
        d->m_state.pose.m_matRotation = f.m_matRotation;
        r->m_pPayload = std::move(d);
        return r;
    }

    // Declared before app because members are built in order of declaration: the temporary base
    // exists by the time the application is constructed.
    std::unique_ptr<solvane::test::TempBase> base = std::make_unique<solvane::test::TempBase>();
    solvaneApp app;
    QStringList messages;
    std::unique_ptr<PanoramaManager> manager;
};

TEST_F(ImplantPlacement, DialogPlacesMeshesFromTheCatalogueAndLeavesNoPlainModel)
{
    PlaceFromDialog(13);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ASSERT_EQ(app.m_vecFixtures.size(), 1u);
    ExpectParallel();
    const FixtureObject& f = app.m_vecFixtures[0];
    EXPECT_FALSE(f.m_vecModelMesh.empty());
    // Three vertices make a triangle, so a remainder would mean a mesh that was cut off.
    EXPECT_EQ(f.m_vecModelMesh.size() % 3, 0u);
    // m_strID keeps the tooth index, while m_strToothNumber holds the tooth's number: index 13 is
    // tooth 15.
    EXPECT_EQ(f.m_info.m_strID, "13");
    EXPECT_EQ(f.m_info.m_strToothNumber, "15");
    EXPECT_EQ(f.m_info.m_bDisplayAbutment, 0);
    EXPECT_NE(f.m_vBoxCorners[0][0], f.m_vBoxCorners[1][2]);
    EXPECT_FALSE(app.m_vecAbutments[0].m_vecModelMesh.empty());
    EXPECT_EQ(app.m_vecAbutments[0].m_info.m_strProduct, "Healing");
    EXPECT_EQ(app.m_vecAbutments[0].m_info.m_strPlatform, "3.7");
    EXPECT_EQ(app.m_vecAbutments[0].m_info.m_strLength, "8.60");
    EXPECT_EQ(app.m_vecCrowns[0].m_info.m_strID, "15"); // tooth index 13
    EXPECT_FALSE(app.m_vecCrowns[0].m_vecModelMesh.empty());
    EXPECT_EQ(app.m_curFixtureInfo.m_strFilePath, f.m_info.m_strFilePath);

    // Tooth index 14 is tooth 18 of the lower jaw.
    PlaceFromDialog(14);
    ASSERT_EQ(app.m_vecCrowns.size(), 2u);
    EXPECT_EQ(app.m_vecCrowns[1].m_info.m_strID, "18");
    EXPECT_EQ(app.m_vecFixtures[1].m_info.m_strToothNumber, "18");

    // Searches the test's own base and the system temp folder, subfolders included, once both
    // implants have been placed.
    EXPECT_TRUE(plainModels(base->path()).isEmpty()) << plainModels(base->path()).join('|').toStdString();
    EXPECT_TRUE(plainModels(QDir::tempPath()).isEmpty());
}

TEST_F(ImplantPlacement, EmptyCatalogueAppendsNothing)
{
    // A copy, not a reference: the next line empties the catalogue, which would leave a reference
    // dangling and give Choose no front() to fall back on.
    const FixtureInfo chosen = app.m_vecFixtureCatalog.front();
    app.m_vecFixtureCatalog.clear();
    PlaceFromDialog(3, &chosen);
    EXPECT_EQ(messages.first(), "Please Load Dicom Files");
    EXPECT_EQ(messages.size(), 1); // the abutment and crown have no fixture to go with
    EXPECT_TRUE(app.m_vecFixtures.empty());
    EXPECT_TRUE(app.m_vecAbutments.empty());
    EXPECT_TRUE(app.m_vecCrowns.empty());
    EXPECT_EQ(app.m_nSelectedFixture, -1);
}

// The three lists stay parallel whichever part's model fails.
TEST_F(ImplantPlacement, FailedModelsKeepTheListsParallel)
{
    // The field fixtures is the count expected after the second placement: a failed fixture is not
    // added, so 1 remains; a failed abutment or crown keeps its entry with an empty mesh, so there
    // are 2. A null message means that no box may appear.
    struct Case
    {
        const char* name;
        int part; // 0 fixture, 1 abutment, 2 crown
        size_t fixtures;
        const char* message;
    } cases[] = {
        {"fixture", 0, 1, "Error - Load fail: Failed to load fixture file"},
        {"abutment", 1, 2, nullptr},
        {"crown", 2, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_vecFixtures.clear();
        app.m_vecAbutments.clear();
        app.m_vecCrowns.clear();
        PlaceFromDialog(2);
        ASSERT_EQ(app.m_vecFixtures.size(), 1u);
        // The next implant's chosen model is missing on disk.
        FixtureInfo* entry = &app.m_vecFixtureCatalog.back();
        // The abutment and crown files are read off the first implant, since placing the same
        // tooth again is expected to pick the same models.
        QString path;
        if (c.part == 0)
            path = entry->m_strFilePath;
        else if (c.part == 1)
            path = app.m_vecAbutments[0].m_info.m_strFilePath;
        else
            path = app.m_vecCrowns[0].m_info.m_strFilePath;
        // The file is renamed, not deleted, and put back straight after the placement, because the
        // third implant and the following cases need it.
        const QString kept = path + ".kept";
        ASSERT_TRUE(QFile::rename(path, kept));
        messages.clear();
        PlaceFromDialog(2, entry);
        ASSERT_TRUE(QFile::rename(kept, path));
        if (c.message)
            EXPECT_EQ(messages, QStringList{c.message});
        else
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        ASSERT_EQ(app.m_vecFixtures.size(), c.fixtures);
        ExpectParallel();
        if (c.part == 1) {
            EXPECT_TRUE(app.m_vecAbutments[1].m_vecModelMesh.empty());
        }
        if (c.part == 2) {
            EXPECT_TRUE(app.m_vecCrowns[1].m_vecModelMesh.empty());
        }
        // A third implant lands on index 2 of all three lists (or 1 after a removed fixture).
        PlaceFromDialog(4);
        const size_t last = app.m_vecFixtures.size() - 1;
        ExpectParallel();
        // Tooth index 4 gives crown 6. Finding it on the last entry shows that the failure before
        // it shifted nothing.
        EXPECT_EQ(app.m_vecCrowns[last].m_info.m_strID, "6");
        EXPECT_FALSE(app.m_vecAbutments[last].m_vecModelMesh.empty());
        EXPECT_FALSE(app.m_vecCrowns[last].m_vecModelMesh.empty());
    }
    EXPECT_TRUE(plainModels(base->path()).isEmpty());
}

TEST_F(ImplantPlacement, PlanLoadReCreatesAndReportsWhatItCannot)
{
    const FixtureInfo& first = app.m_vecFixtureCatalog.front();
    // 13 is the last upper index and 14 the first lower one, so the two cases sit on either side
    // of the jaw boundary.
    struct Case
    {
        int tooth;
        int upper;
        const char* number;
    } cases[] = {{13, 1, "15"}, {14, 0, "18"}};
    for (const Case& c : cases) {
        SavedImplant(c.tooth, first);
        manager->m_fixtureSetting.m_bDisplayAbutment = 0;
        ASSERT_TRUE(manager->AddFixtureOnLoad()) << c.tooth;
        // AddFixtureOnLoad leaves the new implant selected. Unlike in PlaceFromDialog, nothing
        // here sets m_bUpperJaw, so the load itself has to derive it from the tooth index.
        const int i = app.m_nSelectedFixture;
        EXPECT_EQ(app.m_vecFixtures[size_t(i)].m_bUpperJaw, c.upper);
        EXPECT_EQ(app.m_vecFixtures[size_t(i)].m_info.m_strToothNumber, c.number);
        EXPECT_EQ(app.m_vecAbutments[size_t(i)].m_bDisplay, 1); // the healing abutment shows
        EXPECT_EQ(app.m_vecAbutments[size_t(i)].m_info.m_strProduct, "Healing");
        // Seated on its fixture.
        EXPECT_EQ(app.m_vecAbutments[size_t(i)].m_vPosition, manager->GetAbutmentOffset(i));
    }
    // The crowns of both implants, saved in the other order.
    for (int i : {1, 0}) {
        // The crown goes to the selected implant. Here 18 arrives before 15, so a crown that was
        // simply appended would end up beside the wrong fixture.
        app.m_nSelectedFixture = i;
        manager->m_crownSetting.m_strID = cases[i].number;
        ASSERT_TRUE(manager->AddCrownOnLoad());
    }
    ExpectParallel();
    EXPECT_EQ(app.m_vecCrowns[0].m_info.m_strID, "15");
    EXPECT_EQ(app.m_vecCrowns[1].m_info.m_strID, "18");
    EXPECT_FALSE(app.m_vecCrowns[0].m_vecModelMesh.empty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_TRUE(manager->TakeLoadProblems().isEmpty());

    // A product gone from the catalogue: nothing appended, no box, but reported.
    FixtureInfo gone = first;
    // Only this copy changes; the catalogue keeps its own first product, so the lookup by the new
    // name finds nothing.
    gone.m_strProduct = "Withdrawn";
    SavedImplant(5, gone);
    EXPECT_FALSE(manager->AddFixtureOnLoad());
    EXPECT_EQ(app.m_vecFixtures.size(), 2u);
    EXPECT_TRUE(messages.isEmpty());
    // A crown for an implant the plan does not hold goes nowhere.
    app.m_nSelectedFixture = 7;
    // Index 7 is past the two implants loaded, so the call has to fail without growing the crown
    // list.
    manager->m_crownSetting.m_strID = "3";
    EXPECT_FALSE(manager->AddCrownOnLoad());
    ExpectParallel();
    // A missing crown model: the box, an empty crown at its index.
    app.m_vecCrowns.pop_back();
    // Points at the slot just freed. A load that fails still has to fill it, or the crown list
    // would stay one short.
    app.m_nSelectedFixture = 1;
    // A real path with a suffix names a file that does not exist. Every entry for tooth 18 gets
    // it, so the load fails whichever one the lookup picks.
    const QString model = app.m_vecCrownCatalog.front().m_strFilePath;
    for (CrownInfo& e : app.m_vecCrownCatalog)
        if (e.m_strID == "18")
            e.m_strFilePath = model + ".missing";
    manager->m_crownSetting.m_strID = "18";
    EXPECT_FALSE(manager->AddCrownOnLoad());
    EXPECT_EQ(messages, QStringList{"Error - Load fail: Failed to load fixture file"});
    ExpectParallel();
    EXPECT_TRUE(app.m_vecCrowns[1].m_vecModelMesh.empty());

    // Three loads failed but two are reported: the crown for index 7 left no entry. Taking the
    // problems also empties the list, which is why the report below has nothing to show.
    const QStringList problems = manager->TakeLoadProblems();
    ASSERT_EQ(problems.size(), 2) << problems.join('|').toStdString();
    EXPECT_TRUE(problems[0].contains("Withdrawn"));
    EXPECT_TRUE(problems[1].contains("18"));
    messages.clear();
    manager->ReportLoadProblems(); // nothing left to tell
    EXPECT_TRUE(messages.isEmpty());
}

// Undo takes back exactly the recorded implant though an earlier one left
// the lists meanwhile; redo builds it again in its recorded pose.
TEST_F(ImplantPlacement, PlacementUndoAndRedoFollowTheImplant)
{
    app.m_nActiveView = 0;
    for (int tooth : {2, 3, 4}) {
        PlaceFromDialog(tooth);
        const int i = app.m_nSelectedFixture;
        // The x position carries the tooth index, so the pose can be recognised after redo; it has
        // to be set before the record copies it. The three records hold the indexes 0, 1 and 2.
        app.m_vecFixtures[size_t(i)].m_vPosition = gfx::Vec3(float(tooth), 0, 0);
        manager->m_toothOccupied[size_t(tooth)] = true;
        auto r = PlacementRecord(i);
        ASSERT_TRUE(manager->PushUndoRecord(r));
    }
    // The first implant leaves the middle of the lists (not through the history).
    ASSERT_TRUE(manager->RemoveImplant(0));
    EXPECT_FALSE(manager->IsToothImplanted(2));
    ASSERT_EQ(app.m_vecFixtures.size(), 2u);

    // The record for tooth 4 was made with index 2, but after RemoveImplant(0) the lists end at
    // index 1. Undo has to take the implant from where it now is and leave tooth 3 alone.
    manager->Undo(); // the implant of tooth 4, now at index 1
    ASSERT_EQ(app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(app.m_vecFixtures[0].m_info.m_strID, "3");
    EXPECT_FALSE(manager->IsToothImplanted(4));
    ExpectParallel();

    manager->Redo();
    ASSERT_EQ(app.m_vecFixtures.size(), 2u);
    ExpectParallel();
    // Taken only after Redo, because adding to a vector may move its elements and invalidate
    // earlier references.
    const FixtureObject& back = app.m_vecFixtures[1];
    EXPECT_EQ(back.m_info.m_strID, "4");
    EXPECT_EQ(back.m_vPosition, gfx::Vec3(4, 0, 0));
    EXPECT_FALSE(back.m_vecModelMesh.empty());
    EXPECT_EQ(app.m_vecCrowns[1].m_info.m_strID, "6");
    EXPECT_TRUE(manager->IsToothImplanted(4));

    // Back through all three: the removed implant's record is dropped.
    manager->Undo();
    manager->Undo();
    EXPECT_TRUE(app.m_vecFixtures.empty());
    manager->Undo();
    // Three records were pushed and two remain, those of teeth 3 and 4. Both are undone and can be
    // redone, so the cursor stands at 0.
    EXPECT_EQ(manager->m_placementHistory.Cursor(), 0);
    EXPECT_EQ(manager->m_placementHistory.Size(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

} // namespace

// The crown nudges scale the selected implant's crown along one of its own
// axes, and nothing without a crown at the selection.
TEST_F(ImplantPlacement, CrownNudgesScaleTheSelectedCrownOnly)
{
    // Two bare crowns without any fixture are enough, as the nudges go by the selection and the
    // crown list.
    app.m_vecCrowns.resize(2);
    app.m_nSelectedFixture = 1;
    manager->OffsetSelectedCrownX(0.25f);
    manager->OffsetSelectedCrownY(-0.5f);
    manager->OffsetSelectedCrownZ(0.125f);
    manager->OffsetSelectedCrownZ(0.125f);
    // The offsets add to a scale of 1: 1 + 0.25, 1 - 0.5 and 1 + 2 * 0.125. These values are exact
    // in binary, so plain equality works.
    const std::array<float, 3> moved{{1.25f, 0.5f, 1.25f}}, untouched{{1.0f, 1.0f, 1.0f}};
    EXPECT_EQ(app.m_vecCrowns[1].m_fScale, moved);
    EXPECT_EQ(app.m_vecCrowns[0].m_fScale, untouched);
    // The nearest indexes outside the two crowns, one on either side; a nudge there must leave
    // both crowns as they are.
    for (int selected : {-1, 2}) {
        app.m_nSelectedFixture = selected;
        manager->OffsetSelectedCrownX(1.0f);
        EXPECT_EQ(app.m_vecCrowns[1].m_fScale, moved) << selected;
        EXPECT_EQ(app.m_vecCrowns[0].m_fScale, untouched) << selected;
    }
}
