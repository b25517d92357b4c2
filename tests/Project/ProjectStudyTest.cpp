/*
 * Runs the sample study in a real viewer window and checks what saving, loading, exporting and
 * burning a project leave in the application, on disk and in the message boxes. StudyProject sets
 * up a temporary base folder, the application object and the window, and its makePlan fills the
 * plan that many tests save. The tests then gather and encode the plan, write it directly or
 * through the save dialog, load it back, and compare encoded bytes, object state or pictures. A
 * test must check the fixture's ready flag before touching the window, since setup may stop early.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AppMessages.h"
#include "DB/Framework/ImplantManipulators.h"
#include "MainTool/MainToolManager.h"
#include "Project/ProjectExport.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectPlan.h"
#include "Project/ProjectPlanApply.h"
#include "Project/ProjectReader.h"
#include "Project/ProjectSaveDlg.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/SafeFileName.h"
#include "Views/Common/ViewCamera.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "fixtures/FolderHolder.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/StlFile.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstring>

#include <memory>

using namespace solvane;

namespace {

// One message the program raised while a test ran. The handler set in StudyProject's constructor
// appends it instead of showing a box, so tests can check how many messages came and what they
// said.
struct Shown
{
    MessageKind kind;
    QString title, text;
};

// The sample study open in a running program with its catalogue, as after
// the user opened it; message boxes and folder choices answered by the test.
class StudyProject
{
public:
    // Setup runs in a fixed order: paths and catalogue files, then the message handler, then the
    // application, window and study. When the sample is not found it returns before any of that,
    // leaving ready false and window null, a state the destructor copes with.
    StudyProject()
    {
        const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
        sample = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
        if (binary.isEmpty() || !QFileInfo(sample + "/IM0001").exists())
            return;
        // The catalogue below this test's base, not in the folder an earlier
        // test left the paths at (the build's own, which other tests copy).
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        // The catalogue folder comes from the path manager, so it is asked for after InitBasePath
        // has set the paths up again.
        const QString catalogue = ApplicationPathSetMgr::GetInstance()->GetDBFilePath();
        QDir().mkpath(catalogue);
        const QString scripts = QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath("resources/catalogue");
        // QFile::copy refuses to overwrite, so a script left there is removed first; otherwise the
        // old one would stay in place.
        for (const char* name : {"ImplantDBTableScript.sql", "ImplantDBDataScript.sql"}) {
            QFile::remove(QDir(catalogue).filePath(name));
            QFile::copy(QDir(scripts).filePath(name), QDir(catalogue).filePath(name));
        }
        // The catalogue's models, which a loaded plan's implants are re-created with.
        const QDir installed(QDir(QFile::decodeName(binary)).filePath("Data"));
        // The models go beside the catalogue folder, under its parent, keeping their path relative
        // to the installed Data folder: Data/Implant/a/b.stl lands at Implant/a/b.stl there.
        const QDir data(QFileInfo(catalogue).absolutePath());
        for (const char* folder : {"Implant", "Abutment", "Crown"}) {
            QDirIterator it(installed.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                // next() moves the iterator on and returns the new path, so filePath() further
                // down still names the same file. The subfolders have to be made first, because
                // QFile::copy does not create them.
                const QString target = data.filePath(installed.relativeFilePath(it.next()));
                QDir().mkpath(QFileInfo(target).absolutePath());
                QFile::copy(it.filePath(), target);
            }
        }
        // The manipulator meshes the re-created parts get, where the program keeps them.
        QDirIterator manipulators(installed.filePath("Manipulator"), QDir::Files);
        QDir().mkpath(ImplantManipulators::DefaultFolder());
        while (manipulators.hasNext()) {
            const QString file = manipulators.next();
            QFile::copy(file, QDir(ImplantManipulators::DefaultFolder()).filePath(QFileInfo(file).fileName()));
        }
        // Questions get the answer the test has chosen in questionAnswer, and the other kinds get
        // Ok. The lambda holds this, so the destructor has to take the handler out again.
        SetMessageHandler([this](MessageKind k, const QString& t, const QString& x) {
            shown.push_back({k, t, x});
            return k == MessageKind::Question ? questionAnswer : QMessageBox::Ok;
        });
        gfx::Device::installDefaultFormat();
        app.m_strEffectFolder = test::effectDir();
        SetApp(&app);
        window = std::make_unique<solvaneViewer>();
        // The steps depend on one another, and && stops at the first that fails, so ready is true
        // when the device, volume objects and work spaces came up and the study load returned 1.
        ready = app.InitDirect3D(window.get()) && app.CreateVolumeObjects() && window->InitWorkspaces()
            && app.LoadStudyPath(sample + "/IM0001") == 1;
        // Messages raised during setup are dropped, so a test counts those its own actions caused.
        shown.clear();
    }
    // The order matters. The hooks go first because a test may have given them references to its
    // locals, the study is closed while its window still exists, and the application pointer and
    // message handler are cleared after the window is gone. The window is null when setup returned
    // early.
    ~StudyProject()
    {
        ProjectSaveDlg::SetHooks({});
        if (window)
            app.CloseStudy();
        window.reset();
        SetApp(nullptr);
        SetMessageHandler(nullptr);
    }

    PlanWorkspaces ws() const { return PlanWorkspaces::Of(window.get()); }
    // Turns the current plan into bytes that tests compare for equality. The comment is part of
    // what is gathered, so two calls meant to match must pass the same one.
    QByteArray planBytes(const QString& comment) const
    {
        return EncodeProjectPlan(GatherProjectPlan(app, ws(), comment), true);
    }
    // The MPR axial view as drawn: the study's slice with the plan's measurements.
    QImage screenshot()
    {
        // The first call takes the view out of its parent and makes it a 512 by 512 window of its
        // own, waiting up to 30 seconds for it to be exposed. Later calls find no parent and go
        // straight to drawing, so pictures taken before and after a load have the same size.
        MPRAxialView* axial = window->GetMPRManager()->GetMPRWidget()->GetAxialView();
        if (axial->parentWidget()) {
            axial->setParent(nullptr);
            axial->resize(512, 512);
            axial->show();
            QElapsedTimer t;
            t.start();
            while ((!axial->windowHandle() || !axial->windowHandle()->isExposed()) && t.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        app.m_nWorkspace = 0; // the MPR work space draws
        axial->RenderScene();
        // Without a swap chain there is nothing to read, and the null image returned makes
        // meanDifference give 1e9, which fails a check for likeness.
        if (!axial->SwapChain())
            return QImage();
        // The back buffer is copied into an off-screen surface of the same size and format, and
        // that copy is locked for reading.
        gfx::Surface* back = axial->SwapChain()->getBackBuffer(0);
        const gfx::SurfaceDesc d = back->desc();
        auto copy = app.m_pDevice->createOffscreenPlainSurface(d.width, d.height, d.format);
        gfx::LockedRect lr;
        if (!copy || !app.m_pDevice->getRenderTargetData(back, copy.get()) || !copy->lockRect(&lr, gfx::LOCK_READONLY))
            return QImage();
        QImage image(int(d.width), int(d.height), QImage::Format_RGB32);
        // Rows are copied one at a time because the surface's pitch may exceed the bytes a row
        // uses: a 512 pixel row takes 2048 bytes, while the next row starts at the pitch. The cast
        // to size_t keeps the offset out of int arithmetic.
        for (int y = 0; y < image.height(); ++y)
            memcpy(image.scanLine(y), static_cast<const unsigned char*>(lr.bits) + size_t(y) * lr.pitch,
                   size_t(image.width()) * 4);
        copy->unlockRect();
        return image;
    }
    // Average difference per colour channel on the 0 to 255 scale. If one pixel of a two-pixel
    // image differs by 30 in red alone, the result is 30 / (3 * 2) = 5. Null images or differing
    // sizes give 1e9, so they cannot pass as alike.
    static double meanDifference(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return 1e9;
        double diff = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                diff += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        return diff / (3.0 * a.width() * a.height());
    }
    PanoramaWidget* pano() const { return window->GetPanoramaManager()->GetPanoramaWidget(); }
    CrossSectionWidget* cross() const { return window->GetCrossSectionManager()->GetCrossSectionWidget(); }

    // A plan of every kind: curve, two nerves, two fixtures with abutments
    // and a crown, measurements of every kind in the MPR views, pose, zoom.
    void makePlan()
    {
        // The ASSERT macros return from the function they stand in, which is why this one returns
        // void. A failure here ends makePlan and is recorded against the running test.
        ASSERT_GE(pano()->GetAxialView()->m_curve.m_vecControlPoints.size(), 2u) << "the study load draws an arch";
        // The first canal runs through (0, -0.5, 0.25), (0.1, -0.5, 0.25) and (0.2, -0.5, 0.25),
        // the second at y 0.5, and each has its own panorama points. Just control points and a
        // radius are set here; the round trip test expects the load to build the tubes.
        for (int n = 0; n < 2; ++n) {
            NerveCanal canal;
            for (int i = 0; i < 3; ++i) {
                NervePoint p;
                p.m_vPos = gfx::Vec3(0.1f * float(i), -0.5f + float(n), 0.25f);
                canal.m_controlPoints.push_back(p);
                p.m_vPos = gfx::Vec3(float(i), 2.0f, 0.5f * float(n));
                canal.m_panoControlPoints.push_back(p);
            }
            canal.m_fRadius = 0.12f;
            app.m_vecNerves.push_back(canal);
        }
        ASSERT_GE(app.m_vecFixtureCatalog.size(), 2u);
        ASSERT_FALSE(app.m_vecAbutmentCatalog.empty());
        ASSERT_FALSE(app.m_vecCrownCatalog.empty());
        // Two implants added from the catalogue and placed in the 3D view as
        // the user does, then moved and turned; the first crown moved too.
        PanoramaManager* manager = window->GetPanoramaManager();
        PanoramaVolumeView* volumeView = pano()->GetVolumeView();
        for (int i = 0; i < 2; ++i) {
            // The two implants take tooth numbers 3 and 4, which later tests look for through
            // IsToothImplanted and the fixture ID.
            manager->m_nToothNumber = 3 + i; // a placed fixture's ID is its tooth index
            manager->m_fixtureSetting = app.m_vecFixtureCatalog[size_t(i)];
            manager->m_bAbutmentMode = false;
            // Fixture, abutment and crown are added for the tooth set above and then placed in the
            // same order, so index i means the same implant in the three lists.
            ASSERT_TRUE(manager->AddFixture());
            ASSERT_TRUE(manager->AddAbutment());
            ASSERT_TRUE(manager->AddCrown());
            volumeView->PlaceSelectedFixture();
            volumeView->PlaceSelectedAbutment();
            volumeView->PlaceSelectedCrown();
            // This reference points into the vector and would dangle once another fixture is
            // added, so it is taken afresh in each round after AddFixture.
            FixtureObject& f = app.m_vecFixtures.back();
            ASSERT_EQ(f.m_bPlaced, 1);
            // On the arch, a third and a half of the way along.
            const auto& arch = pano()->GetAxialView()->m_curve.m_vecSamples;
            ASSERT_GT(arch.size(), 10u);
            // Multiplying before dividing keeps the fraction: with 60 samples the indices are 60 *
            // 2 / 6 = 20 and 60 * 3 / 6 = 30. Dividing first would give 0 for both.
            const gfx::Vec3 onArch = arch[arch.size() * size_t(2 + i) / 6].m_vWorld;
            f.m_vPosition = gfx::Vec3(onArch.x, onArch.y, 0.75f);
            // Position, rotation and axis are set to values a default would not give, so a load
            // that fails to put them back shows in the byte comparison. The axis has unit length,
            // as 0.36 + 0.64 = 1.
            f.m_matRotation.m[0][1] = 0.25f;
            f.m_vAxisZ = gfx::Vec3(0, 0.6f, 0.8f);
            app.m_vecAbutments.back().m_vPosition = gfx::Vec3(0, 0, 1.1f);
        }
        app.m_vecCrowns[0].m_vPosition = gfx::Vec3(0.5f, -1.25f, 1.9f);
        // A band narrower than the reset one: the outlines are cut by it.
        PanoramaAxialView* axial = pano()->GetAxialView();
        axial->m_curve.m_fThickness = 1.4f;
        // The offset curves follow from the thickness and have to be computed again after it
        // changes. The projection comes last because it needs the final band and the final implant
        // positions.
        axial->ComputeOffsetCurves();
        for (int i = 0; i < 2; ++i)
            ImplantProjection::ProjectImplant(pano()->GetAxialView()->m_curve, app, i);

        // Each entry is a kind, its points and its text. The code below picks entries by position:
        // 7 is the text, 8 the distance, 9 and 10 the 3D distance and angle. A new kind belongs at
        // the end, or those indices must move with it.
        const std::vector<PlanRecord> all = {
            {kMeasureArrow, {gfx::Vec3(0, 0, 0), gfx::Vec3(1, 1, 0)}, {}},
            {kMeasureRect, {gfx::Vec3(0, 0, 0), gfx::Vec3(1, 0, 0), gfx::Vec3(1, 1, 0), gfx::Vec3(0, 1, 0)}, {}},
            {kMeasureCircle, {gfx::Vec3(0.5f, 0.5f, 0), gfx::Vec3(1, 0.5f, 0)}, {}},
            {kMeasurePolygon, {gfx::Vec3(0, 0, 0), gfx::Vec3(1, 0, 0), gfx::Vec3(0.5f, 1, 0)}, {}},
            {kMeasureLines, {gfx::Vec3(0, 0, 0), gfx::Vec3(1, 2, 0), gfx::Vec3(2, 0, 0)}, {}},
            {kMeasureAngle3, {gfx::Vec3(1, 0, 0), gfx::Vec3(0, 0, 0), gfx::Vec3(0, 1, 0)}, {}},
            {kMeasureAngle4, {gfx::Vec3(0, 0, 0), gfx::Vec3(1, 0, 0), gfx::Vec3(0, 1, 0), gfx::Vec3(1, 2, 0)}, {}},
            {kMeasureText, {gfx::Vec3(0.2f, 0.3f, 0)}, QStringLiteral("mental foramen")},
            {kMeasureDistance, {gfx::Vec3(0, 0, 0), gfx::Vec3(0, 1.5f, 0)}, {}},
            {kMeasureDistance3D, {gfx::Vec3(0, 0, 0), gfx::Vec3(1, 1, 1)}, {}},
            {kMeasureAngle3D, {gfx::Vec3(1, 0, 0), gfx::Vec3(0, 0, 0), gfx::Vec3(0, 0, 1)}, {}},
        };
        MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
        // The MPR axial view receives all eleven records, so one view covers every kind in the
        // table, and its picture in screenshot() is taken with them present.
        for (const PlanRecord& r : all) {
            MeasurementRecord m;
            ASSERT_TRUE(FromPlanRecord(r, m));
            mpr->GetAxialView()->m_vecMeasurements.push_back(m);
        }
        // The same text note goes to the coronal view and, further down, to a cross-section view,
        // so a load that mixed up the views would change the encoded plan.
        MeasurementRecord note;
        ASSERT_TRUE(FromPlanRecord(all[7], note));
        mpr->GetCoronalView()->m_vecMeasurements.push_back(note);
        // The panorama and cross-section work spaces' views keep theirs too.
        MeasurementRecord distance;
        ASSERT_TRUE(FromPlanRecord(all[8], distance));
        pano()->GetPanoramaView()->Measure().m_vecMeasurements.push_back(distance);
        pano()->GetCrossSection0View()->Measure().m_vecMeasurements.push_back(note);
        ASSERT_NE(cross(), nullptr);
        cross()->GetCrossSection4View()->Measure().m_vecMeasurements.push_back(distance);
        // The panorama 3D view keeps its 3D distance and angle.
        for (const PlanRecord& r : {all[9], all[10]}) {
            MeasurementRecord m;
            ASSERT_TRUE(FromPlanRecord(r, m));
            pano()->GetVolumeView()->m_vecMeasurements.push_back(m);
        }

        // The rotation is a unit quaternion, 0.04 + 0.01 + 0.95 = 1, so normalising it on the way
        // would leave it as it is up to rounding.
        app.m_pCamera[0]->m_vCenter = gfx::Vec3(0.1f, 0.2f, -0.3f);
        app.m_pCamera[0]->m_qRotation = gfx::Quaternion(0.2f, 0.1f, 0, 0.974679f);
        // The damaged file test searches the encoded plan for this zoom as the text 7.5, so a
        // change here has to be made there too.
        pano()->GetVolumeView()->m_fZoom = 7.5f;
    }

    // Members are destroyed in reverse order, so the window goes before the application it was
    // built on, then the temporary base folder, and pathsAfter last of these. Keep this order when
    // adding members.
    test::DefaultPathsAfter pathsAfter;
    test::TempBase base;
    solvaneApp app;
    std::unique_ptr<solvaneViewer> window;
    QString sample;
    // Stays false unless the whole setup succeeded; REQUIRE_STUDY turns that into a skipped test.
    bool ready = false;
    std::vector<Shown> shown;
    // The reply given to every question box until a test changes it.
    QMessageBox::StandardButton questionAnswer = QMessageBox::Yes;
};

// A macro and not a helper function, because GTEST_SKIP returns from the function it is written in
// and so has to expand inside the test body.
#define REQUIRE_STUDY(env)                                                                                    \
    if (!(env).ready)                                                                                          \
    GTEST_SKIP() << "sample study or GL not available"

} // namespace

// The full round trip: build a plan, save it through the dialog, close the study, load the file,
// and compare. Equal encoded bytes cover what the file holds; meshes, outlines, tubes, taken teeth
// and a screenshot are checked apart because the program rebuilds them after the load.
TEST(ProjectStudy, SaveCloseLoadGivesTheSamePlan)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    env.makePlan();
    const QString comment = QStringLiteral("Two fixtures on the left, crown on the first.");
    const QByteArray before = env.planBytes(comment);
    const QImage shotBefore = env.screenshot();
    // What the views draw each implant from: the placed meshes and the
    // outlines on the panorama.
    struct Drawn
    {
        size_t fixtureMesh, abutmentMesh;
        std::vector<gfx::Vec3> fixtureOutline, abutmentOutline;
    };
    std::vector<Drawn> drawnBefore;
    // Fixture i and abutment i belong to one implant, so a single index serves both lists.
    for (size_t i = 0; i < env.app.m_vecFixtures.size(); ++i)
        drawnBefore.push_back({env.app.m_vecFixtures[i].m_vecMesh.size(), env.app.m_vecAbutments[i].m_vecMesh.size(),
                               env.app.m_vecFixtures[i].m_vecPanoOutline, env.app.m_vecAbutments[i].m_vecPanoOutline});
    ASSERT_EQ(drawnBefore.size(), 2u);
    for (const Drawn& d : drawnBefore) {
        ASSERT_GT(d.fixtureMesh, 0u);
        ASSERT_GT(d.abutmentMesh, 0u);
        ASSERT_FALSE(d.fixtureOutline.empty()) << "the fixtures stand on the arch";
        ASSERT_FALSE(d.abutmentOutline.empty());
    }
    const size_t crownMesh = env.app.m_vecCrowns[0].m_vecMesh.size();
    ASSERT_GT(crownMesh, 0u);

    MainToolManager* tools = env.window->GetMainToolManager();
    // Cleared first, so that finding it true afterwards proves that this save set it.
    tools->m_bProjectSaved = false;
    QString saved;
    {
        // The dialog already has its picture of the window once constructed, before any field is
        // filled in.
        ProjectSaveDlg dlg(tools);
        EXPECT_FALSE(dlg.m_pixmapScreen.isNull());
        // The name holds a parent folder step and a separator. The file is expected directly in
        // the patient folder under the name SafeFileNamePart makes of it, so typed text cannot
        // choose another folder.
        dlg.m_lineEditFileName->setText(QStringLiteral("../plan/one"));
        dlg.m_textComment->setPlainText(comment);
        dlg.SaveAs();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(tools->m_bProjectSaved);
    const QString folder = ProjectPatientFolder(env.base.path(), QDate::currentDate().toString("yyyyMMdd"),
                                                env.app.m_studyInfo.patientId, env.app.m_studyInfo.patientName);
    saved = QDir(folder).filePath(SafeFileNamePart("../plan/one") + ".xml");
    ASSERT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
    EXPECT_TRUE(QFileInfo::exists(ProjectImagePath(saved)));
    ASSERT_FALSE(env.shown.empty());
    EXPECT_EQ(env.shown.back().title, "Save complete");

    // Close the study, then load the project from its preview's file.
    env.app.CloseStudy();
    EXPECT_EQ(env.app.m_bStudyLoaded, 0);
    EXPECT_TRUE(env.app.m_vecFixtures.empty());
    env.shown.clear();
    // Two history entries and a cursor at 2 are planted here, so the empty history and the cursor
    // at 0 checked below must come from the load.
    env.app.m_vecNerveHistory.resize(2);
    env.app.m_nNerveHistoryCursor = 2;
    const ProjectLoadResult result = LoadProjectFile(saved, env.app, env.window.get());
    EXPECT_EQ(result, ProjectLoadResult::Complete);
    for (const Shown& s : env.shown)
        ADD_FAILURE() << "shown: " << s.title.toStdString() << ": " << s.text.toStdString();
    EXPECT_EQ(env.app.m_bStudyLoaded, 1);
    // Encoding the restored plan again must give the same bytes as before the save. As
    // std::string, gtest can print both texts when they differ.
    EXPECT_EQ(env.planBytes(comment).toStdString(), before.toStdString());
    ASSERT_EQ(env.app.m_vecCrowns.size(), 2u);
    // Every implant is drawn again: placed meshes, and outlines on the
    // panorama where they were.
    ASSERT_EQ(env.app.m_vecFixtures.size(), drawnBefore.size());
    // Outlines match when they have the same number of points and each pair lies within 1e-4,
    // which leaves room for rounding in the recomputed coordinates.
    const auto sameOutline = [](const std::vector<gfx::Vec3>& a, const std::vector<gfx::Vec3>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (gfx::Vec3Length(a[k] - b[k]) > 1e-4f)
                return false;
        return true;
    };
    for (size_t i = 0; i < drawnBefore.size(); ++i) {
        const FixtureObject& f = env.app.m_vecFixtures[i];
        const AbutmentObject& a = env.app.m_vecAbutments[i];
        EXPECT_EQ(f.m_bPlaced, 1) << i;
        EXPECT_EQ(f.m_vecMesh.size(), drawnBefore[i].fixtureMesh) << i;
        EXPECT_EQ(a.m_vecMesh.size(), drawnBefore[i].abutmentMesh) << i;
        EXPECT_TRUE(sameOutline(f.m_vecPanoOutline, drawnBefore[i].fixtureOutline)) << i;
        EXPECT_TRUE(sameOutline(a.m_vecPanoOutline, drawnBefore[i].abutmentOutline)) << i;
    }
    EXPECT_EQ(env.app.m_vecCrowns[0].m_vecMesh.size(), crownMesh);
    EXPECT_EQ(env.app.m_vecFixtures[0].m_bLockCrown, 1);
    // The canals are drawn again, their old point history gone; the teeth
    // of the two fixtures are taken.
    ASSERT_EQ(env.app.m_vecNerves.size(), 2u);
    for (const NerveCanal& canal : env.app.m_vecNerves) {
        // The tube holds 324 entries for each sample but two: 10 samples would give 8 * 324 =
        // 2592. With exactly two samples both sides would be 0, which the check for an empty tube
        // rules out.
        EXPECT_EQ(canal.m_tube.size(), (canal.m_samples.size() - 2) * 324);
        EXPECT_FALSE(canal.m_tube.empty());
        EXPECT_FALSE(canal.m_panoTube.empty());
    }
    EXPECT_TRUE(env.app.m_vecNerveHistory.empty());
    EXPECT_EQ(env.app.m_nNerveHistoryCursor, 0);
    PanoramaManager* manager = env.window->GetPanoramaManager();
    // Teeth 3 and 4 are those makePlan used; 5 is asked as well, so that an answer of true for
    // everything would fail.
    EXPECT_TRUE(manager->IsToothImplanted(3));
    EXPECT_TRUE(manager->IsToothImplanted(4));
    EXPECT_FALSE(manager->IsToothImplanted(5));
    EXPECT_EQ(env.pano()->GetPanoramaView()->Measure().m_vecMeasurements.size(), 1u);
    EXPECT_EQ(env.cross()->GetCrossSection4View()->Measure().m_vecMeasurements.size(), 1u);
    const std::vector<MeasurementRecord>& volume = env.pano()->GetVolumeView()->m_vecMeasurements;
    ASSERT_EQ(volume.size(), 2u);
    EXPECT_EQ(volume[0].m_nKind, kMeasureDistance3D);
    ASSERT_EQ(volume[0].m_distance3D.m_points.size(), 2u);
    EXPECT_EQ(volume[0].m_distance3D.m_points[1].m_vPos, gfx::Vec3(1, 1, 1));
    EXPECT_EQ(volume[1].m_nKind, kMeasureAngle3D);
    ASSERT_EQ(volume[1].m_angle3D.m_points.size(), 3u);
    EXPECT_EQ(volume[1].m_angle3D.m_points[2].m_vPos, gfx::Vec3(0, 0, 1));

    // What the clinician sees is the same: the slice with its measurements
    // differs by no more than rendering noise, while dropping the
    // measurements would show.
    const QImage shotAfter = env.screenshot();
    ASSERT_FALSE(shotAfter.isNull());
    // Both pictures come from the same detached view at the same size, so they can be compared
    // pixel by pixel. If the first capture had failed, the difference would be 1e9 and this check
    // would fail.
    EXPECT_LT(StudyProject::meanDifference(shotBefore, shotAfter), 0.5);
    env.window->GetMPRManager()->GetMPRWidget()->GetAxialView()->m_vecMeasurements.clear();
    EXPECT_GT(StudyProject::meanDifference(shotBefore, env.screenshot()), 0.5);

    // The restored implants hold the panel's choosers until the implant work
    // space is entered; its entry refills them for the current fixture.
    EXPECT_TRUE(env.app.m_bImplantsRestored);
    // Work space 0 is asked for, but with implant mode on the switch is expected to end in work
    // space 2.
    env.app.m_bImplantMode = 1;
    env.window->SwitchWorkspace(0);
    EXPECT_EQ(env.app.m_nWorkspace, 2);
    EXPECT_FALSE(env.app.m_bImplantsRestored);
    EXPECT_EQ(env.pano()->m_pProductCombo->currentText(), env.app.m_curFixtureInfo.m_strProduct);
    EXPECT_EQ(env.pano()->m_pLengthCombo->currentText(), env.app.m_curFixtureInfo.m_strLength);
}

// What cannot be put back is named in the one report of the load, the
// panorama work space's own list of implants it could not re-create
// included, and the parts after it still land where they belong.
TEST(ProjectStudy, ALoadNamesEveryPartItCouldNotRestore)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    env.makePlan();
    // The changes are made to a gathered copy and written to a file; the running program keeps the
    // plan from makePlan until the load replaces it.
    ProjectPlan plan = GatherProjectPlan(env.app, env.ws(), QString());
    ASSERT_EQ(plan.fixtures.size(), 2u);
    ASSERT_EQ(plan.crowns.size(), 2u);
    // No catalogue entry carries this product name, so the first fixture cannot be created again
    // and its tooth, 3, must end up free.
    plan.fixtures[0].product = QStringLiteral("No Such Product");
    // The crowns now differ in x, 0.5 for the first and 1.5 for the second, so the one that
    // survives can be recognised after it has moved to index 0.
    plan.crowns[1].position = gfx::Vec3(1.5f, -1.25f, 1.9f);
    // The 3D view shows no 2D distance; its 3D distance and angle still come back.
    std::vector<PlanView>& views = plan.tabs[PlanTabImplant].views;
    const auto volume = std::find_if(views.begin(), views.end(),
                                     [](const PlanView& v) { return v.name == QLatin1String("VolumeView"); });
    ASSERT_NE(volume, views.end());
    ASSERT_EQ(volume->records.size(), 2u);
    // This becomes the third record of a view that already has its 3D distance and angle, so
    // exactly one measurement should be reported and two kept.
    volume->records.push_back({kMeasureDistance, {gfx::Vec3(0, 0, 0), gfx::Vec3(1, 0, 0)}, {}});
    QTemporaryDir dir;
    const QString path = dir.filePath("part.xml");
    QString reason;
    // The writer takes a preview picture along with the plan. A blank 8 by 8 image will do, since
    // nothing in this test looks at it.
    ASSERT_TRUE(WriteProjectFiles(path, EncodeProjectPlan(plan, true), QImage(8, 8, QImage::Format_RGB32), reason));

    env.shown.clear();
    // Incomplete and not Failed: the parts that can be restored are in place, and the one message
    // lists the rest.
    EXPECT_EQ(LoadProjectFile(path, env.app, env.window.get()), ProjectLoadResult::Incomplete);
    QStringList titles;
    for (const auto& m : env.shown)
        titles << m.title + ": " + m.text;
    ASSERT_EQ(env.shown.size(), 1u) << "one report, not one per work space: " << titles.join(" | ").toStdString();
    const QString text = env.shown[0].text;
    EXPECT_TRUE(text.contains("No Such Product")) << text.toStdString();
    EXPECT_TRUE(text.contains("crown 0")) << text.toStdString();
    EXPECT_TRUE(text.contains("1 measurement(s) of the panorama view VolumeView")) << text.toStdString();
    EXPECT_EQ(env.pano()->GetVolumeView()->m_vecMeasurements.size(), 2u);
    // The load has already taken the panorama manager's list into its own report, so nothing may
    // remain that could be told a second time.
    EXPECT_TRUE(env.window->GetPanoramaManager()->TakeLoadProblems().isEmpty());

    // The second fixture and its crown moved up to index 0 together.
    ASSERT_EQ(env.app.m_vecFixtures.size(), 1u);
    // Tooth 4 was the second fixture's, which shows that the surviving one moved up and not that
    // the first was restored with another product.
    EXPECT_EQ(env.app.m_vecFixtures[0].m_info.m_strID, "4");
    EXPECT_NEAR(env.app.m_vecFixtures[0].m_vPosition.x, plan.fixtures[1].position.x, 1e-5);
    ASSERT_EQ(env.app.m_vecCrowns.size(), 1u);
    EXPECT_FLOAT_EQ(env.app.m_vecCrowns[0].m_vPosition.x, 1.5f);
    EXPECT_FALSE(env.window->GetPanoramaManager()->IsToothImplanted(3));
    EXPECT_TRUE(env.window->GetPanoramaManager()->IsToothImplanted(4));
}

// The panorama band's thickness comes back with the plan; a file without it
// (every older one), or with one no band of the study can have, opens with
// the reset band.
TEST(ProjectStudy, TheBandThicknessComesBackAndOlderFilesKeepTheResetBand)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    PanoramaAxialView* axial = env.pano()->GetAxialView();
    const float reset = axial->m_curve.m_fThickness;
    // The expected values below lean on this reset thickness, so the test stops here if the study
    // opens with another one.
    ASSERT_FLOAT_EQ(reset, 2.0f);
    axial->m_curve.m_fThickness = 0.8f;
    axial->ComputeOffsetCurves();
    const ProjectPlan plan = GatherProjectPlan(env.app, env.ws(), QString());
    ASSERT_FLOAT_EQ(plan.curveThickness, 0.8f);
    QTemporaryDir dir;
    struct Case
    {
        // One file to load: the thickness written into it and the thickness the open view must
        // have afterwards.
        const char* name;
        float inFile; // 0: no attribute
        float expected;
    };
    const Case cases[] = {{"kept", 0.8f, 0.8f}, {"older file", 0.0f, reset}, {"wider than the study", 1e6f, reset}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPlan p = plan;
        p.curveThickness = c.inFile;
        // The address difference is the case's index, which names the files band0.xml, band1.xml
        // and band2.xml.
        const QString path = dir.filePath(QStringLiteral("band%1.xml").arg(int(&c - cases)));
        QString reason;
        ASSERT_TRUE(WriteProjectFiles(path, EncodeProjectPlan(p, true), QImage(8, 8, QImage::Format_RGB32), reason));
        // Before each load the band is set to 1.7, which is none of the expected values, so a load
        // that left the thickness alone would fail in every case.
        axial->m_curve.m_fThickness = 1.7f;
        axial->ComputeOffsetCurves();
        EXPECT_EQ(LoadProjectFile(path, env.app, env.window.get()), ProjectLoadResult::Complete);
        const PanoramaCurveState& curve = axial->m_curve;
        EXPECT_FLOAT_EQ(curve.m_fThickness, c.expected);
        // The band drawn is the band kept: its offset curves stand that far apart.
        ASSERT_FALSE(curve.m_vecOffsetCurve1.empty());
        // The two curves' first points lie opposite each other, and their distance in x and y is
        // the whole thickness: a band of 0.8 gives 0.8, not 0.4.
        const gfx::Vec3 across = curve.m_vecOffsetCurve1[0].m_vWorld - curve.m_vecOffsetCurve2[0].m_vWorld;
        EXPECT_NEAR(std::hypot(across.x, across.y), c.expected, 1e-4);
        EXPECT_EQ(curve.m_vecControlPoints.size(), plan.curvePoints.size());
    }
}

// The crop settings travel with the project, and the load has to read the study again to apply
// them even though the same study is already open uncropped.
TEST(ProjectStudy, ACropReloadsTheStudyCropped)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    auto voxels = [&] {
        const int* d = env.app.m_volumeInfo.dims;
        // The first factor is widened so that the whole product is computed in 64 bits: 2048 *
        // 1024 * 1024 is already one more than a 32-bit int can hold.
        return qint64(d[0]) * d[1] * d[2];
    };
    const qint64 full = voxels();
    // Setting the fields does not crop the open volume; they are set here so that the gathered
    // plan carries them.
    env.app.m_bCropEnabled = 1;
    const float crop[6] = {10, 90, 10, 90, 10, 90};
    std::copy(std::begin(crop), std::end(crop), env.app.m_fCropPercent);
    QTemporaryDir dir;
    const QString path = dir.filePath("crop.xml");
    QString reason;
    ASSERT_TRUE(WriteProjectFiles(path, EncodeProjectPlan(GatherProjectPlan(env.app, env.ws(), QString()), true),
                                  QImage(8, 8, QImage::Format_RGB32), reason));
    // The settings are cleared again, so the values checked after the load can have come from the
    // file alone.
    env.app.m_bCropEnabled = 0;
    std::fill(std::begin(env.app.m_fCropPercent), std::end(env.app.m_fCropPercent), 0.0f);

    EXPECT_EQ(LoadProjectFile(path, env.app, env.window.get()), ProjectLoadResult::Complete);
    EXPECT_EQ(env.app.m_bCropEnabled, 1);
    EXPECT_EQ(env.app.m_fCropPercent[5], 90.0f);
    EXPECT_EQ(env.app.m_bStudyLoaded, 1);
    // A smaller voxel count proves that the volume itself was read again, not just that the
    // settings were copied back.
    EXPECT_LT(voxels(), full);
}

// The project's study loaded again brings the map mesh in from the base
// folder's "Data/Map.stl".
TEST(ProjectStudy, ALoadedStudyBringsTheMapMeshIn)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    // A single triangle with its normal along z. The three corners differ, so the checks below can
    // tell which one they read.
    const std::vector<test::StlFacet> map = {
        {{0, 0, 1}, {{-1.5f, 0.25f, 0.5f}, {2.0f, 0.25f, 0.5f}, {0.0f, 3.75f, 0.5f}}}};
    QDir().mkpath(env.base.filePath("Data"));
    QFile file(env.base.filePath("Data/Map.stl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::BinaryStl(map, 1));
    // Closed before the load, so that the bytes are written out and not still in this file's
    // buffer.
    file.close();
    QTemporaryDir dir;
    const QString path = dir.filePath("map.xml");
    QString reason;
    ASSERT_TRUE(WriteProjectFiles(path, EncodeProjectPlan(GatherProjectPlan(env.app, env.ws(), QString()), true),
                                  QImage(8, 8, QImage::Format_RGB32), reason));
    // Closed, so that the project reads its study again.
    env.app.CloseStudy();
    ASSERT_TRUE(env.app.m_vecMapVertices.empty());

    EXPECT_EQ(LoadProjectFile(path, env.app, env.window.get()), ProjectLoadResult::Complete);
    EXPECT_EQ(env.app.m_bStudyLoaded, 1);
    // One facet gives three vertices in file order. The third is (0, 3.75, 0.5), and the facet's
    // normal is expected on the vertex itself.
    ASSERT_EQ(env.app.m_vecMapVertices.size(), 3u);
    EXPECT_EQ(env.app.m_vecMapVertices[2].y, 3.75f);
    EXPECT_EQ(env.app.m_vecMapVertices[2].nz, 1.0f);
}

// Each bad file must be refused before anything in the open study is touched: one error message,
// the study still loaded, and the plan encoding to the same bytes as before.
TEST(ProjectStudy, ADamagedOrForeignFileChangesNothing)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    env.makePlan();
    const QByteArray before = env.planBytes(QString());
    QTemporaryDir dir;
    const QByteArray good = EncodeProjectPlan(GatherProjectPlan(env.app, env.ws(), QString()), true);

    ProjectPlan otherStudy = GatherProjectPlan(env.app, env.ws(), QString());
    otherStudy.studyPath = dir.filePath("no-such-study/DICOMDIR");
    // In order: a file cut off halfway, one with another root name, one with a zoom that is not a
    // number, and a well-formed plan whose study does not exist. Each replace works on a copy,
    // since it changes the array in place. If the searched text were missing, the file would stay
    // good and the expected failure would not come.
    const QByteArray cases[] = {
        good.left(good.size() / 2),
        QByteArray(good).replace("ProjectSaveData", "Other"),
        QByteArray(good).replace("zoom=\"7.5\"", "zoom=\"nan\""),
        EncodeProjectPlan(otherStudy, true),
    };
    for (const QByteArray& bytes : cases) {
        const QString path = dir.filePath("bad.xml");
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        env.shown.clear();
        EXPECT_EQ(LoadProjectFile(path, env.app, env.window.get()), ProjectLoadResult::Failed);
        ASSERT_EQ(env.shown.size(), 1u);
        EXPECT_EQ(env.shown[0].title, "File Open Error");
        EXPECT_EQ(env.app.m_bStudyLoaded, 1);
        // Compared after every case, so a change made by one bad file is caught before the next is
        // tried.
        EXPECT_EQ(env.planBytes(QString()), before);
    }
}

// The project's picture is the main window as it stands on the screen, the
// views' pictures included, in the dialog and in the saved JPEG.
TEST(ProjectStudy, TheProjectPictureIsTheWindowAsShown)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    env.makePlan();
    env.window->resize(1600, 1000);
    env.window->show();
    QElapsedTimer t;
    t.start();
    // Until the window is exposed there is nothing on the screen to compare with. The loop gives
    // up after 30 seconds so that a missing display cannot hang the run.
    while ((!env.window->windowHandle() || !env.window->windowHandle()->isExposed()) && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    env.window->SwitchWorkspace(1);
    PanoramaVolumeView* view = env.pano()->GetVolumeView();
    // The work space shows its views from the event loop: waited for, not timed.
    t.restart();
    while (!view->isVisible() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Its 3D tool box open: a panel standing over the 3D view.
    env.pano()->m_p3DToolButton->click();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    env.window->GetPanoramaManager()->UpdateViews(0, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->isVisible());
    // The 3D view's rectangle in main window coordinates. It is used to index pixels in both
    // pictures, so they must have one pixel per window unit.
    const QRect area(view->mapTo(env.window.get(), QPoint()), view->size());
    // The reference is read back from the screen itself, independently of the dialog's own grab,
    // and converted to the same pixel format.
    const QImage screen = env.window->screen()->grabWindow(env.window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull());

    MainToolManager* tools = env.window->GetMainToolManager();
    ProjectSaveDlg dlg(tools);
    const QImage grab = dlg.m_pixmapScreen.toImage().convertToFormat(QImage::Format_RGB32);
    // Equal sizes make window coordinates valid as pixel coordinates in the grab, which the
    // measurements below rely on.
    ASSERT_EQ(grab.size(), env.window->size());
    // Noise differs from pixel to pixel; a picture of the jaw mostly does not.
    const auto roughness = [&](const QImage& im) {
        double sum = 0;
        int n = 0;
        for (int y = area.top(); y < area.bottom(); y += 2)
            for (int x = area.left(); x < area.right() - 1; x += 2) {
                const QRgb a = im.pixel(x, y), b = im.pixel(x + 1, y);
                sum += std::abs(qGray(a) - qGray(b));
                ++n;
            }
        return n ? sum / n : 1e9;
    };
    const auto difference = [&](const QImage& a, const QImage& b) {
        return StudyProject::meanDifference(a.copy(area), b.copy(area));
    };
    // Counts pixels brighter than grey 60 on a grid of every fourth column and row. Without this,
    // a wholly black view would pass the roughness check.
    int lit = 0;
    for (int y = area.top(); y < area.bottom(); y += 4)
        for (int x = area.left(); x < area.right(); x += 4)
            lit += qGray(grab.pixel(x, y)) > 60;
    EXPECT_GT(lit, 100) << "the 3D view's jaw is in the picture";
    EXPECT_LT(roughness(grab), 12.0);
    EXPECT_LT(difference(grab, screen), 8.0) << "the picture is what the screen shows";
    // The tool box open over the 3D view is in the picture as on the
    // screen, not the view's frame under it.
    QWidget* box = env.pano()->m_p3DToolBox;
    ASSERT_TRUE(box && box->isVisible());
    // Just the part of the tool box that overlaps the 3D view is compared. The box is small next
    // to the view, so its absence could be lost in the average over the whole area.
    const QRect boxArea = QRect(box->mapTo(env.window.get(), QPoint()), box->size()) & area;
    ASSERT_FALSE(boxArea.isEmpty()) << "the tool box is not over the 3D view";
    EXPECT_LT(StudyProject::meanDifference(grab.copy(boxArea), screen.copy(boxArea)), 8.0)
        << "the tool box over the 3D view is not in the picture as shown";

    // The saved JPEG is that picture.
    dlg.m_lineEditFileName->setText(QStringLiteral("picture"));
    dlg.SaveAs();
    const QString folder = ProjectPatientFolder(env.base.path(), QDate::currentDate().toString("yyyyMMdd"),
                                                env.app.m_studyInfo.patientId, env.app.m_studyInfo.patientName);
    const QImage saved(ProjectImagePath(QDir(folder).filePath("picture.xml")));
    ASSERT_EQ(saved.size(), grab.size());
    // JPEG loses some detail, so the saved picture may differ slightly, within a tighter limit
    // than the comparison with the screen.
    EXPECT_LT(difference(saved.convertToFormat(QImage::Format_RGB32), grab), 4.0);
}

// A save into a project folder that cannot be made says which folder, and
// why, and writes nothing: it said "No such file or directory" of the file.
TEST(ProjectStudy, AProjectFolderThatCannotBeMadeIsToldWithWhy)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    const QString projects = env.base.filePath("ProjectFiles");
    const QString day = QDir(projects).filePath(QDate::currentDate().toString("yyyyMMdd"));
    // Each case puts something that is not a folder on the way to the patient folder: a plain file
    // at the projects level, or a dangling link one level below.
    const struct
    {
        const char* what;
        QString inTheWay; // a file there, else a link to nothing
        bool file;
    } cases[] = {{"a file where the projects' folder goes", projects, true},
                 {"a link to nothing where the day's folder goes", day, false}};
    MainToolManager* tools = env.window->GetMainToolManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // removeRecursively also succeeds when the folder is not there, so the first round passes.
        // A plain file or a link in that place is what the separate remove below deals with.
        ASSERT_TRUE(QDir(projects).removeRecursively() && !QFileInfo::exists(projects));
        QFile::remove(projects);
        // The parent of the obstacle has to exist first: the base folder in the first case, the
        // projects folder in the second.
        QDir().mkpath(QFileInfo(c.inTheWay).path());
        if (c.file) {
            QFile f(c.inTheWay);
            // write returns the number of bytes taken, and the text is 12 bytes long.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("not a folder") == 12);
        } else {
            // The link's target lies under a share folder that does not exist. The check further
            // down that share is still missing shows that the save did not create folders through
            // the link.
            ASSERT_TRUE(QFile::link(env.base.filePath("share/unmounted"), c.inTheWay));
        }
        env.shown.clear();
        tools->m_bProjectSaved = false;
        {
            ProjectSaveDlg dlg(tools);
            dlg.m_lineEditFileName->setText("plan");
            dlg.SaveAs();
            EXPECT_NE(dlg.result(), QDialog::Accepted);
        }
        EXPECT_FALSE(tools->m_bProjectSaved);
        ASSERT_EQ(env.shown.size(), 1u);
        const QString folder = ProjectPatientFolder(env.base.path(), QDate::currentDate().toString("yyyyMMdd"),
                                                    env.app.m_studyInfo.patientId, env.app.m_studyInfo.patientName);
        const QString& text = env.shown[0].text;
        EXPECT_EQ(env.shown[0].title, QStringLiteral("File Write Error"));
        // The message must name both the folder that was wanted and the obstacle, which may sit
        // several levels above it.
        EXPECT_TRUE(text.startsWith(QStringLiteral("The project folder %1 cannot be made: %2 is there and is not a folder")
                                        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(c.inTheWay))))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("No such file"))) << text.toStdString();
        EXPECT_EQ(QFileInfo(c.inTheWay).isSymLink(), !c.file) << "what was in the way is left as it was";
        EXPECT_FALSE(QFileInfo::exists(env.base.filePath("share")));
        // The obstacle is cleared so that the next case can build its own.
        QFile::remove(c.inTheWay);
    }
}

// A save into a project folder that another program keeps locked fails
// once the wait is over, naming the folder: nothing is written, nothing is
// told as saved, and the plan stays in the viewer, unsaved. The wait is the
// test's: it gives up when first asked.
TEST(ProjectStudy, AProjectFolderLockedByAnotherProgramLeavesThePlanUnsaved)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    if (!FolderHolder::Available())
        GTEST_SKIP() << "no flock program here";
    env.makePlan();
    const QString folder = ProjectPatientFolder(env.base.path(), QDate::currentDate().toString("yyyyMMdd"),
                                                env.app.m_studyInfo.patientId, env.app.m_studyInfo.patientName);
    // The folder is made beforehand because the holder needs an existing one to lock. The save
    // then fails on the lock and not on a missing folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    FolderHolder holder;
    ASSERT_TRUE(holder.Hold(folder));
    // Has to exist before the save starts, as it takes the place of the real wait and counts how
    // often it is consulted.
    CountedLockWait wait(1);
    MainToolManager* tools = env.window->GetMainToolManager();
    tools->m_bProjectSaved = false;
    env.shown.clear();
    {
        ProjectSaveDlg dlg(tools);
        dlg.m_lineEditFileName->setText("plan");
        dlg.SaveAs();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
    // Exactly one request shows that the save did meet the lock, and that it stopped once told to
    // give up.
    EXPECT_EQ(wait.asked, 1);
    EXPECT_FALSE(tools->m_bProjectSaved);
    ASSERT_EQ(env.shown.size(), 1u);
    EXPECT_EQ(env.shown[0].title, QStringLiteral("File Write Error"));
    EXPECT_TRUE(env.shown[0].text.contains(QDir::toNativeSeparators(folder))) << env.shown[0].text.toStdString();
    // Hidden files are listed too, so a temporary file left behind by the failed save would also
    // be caught.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    holder.Release();
}

// Drives the dialog's three ways of sending a study out: a copy of its files beside the project, a
// viewer package in a folder, and the same package handed to a burning program. The sections share
// their hooks and folders and run in order.
TEST(ProjectStudy, DicomSaveAndExportGoToTheirFolders)
{
    StudyProject env;
    REQUIRE_STUDY(env);
    env.makePlan();
    QTemporaryDir out;
    const QString copyTo = out.filePath("copy");
    QDir().mkpath(copyTo);
    QString folderAnswer;
    QStringList opened;
    ProjectSaveDlg::Hooks hooks;
    // The hooks capture by reference, so a later assignment to folderAnswer or exportChoice
    // changes the next answer without setting the hooks again. The fixture's destructor removes
    // them.
    hooks.chooseFolder = [&](const QString&) { return folderAnswer; };
    hooks.openFolder = [&](const QString& f) { opened << f; };
    // Answer 1 leads to the export into a folder, and 0, set further down, to the burning program.
    int exportChoice = 1;
    hooks.exportChoice = [&] { return exportChoice; };
    ProjectSaveDlg::SetHooks(hooks);
    MainToolManager* tools = env.window->GetMainToolManager();

    // A target inside the study's own folder is refused.
    {
        folderAnswer = env.sample + "/inside";
        ProjectSaveDlg dlg(tools);
        dlg.DICOMSaveCheck->setChecked(true);
        dlg.m_lineEditFileName->setText("plan");
        dlg.SaveAs();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(QFileInfo::exists(env.sample + "/inside"));
    }
    {
        folderAnswer = copyTo;
        ProjectSaveDlg dlg(tools);
        dlg.DICOMSaveCheck->setChecked(true);
        dlg.m_lineEditFileName->setText("plan");
        dlg.SaveAs();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(QFileInfo::exists(copyTo + "/IM0001"));
    EXPECT_TRUE(QFileInfo::exists(copyTo + "/plan.xml"));
    EXPECT_TRUE(QFileInfo::exists(copyTo + "/plan.jpg"));
    // One entry shows that the finished copy was opened once and that the refused attempt before
    // it opened nothing.
    EXPECT_EQ(opened, QStringList{copyTo});

    // Export to a folder.
    QDir().mkpath(env.base.filePath("Config"));
    const QString exportTo = out.filePath("export");
    // An earlier package with something in it, so that the replacement can be seen: the old entry
    // must be gone afterwards, not mixed with the new files.
    QDir().mkpath(exportTo + "/miniViewer/old");
    folderAnswer = exportTo;
    env.questionAnswer = QMessageBox::Yes; // replace the existing miniViewer
    {
        ProjectSaveDlg dlg(tools);
        dlg.ExportViewer->setChecked(true);
        dlg.m_lineEditFileName->setText("plan");
        dlg.SaveAs();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    const QString mini = exportTo + "/miniViewer";
    EXPECT_FALSE(QFileInfo::exists(mini + "/old"));
    EXPECT_TRUE(QFileInfo::exists(mini + "/solvane/info.xml"));
    EXPECT_TRUE(QFileInfo::exists(mini + "/solvane/info.jpg"));
    EXPECT_TRUE(QFileInfo::exists(mini + "/solvane/DicomComp.zip"));
    EXPECT_TRUE(QFileInfo::exists(mini + "/README.txt"));
    // After an export to a folder the staging folder is gone. The burn below differs: its staging
    // folder must stay, because the burning program reads from it.
    EXPECT_FALSE(QFileInfo::exists(ExportStagingFolder()));
    {
        QFile info(mini + "/solvane/info.xml");
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        EXPECT_FALSE(info.readAll().contains("<path>")); // the export's copy names no study path
    }

    // Burn: a stand-in burner gets the staging folder as its argument.
    const QString marker = out.filePath("burned.txt");
    const QString burner = out.filePath("burner.sh");
    {
        QFile script(burner);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes its first argument to a temporary name and then renames it, so the
        // marker appears with its full content and the wait below cannot read half of it. arg()
        // fills in each %1 and leaves the %s for printf.
        script.write(QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(marker).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    env.app.m_strBurnCdProgram = burner;
    exportChoice = 0;
    {
        ProjectSaveDlg dlg(tools);
        dlg.ExportViewer->setChecked(true);
        dlg.m_lineEditFileName->setText("plan");
        dlg.SaveAs();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    QElapsedTimer timer;
    timer.start();
    // The dialog accepts without waiting for the burning program to finish, so the marker is
    // polled for up to 60 seconds. Should it not appear, opening it below fails the test.
    while (!QFileInfo::exists(marker) && timer.elapsed() < 60000)
        QThread::msleep(20);
    QFile got(marker);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), ExportStagingFolder());
    EXPECT_TRUE(QFileInfo::exists(ExportStagingFolder() + "/solvane/info.xml"));

    // A missing burner is reported and the staging folder kept.
    env.app.m_strBurnCdProgram = out.filePath("no-burner");
    // Cleared so that the last message checked below belongs to this attempt.
    env.shown.clear();
    {
        ProjectSaveDlg dlg(tools);
        dlg.ExportViewer->setChecked(true);
        dlg.m_lineEditFileName->setText("plan");
        dlg.SaveAs();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
    ASSERT_FALSE(env.shown.empty());
    EXPECT_TRUE(env.shown.back().text.contains("could not be started"));
    EXPECT_TRUE(QFileInfo::exists(ExportStagingFolder() + "/solvane/info.xml"));
    // Both burn attempts leave the staging folder behind on purpose of the checks above, so the
    // test removes it itself.
    QDir(ExportStagingFolder()).removeRecursively();
}
