// One frame of the implant slice views read from the recording device: the
// order of the passes, the slab's clip mask, the part colours by selection
// and pick, and the glyph letters; and the undo record per kind of drag.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

#include "App/StudyFixture.h"
#include "DB/Framework/ToothPlacement.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/MPR/MprSliceCamera.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Device.h"
#include "solvaneViewer.h"

#include "ImplantViewTestSupport.h"

using gfx::Record;
using gfx::Vec3;

namespace {

// Gives the temporary base folder a copy of the Data tree, so that the fixture catalogue can be
// loaded from it. The sample study is left out, since the tests write their own series.
void CopyCatalogue(const solvane::test::TempBase& base)
{
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir from(QDir(binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : binary).filePath("Data"));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QLatin1String("SampleStudy")))
            continue;
        const QString target = QDir(base.filePath("Data")).filePath(from.relativeFilePath(f));
        // QFile::copy does not create folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
    // The paths are worked out again once the files are in place.
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
}

// The first four values of the draw's LineColor, or an empty vector if the draw has none. Callers
// check the size before they index the result.
std::vector<float> Colour(const Record& r)
{
    const auto it = r.params.find(QStringLiteral("LineColor"));
    return it == r.params.end() ? std::vector<float>() : std::vector<float>(it->second.begin(), it->second.begin() + 4);
}

// Sets up a study with two planted implants and both slice views, drawn by a recording device.
// Tests send mouse or key events to a view, or render a frame and read back its records.
class ImplantSliceFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        // A small volume, 40 x 40 x 24 voxels at a spacing of 0.5, so it spans 20 x 20 x 12.
        spec.cols = spec.rows = 40;
        spec.slices = 24;
        spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.5;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("frame"), spec)), 1);
        ASSERT_FALSE(env.app.m_vecFixtureCatalog.empty());
        pano = env.viewer->GetPanoramaManager();
        pano->m_fixtureSetting = env.app.m_vecFixtureCatalog.front();
        // Two implants: tooth 19 (selected) and one beside it.
        ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, 14, false));
        implanttest::PlantUpright(env.app.m_vecFixtures[0], Vec3(0.6f, 0, 0));
        ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, 15, false));
        implanttest::PlantUpright(env.app.m_vecFixtures[1], Vec3(0, 0, 0));
        // The flags of implant 0 are cleared by hand before implant 1 is selected, so that each
        // test starts with exactly one picked implant.
        env.app.m_vecFixtures[0].m_bSelected = env.app.m_vecFixtures[0].m_bHighlighted = 0;
        MprImplantSteps::SelectImplant(env.app, 1);
        env.app.m_bImplantMode = 1;
        env.app.m_nWorkspace = 2;
        PanoramaWidget* panel = pano->GetPanoramaWidget();
        axial = panel->GetImplantAxialView();
        coronal = panel->GetImplantCoronalView();
        for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(axial), static_cast<ImplantSliceView*>(coronal)}) {
            // Taken out of the panel, each view becomes a window of its own and keeps the 400 x
            // 300 size the tests count on. The first render sets up its camera, which Pixel needs.
            v->setParent(nullptr);
            v->resize(400, 300);
            v->show();
            v->RenderScene();
        }
    }
    void TearDown() override { ApplicationPathSetMgr::GetInstance()->InitBasePath(); }
    // Renders exactly one frame into an emptied record list. The result is a copy, so a later
    // frame does not change it.
    std::vector<Record> Frame(ImplantSliceView* v)
    {
        env.app.m_pDevice->clearRecords();
        v->RenderScene();
        return env.app.m_pDevice->records();
    }
    void Mouse(ImplantSliceView* v, QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        // Qt reports no causing button for a move; the buttons held down go in separately.
        // sendEvent is synchronous, so the view has handled the event when this returns.
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, v->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
    // Takes a point in the implant's own frame to a view pixel. It uses the camera as the view
    // last set it, so render the view first if the implant or its section has moved since.
    QPoint Pixel(ImplantSliceView* v, const Vec3& model, int implant = 1)
    {
        const gfx::Matrix m = env.app.m_vecFixtures[size_t(implant)].GetWorldMatrix();
        return v->Camera().WorldToScreen(model, &m).toPoint();
    }

    studytest::StudyEnv env{gfx::Device::Mode::Recording, CopyCatalogue};
    QTemporaryDir root;
    PanoramaManager* pano = nullptr;
    ImplantAxialView* axial = nullptr;
    ImplantCoronalView* coronal = nullptr;
};

} // namespace

TEST_F(ImplantSliceFrame, PassesRunInOrderWithTheSlabClippedAndTheOverlaysNot)
{
    for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(axial), static_cast<ImplantSliceView*>(coronal)}) {
        SCOPED_TRACE(v->metaObject()->className());
        const std::vector<Record> rec = Frame(v);
        // Stage of each draw: 0 background, 1 clipped slab and parts, 2 after the clip is off.
        std::vector<quint32> masks;
        // Each index keeps the first matching draw of the frame, and -1 means none has been seen
        // yet. The comparisons at the end use these indices as drawing order.
        int stage = 0, background = -1, slab = -1, parts = 0, ring = -1, axis = -1, glyph = -1;
        for (size_t i = 0; i < rec.size(); ++i) {
            const Record& r = rec[i];
            if (r.kind == Record::Kind::RenderState && r.state == gfx::RS_CLIPPLANEENABLE) {
                // The value is a bit mask of clip planes: 3 enables planes 0 and 1, the two sides
                // of the slab, and 0 turns clipping off.
                masks.push_back(r.value);
                stage = r.value == 3 ? 1 : 2;
            }
            if (r.kind != Record::Kind::Draw)
                continue;
            if (r.technique == QLatin1String("BackGround") && background < 0)
                background = int(i);
            if (r.technique == QLatin1String("Volume") && slab < 0) {
                slab = int(i);
                EXPECT_EQ(stage, 1);
            }
            const std::vector<float> c = Colour(r);
            // Parts are recognised as opaque triangle draws in mesh pass 4. They count only while
            // the clip is on, as they must be cut by the slab like the volume.
            if (r.technique == QLatin1String("Mesh") && r.pass == 4 && c.size() == 4 && c[3] == 1.0f &&
                r.primitive == gfx::PT_TRIANGLELIST) {
                if (stage == 1)
                    ++parts;
            }
            // The ring is the first translucent mesh draw, told from the parts by an alpha below
            // 0.5.
            if (r.technique == QLatin1String("Mesh") && c.size() == 4 && c[3] < 0.5f && ring < 0) {
                ring = int(i);
                EXPECT_EQ(stage, 2);
            }
            if (r.technique == QLatin1String("Mesh") && r.pass == 2 && r.primitive == gfx::PT_LINELIST && axis < 0) {
                axis = int(i);
                EXPECT_EQ(stage, 2);
            }
            if (r.technique == QLatin1String("MiniAxis") && glyph < 0)
                glyph = int(i);
        }
        // Clipping goes on once and off once. A missing 0 would cut the overlays, and a second 3
        // would mean that something was clipped after them.
        ASSERT_EQ(masks, (std::vector<quint32>{3, 0}));
        EXPECT_LT(background, slab);
        EXPECT_GE(parts, 2); // both fixtures, then their abutments
        EXPECT_LT(slab, ring);
        EXPECT_LT(ring, axis);
        EXPECT_LT(axis, glyph);
    }
}

TEST_F(ImplantSliceFrame, PartsAreGreenRedOrDarkRedBySelectionAndPick)
{
    // Collects the colours of the clipped part draws. Each call renders a new frame, so a flag
    // changed between two calls shows in the result.
    const auto colours = [&] {
        std::vector<std::vector<float>> out;
        bool clipped = false;
        for (const Record& r : Frame(axial)) {
            if (r.kind == Record::Kind::RenderState && r.state == gfx::RS_CLIPPLANEENABLE)
                clipped = r.value == 3;
            if (clipped && r.kind == Record::Kind::Draw && r.technique == QLatin1String("Mesh") && r.pass == 4)
                out.push_back(Colour(r));
        }
        return out;
    };
    using C = std::vector<std::vector<float>>;
    // The fixtures are drawn first, in list order.
    const auto fixtures = [&] {
        C c = colours();
        // The abutments drawn after the fixtures are cut off. With fewer than two draws, resize
        // would add empty colours and the comparison would fail.
        c.resize(2);
        return c;
    };
    // Implant 0 is unselected and green. Implant 1 is dark red while selected and picked; with
    // only the pick flag cleared it turns to full red.
    EXPECT_EQ(fixtures(), (C{{0, 1, 0, 1}, {0.6f, 0, 0, 1}}));
    env.app.m_vecFixtures[1].m_bHighlighted = 0;
    EXPECT_EQ(fixtures(), (C{{0, 1, 0, 1}, {1, 0, 0, 1}}));
}

// The letter of the axis end farthest from the viewer is left out.
TEST_F(ImplantSliceFrame, TheGlyphLeavesOutTheFarLetter)
{
    const std::vector<Record> rec = Frame(coronal);
    QStringList letters;
    for (const Record& r : rec)
        if (r.kind == Record::Kind::Text && r.text.size() == 1 && QStringLiteral("PALRHF").contains(r.text))
            letters << r.text;
    // The expected letters come from the view's own matrices and size, so the test holds for
    // whatever direction the coronal camera looks in.
    const MiniAxisFrame f = ComputeMiniAxisFrame(coronal->m_matWorld, coronal->m_matView, 400, 300);
    QStringList expected;
    for (const MiniAxisLetter& l : f.letters)
        if (l.visible)
            expected << l.text;
    // Six axis ends less the hidden one. Of the fixture line's two letters only "A" is also an
    // axis letter and passes the filter above, so removing the first "A" is enough.
    EXPECT_EQ(expected.size(), 5);
    // "A" and "B" of the fixture's line are drawn too; the glyph's letters follow them.
    letters.removeOne(QStringLiteral("A"));
    EXPECT_EQ(letters, expected);
}

// A drag files one move record only when it changed the fixture's pose.
TEST_F(ImplantSliceFrame, UndoRecordsPerKindOfDrag)
{
    const auto drag = [&](ImplantSliceView* v, QPoint from, QPoint to) {
        Mouse(v, QEvent::MouseMove, from, Qt::NoButton);
        Mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Multiplying before dividing makes the last of the four moves end exactly on the target,
        // whatever the integer rounding of the steps between.
        for (int i = 1; i <= 4; ++i)
            Mouse(v, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
        Mouse(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
        // Brings the camera and the overlays up to date for the next Pixel call.
        v->RenderScene();
    };
    // Counts are taken relative to this, as placing the implants may already have filed records.
    const int start = pano->m_placementHistory.Size();
    // A press and release without a move.
    const QPoint c = Pixel(axial, Vec3(0, 0, 0));
    Mouse(axial, QEvent::MouseButtonPress, c, Qt::LeftButton);
    Mouse(axial, QEvent::MouseButtonRelease, c, Qt::NoButton);
    EXPECT_EQ(pano->m_placementHistory.Size(), start);
    // Moving the picked fixture: one record with the pose from before.
    const Vec3 before = env.app.m_vecFixtures[1].m_vPosition;
    drag(axial, c, c + QPoint(25, 0));
    // An assert and not an expect, because the next lines read the record at index start.
    ASSERT_EQ(pano->m_placementHistory.Size(), start + 1);
    const auto* moved = dynamic_cast<const PlacementUndoData<FixtureUndoState>*>(
        pano->m_placementHistory.Record(start)->m_pPayload.get());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->m_state.m_vPosition, before);
    // Turning it by its ring: one record.
    coronal->RenderScene();
    const float r = implanttest::RingRadius(env.app.m_vecFixtures[1], 4);
    const auto table = ImplantSliceSteps::RingTable(ImplantCoronalConstants());
    // The table has radius 1.2, so r / 1.2 scales it to this fixture's ring. The drag goes from
    // entry 30 to entry 80, a turn of 50 degrees.
    drag(coronal, Pixel(coronal, table[30] * (r / 1.2f)), Pixel(coronal, table[80] * (r / 1.2f)));
    EXPECT_EQ(pano->m_placementHistory.Size(), start + 2);
    // Sliding the axial section by its trace off the fixture: the pose stays, no record.
    coronal->RenderScene();
    // 0.9 of the line's end point: still on the trace, but well away from the fixture in the
    // middle, which would otherwise be grabbed.
    const QPoint trace = Pixel(coronal, (env.app.m_vecFixtures[1].m_vGuideLine[0][0] * 0.9f));
    drag(coronal, trace, trace + QPoint(0, -30));
    EXPECT_EQ(pano->m_placementHistory.Size(), start + 2);
    // A drag on empty slice, which only unpicks: no record.
    drag(axial, QPoint(5, 5), QPoint(30, 30));
    EXPECT_EQ(pano->m_placementHistory.Size(), start + 2);
}

// Ctrl, Shift, Alt, F1 and F10 held together in the axial view open the team
// picture once; the coronal view has no such chord.
TEST_F(ImplantSliceFrame, TheFiveKeyChordOpensTheTeamPictureInTheAxialView)
{
    int opened = 0;
    // Sends the five keys as separate presses without modifier flags, then releases them all so
    // that the next chord starts with no key held.
    const auto chord = [&](ImplantSliceView* v) {
        for (int key : {Qt::Key_Alt, Qt::Key_F1, Qt::Key_Control, Qt::Key_Shift, Qt::Key_F10}) {
            // The picture is modal and would block inside sendEvent. A timer queued before the key
            // press runs in the dialog's own event loop, counts it and closes it.
            QTimer::singleShot(0, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    opened += modal->inherits("SoftwareTeamPic") ? 1 : 0;
                    modal->close();
                }
            });
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(v, &e);
        }
        for (int key : {Qt::Key_Alt, Qt::Key_F1, Qt::Key_Control, Qt::Key_Shift, Qt::Key_F10}) {
            QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(v, &e);
        }
        // Runs timers still waiting, which refer to local variables of the test and must not
        // outlive it.
        QCoreApplication::processEvents();
    };
    chord(axial);
    EXPECT_EQ(opened, 1);
    chord(coronal);
    EXPECT_EQ(opened, 1);
}
