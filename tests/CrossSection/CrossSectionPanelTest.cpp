// The cross-section panel and its section views on the recording device:
// the grid, maximising, the combos, the frame's passes, the nerve and
// measurement tools driven by mouse events.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>

#include "App/StudyFixture.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSection7View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
#include "CrossSectionPanelFixture.h"

using gfx::Vec3;

using namespace cstest;

// Read row by row the slots run 8 6 4 2 0 1 3 5 7: even slots lie before the centre with the
// farthest first, odd ones after it.
TEST_F(CrossSectionPanel, NineSectionGridInCurveOrderWithCentreInTheMiddle)
{
    CrossSectionWidget* panel = Panel();
    QGridLayout* grid = panel->CurrentGrid();
    ASSERT_TRUE(grid);
    const int slotAt[3][3] = {{8, 6, 4}, {2, 0, 1}, {3, 5, 7}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Columns 0 and 1 belong to the curve view and the panorama, so section columns start
            // at 2.
            QWidget* cell = CellAt(grid, row, 2 + col);
            ASSERT_TRUE(cell);
            EXPECT_EQ(panel->Section(slotAt[row][col])->parentWidget(), cell) << row << "," << col;
        }
    EXPECT_EQ(panel->GetAxialView()->parentWidget(), panel->AxialCell());
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(panel->AxialCell()), &r, &c, &rs, &cs);
    // QRect serves here as a tuple of column, row, column span and row span, so one comparison
    // covers all four.
    EXPECT_EQ(QRect(c, r, cs, rs), QRect(0, 0, 2, 2));
    grid->getItemPosition(grid->indexOf(panel->PanoramaCell()), &r, &c, &rs, &cs);
    EXPECT_EQ(QRect(c, r, cs, rs), QRect(0, 2, 2, 1));

    // Eight sections: curve and panorama share the top row; slot 7 has no place.
    panel->OnBnClickedChangeLayout();
    // The grid is asked for again, since the pointer taken before the layout change need not be
    // the current one.
    grid = panel->CurrentGrid();
    // Same curve order as before, cut after four: 8 6 4 2 on top, then 0 1 3 5. The centre section
    // therefore opens the second row.
    const int eight[2][4] = {{8, 6, 4, 2}, {0, 1, 3, 5}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            QWidget* cell = CellAt(grid, 1 + row, col);
            ASSERT_TRUE(cell);
            EXPECT_EQ(panel->Section(eight[row][col])->parentWidget(), cell);
        }
    // indexOf gives -1 for a widget that is not in the layout. Slot 7 keeps its view and parent
    // cell; the cell is just not placed.
    EXPECT_EQ(grid->indexOf(panel->Section(7)->parentWidget()), -1);
    grid->getItemPosition(grid->indexOf(panel->PanoramaCell()), &r, &c, &rs, &cs);
    EXPECT_EQ(QRect(c, r, cs, rs), QRect(2, 0, 2, 1));
    EXPECT_TRUE(panel->m_pWidthCombo);
    EXPECT_EQ(panel->m_pWidthCombo->count(), 4);

    // Back to nine, with the tool box rebuilt and the combos refilled.
    panel->OnBnClickedChangeLayout();
    // Row 1, column 3 is the middle of the nine sections: 2 columns to the left plus section
    // column 1.
    EXPECT_EQ(panel->Section(0)->parentWidget(), CellAt(panel->CurrentGrid(), 1, 3));
    ASSERT_TRUE(panel->m_pThicknessCombo);
    EXPECT_EQ(panel->m_pThicknessCombo->count(), 4);
}

TEST_F(CrossSectionPanel, MaximiseAndRestoreIdsAndCombos)
{
    CrossSectionWidget* panel = Panel();
    // Id 22 stands for section slot 4 and id 2, further down, for the curve view. RestoreView
    // takes the same id as MaximizeView.
    panel->MaximizeView(22);
    EXPECT_EQ(env.app.m_nFullScreenView, 22);
    EXPECT_EQ(panel->GetCrossSection4View()->parentWidget(), panel->FullCell());
    // isHidden looks at the explicit hide flag. isVisible would be false for a panel that was
    // never shown, and so would prove nothing.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(panel->SectionCell(i)->isHidden()) << i;
    panel->RestoreView(22);
    EXPECT_EQ(env.app.m_nFullScreenView, 0);
    // Slot 4 goes back to the end of the first section row: section column 2 plus the offset of 2
    // gives grid column 4.
    EXPECT_EQ(panel->GetCrossSection4View()->parentWidget(), CellAt(panel->CurrentGrid(), 0, 4));

    // The curve view keeps its combo choices across maximise and restore,
    // also one chosen while maximised.
    ASSERT_TRUE(panel->m_pWidthCombo);
    panel->m_pWidthCombo->setCurrentIndex(3);
    panel->MaximizeView(2);
    EXPECT_EQ(env.app.m_nFullScreenView, 2);
    EXPECT_EQ(panel->GetAxialView()->parentWidget(), panel->FullCell());
    EXPECT_EQ(panel->m_pWidthCombo->currentIndex(), 3);
    panel->m_pIntervalCombo->setCurrentIndex(1);
    panel->RestoreView(2);
    EXPECT_EQ(panel->GetAxialView()->parentWidget(), panel->AxialCell());
    EXPECT_EQ(panel->m_pWidthCombo->currentIndex(), 3);
    EXPECT_EQ(panel->m_pIntervalCombo->currentIndex(), 1);
    // The interval choice also stands in the application's array at index 2, outside the combo
    // box, so it does not depend on the box living on.
    EXPECT_EQ(env.app.m_nCurveCombo[2], 1);
}

TEST_F(CrossSectionPanel, CombosWriteTheReferenceCurveAndTheSlabSetting)
{
    CrossSectionWidget* panel = Panel();
    // The handlers are called directly with an index. Width index 0 means 2.0 and interval index 3
    // means 0.5.
    panel->OnCbnSelchangeComboCurveWidth(0);
    EXPECT_FLOAT_EQ(Reference()->m_fSectionWidth, 2.0f);
    // The edge from corner 0 to corner 1 is the section's width. Its new length shows that the
    // frames were computed again, not just the setting stored.
    const Vec3* c = Reference()->m_sectionFrames[0].corners;
    EXPECT_NEAR(gfx::Vec3Length(c[1] - c[0]), 2.0f, 1e-4);
    panel->OnCbnSelchangeComboCurveInterval(3);
    EXPECT_FLOAT_EQ(Reference()->m_fSectionInterval, 0.5f);
    // Index 9 is outside the list, so the interval chosen before must stay.
    panel->OnCbnSelchangeComboCurveInterval(9);
    EXPECT_FLOAT_EQ(Reference()->m_fSectionInterval, 0.5f);
    panel->OnCbnSelchangeComboCurveThickness(2);
    EXPECT_EQ(Pano()->m_nSlabSetting, 2);
    panel->OnCbnSelchangeComboCurveThickness(7); // only 0..3 are kept
    EXPECT_EQ(Pano()->m_nSlabSetting, 2);
    panel->BtnClick2D_Distance();
    // The distance button arms its tool in the panorama manager, so the tool choice is not kept in
    // the panel.
    EXPECT_EQ(Pano()->m_nToolKind, 8);

    // A rebuilt tool box shows the choices in force, not those of the study load.
    ASSERT_TRUE(panel->m_pIntervalCombo);
    // Box and handler are both driven, so the result does not hang on whether a change made by
    // code reaches the handler.
    panel->m_pWidthCombo->setCurrentIndex(2);
    panel->OnCbnSelchangeComboCurveWidth(2);
    panel->m_pIntervalCombo->setCurrentIndex(3);
    panel->OnCbnSelchangeComboCurveInterval(3);
    panel->OnBnClickedChangeLayout();
    EXPECT_EQ(panel->m_pWidthCombo->currentIndex(), 2);
    EXPECT_EQ(panel->m_pIntervalCombo->currentIndex(), 3);
    // The thickness box itself was never touched here. Its 2 can come only from the slab setting
    // left by the accepted call above, index 7 having been refused.
    EXPECT_EQ(panel->m_pThicknessCombo->currentIndex(), 2);
    EXPECT_FLOAT_EQ(Reference()->m_fSectionInterval, 0.5f);
}

TEST_F(CrossSectionPanel, FramePassesAndBorderColours)
{
    CrossSectionView* v = Shown(0);
    gfx::Device& dev = *env.app.m_pDevice;
    // Returns a copy of the records, so they stay valid when the device's list is cleared for a
    // later frame.
    const auto kinds = [&] {
        std::vector<gfx::Record> out;
        for (const gfx::Record& r : dev.records())
            out.push_back(r);
        return out;
    };
    // Shown has already drawn one frame. Clearing first leaves the records of exactly one
    // RenderScene call.
    dev.clearRecords();
    v->RenderScene();
    std::vector<gfx::Record> recs = kinds();
    // Clear, background, slab, the four clip planes on, then off, present.
    ASSERT_GE(recs.size(), 4u);
    EXPECT_EQ(recs.front().kind, gfx::Record::Kind::Clear);
    EXPECT_EQ(recs.back().kind, gfx::Record::Kind::Present);
    // -1 means not found. For background and slab the first match is kept, for the clip states the
    // last one.
    int background = -1, slab = -1, clipOn = -1, clipOff = -1;
    for (int i = 0; i < int(recs.size()); ++i) {
        const gfx::Record& r = recs[size_t(i)];
        if (r.kind == gfx::Record::Kind::Draw && r.technique == "BackGround" && background < 0)
            background = i;
        if (r.kind == gfx::Record::Kind::Draw && r.technique == "Volume" && slab < 0)
            slab = i;
        if (r.kind == gfx::Record::Kind::RenderState && r.state == int(gfx::RS_CLIPPLANEENABLE)) {
            // The state holds one bit per clip plane, so four planes give 1 + 2 + 4 + 8 = 15. A 0
            // counts only after a 15, so a reset early in the frame is not taken for the
            // switch-off.
            if (r.value == 15)
                clipOn = i;
            else if (r.value == 0 && clipOn >= 0)
                clipOff = i;
        }
    }
    // This check anchors the chain: with background at 0 or more, each later index must be larger,
    // so a missing pass left at -1 fails as well.
    EXPECT_GE(background, 0);
    EXPECT_GT(slab, background);
    EXPECT_GT(clipOn, slab);
    EXPECT_GT(clipOff, clipOn);
    // No border unless hovered or armed: no line drawn.
    for (const gfx::Record& r : recs)
        EXPECT_NE(r.kind, gfx::Record::Kind::Line);

    struct Case
    {
        int hovered, armed;
        gfx::Color colour;
    };
    // White for hovered, green for armed. The third case sets both and expects green, so armed
    // takes precedence.
    for (const Case& c : {Case{1, 0, 0xFFFFFFFF}, Case{0, 1, 0xFF00FF00}, Case{1, 1, 0xFF00FF00}}) {
        v->m_bHovered = c.hovered;
        v->m_bCaptureArmed = c.armed;
        dev.clearRecords();
        v->RenderScene();
        int lines = 0;
        for (const gfx::Record& r : dev.records())
            if (r.kind == gfx::Record::Kind::Line) {
                ++lines;
                EXPECT_EQ(r.color, c.colour);
            }
        // The whole border is one Line record, not one for each side.
        EXPECT_EQ(lines, 1);
    }

    // Not in the MPR or implant work space.
    for (int ws : {0, 2}) {
        // The frame is skipped as a whole: not even a Clear or Present is recorded.
        env.app.m_nWorkspace = ws;
        dev.clearRecords();
        v->RenderScene();
        EXPECT_TRUE(dev.records().empty()) << ws;
    }
}

TEST_F(CrossSectionPanel, RecordsShowOnlyInTheirSection)
{
    CrossSectionView* v = Shown(0);
    gfx::Device& dev = *env.app.m_pDevice;
    // Draws a frame and counts the mesh draws in it. Measurements are among them, so a count above
    // the one taken without any means the record was shown.
    const auto meshDraws = [&] {
        dev.clearRecords();
        v->RenderScene();
        int n = 0;
        for (const gfx::Record& r : dev.records())
            if (r.kind == gfx::Record::Kind::Draw && r.technique == "Mesh")
                ++n;
        return n;
    };
    // Taken before a measurement exists, so mesh draws that come from elsewhere in the frame do
    // not count as the record.
    const int none = meshDraws();
    const Vec3* c = v->m_vCorner;
    const Vec3 n = v->m_camera.SectionNormal();
    // Both ends lie on the diagonal from corner 0 to corner 2, at 30 and 60 percent, so they are
    // in the section plane until moved along the normal.
    const Vec3 a = c[0] + (c[2] - c[0]) * 0.3f;
    const Vec3 b = c[0] + (c[2] - c[0]) * 0.6f;
    // An offset of 0.01 on either side still shows and 0.02 does not. The 0.015 below only
    // separates these values; it does not pin down the exact limit.
    for (float d : {0.0f, 0.01f, -0.01f, 0.02f, -0.02f}) {
        MeasurementRecord r;
        r.m_nKind = kMeasureDistance;
        r.m_distance.m_points = {MeasurePoint{a + n * d}, MeasurePoint{b + n * d}};
        v->m_vecMeasurements = {r};
        EXPECT_EQ(meshDraws() > none, std::fabs(d) < 0.015f) << d;
    }
    v->m_vecMeasurements.clear();
}

TEST_F(CrossSectionPanel, NerveScriptPressDragDeleteAndAClickOutside)
{
    CrossSectionView* v = Shown(0);
    Pano()->m_bCreateNerve = true;
    // Size setting 3 leads to the radius of 0.125 checked after the first click.
    Pano()->m_nNerveSize = 3;
    const float* rc = v->m_rcSection;
    // Turns fractions of the section rectangle into a pixel: (0, 0) is the corner at rc[0], rc[1]
    // and (1, 1) the one at rc[2], rc[3]. Points stay inside whatever size the section is drawn
    // at.
    const auto inside = [&](float u, float w) {
        return QPoint(int(rc[0] + (rc[2] - rc[0]) * u), int(rc[1] + (rc[3] - rc[1]) * w));
    };
    Click(v, inside(0.5f, 0.5f));
    ASSERT_EQ(env.app.m_curNerve.m_controlPoints.size(), 1u);
    EXPECT_FLOAT_EQ(env.app.m_curNerve.m_fRadius, 0.125f);
    // A tube needs two control points, so it is still empty here and is filled after the second
    // accepted click.
    EXPECT_TRUE(env.app.m_curNerve.m_tube.empty());
    // Beside the section (left of corner 0): no point.
    Click(v, QPoint(int(rc[0]) - 20, int((rc[1] + rc[3]) / 2)));
    EXPECT_EQ(env.app.m_curNerve.m_controlPoints.size(), 1u);
    Click(v, inside(0.3f, 0.6f));
    ASSERT_EQ(env.app.m_curNerve.m_controlPoints.size(), 2u);
    EXPECT_FALSE(env.app.m_curNerve.m_tube.empty());
    // The panorama's control points are kept in step with the section's, one for each accepted
    // click.
    EXPECT_EQ(env.app.m_curNerve.m_panoControlPoints.size(), 2u);

    // End drawing as the panel's button does.
    Pano()->m_bCreateNerve = false;
    env.app.m_curNerve.m_bSelected = 1;
    env.app.m_vecNerves.push_back(env.app.m_curNerve);
    env.app.m_curNerve.Reset();
    NerveCanal other;
    other.m_controlPoints = {NervePoint{v->m_vCorner[0], 0}, NervePoint{v->m_vCorner[1], 0}};
    // Inserting in front moves the drawn canal to index 1. A wrong index that falls back to 0 then
    // shows up in the checks below.
    env.app.m_vecNerves.insert(env.app.m_vecNerves.begin(), other); // canal 0, never dragged by default

    // Press on canal 1's first point, drag it, release.
    const Vec3 start = env.app.m_vecNerves[1].m_controlPoints[0].m_vPos;
    // The press is aimed by projecting the stored position to the screen. Cutting it to whole
    // pixels moves it by less than a pixel, so the press must hit with a small tolerance.
    const QPointF p0 = v->WorldToScreen(start, nullptr);
    const QPoint press(int(p0.x()), int(p0.y()));
    Send(v, QEvent::MouseMove, press, Qt::NoButton);
    Send(v, QEvent::MouseButtonPress, press, Qt::LeftButton);
    EXPECT_EQ(env.app.m_vecNerves[1].m_bSelected, 1);
    EXPECT_EQ(env.app.m_vecNerves[0].m_bSelected, 0);
    const QPoint to = inside(0.7f, 0.4f);
    Send(v, QEvent::MouseMove, to, Qt::LeftButton);
    const Vec3 moved = env.app.m_vecNerves[1].m_controlPoints[0].m_vPos;
    // The result can be dereferenced because the target pixel lies inside the section.
    const Vec3 expected = *v->m_camera.ScreenToVolume(float(to.x()), float(to.y()));
    EXPECT_NEAR(gfx::Vec3Length(moved - expected), 0.0f, 1e-4);
    // Canal 0 must not move along; its first point still sits on the section corner it was made
    // from.
    EXPECT_FLOAT_EQ(env.app.m_vecNerves[0].m_controlPoints[0].m_vPos.x, v->m_vCorner[0].x);
    // Beyond the section the point stays.
    Send(v, QEvent::MouseMove, QPoint(int(rc[0]) - 10, to.y()), Qt::LeftButton);
    EXPECT_NEAR(gfx::Vec3Length(env.app.m_vecNerves[1].m_controlPoints[0].m_vPos - moved), 0.0f, 1e-6);
    Send(v, QEvent::MouseButtonRelease, to, Qt::LeftButton);
    // -1 means that no nerve point is being dragged.
    EXPECT_EQ(v->m_nDragNervePoint, -1);
    // A move after the release drags nothing.
    Send(v, QEvent::MouseMove, inside(0.2f, 0.2f), Qt::NoButton);
    EXPECT_NEAR(gfx::Vec3Length(env.app.m_vecNerves[1].m_controlPoints[0].m_vPos - moved), 0.0f, 1e-6);

    // The drag is one step of the nerve history the panorama view undoes.
    ASSERT_EQ(env.app.m_vecNerveHistory.size(), 1u);
    // Several moves came between press and release, yet they make one entry. The cursor at 1
    // stands after that entry, so Undo has a step to take back.
    EXPECT_EQ(env.app.m_nNerveHistoryCursor, 1);
    EXPECT_EQ(env.app.m_vecNerveHistory[0].nerve, 1);
    const NerveEngine::History history{env.app.m_vecNerveHistory, env.app.m_nNerveHistoryCursor};
    ASSERT_TRUE(NerveEngine::Undo(env.app.m_vecNerves, history));
    EXPECT_NEAR(gfx::Vec3Length(env.app.m_vecNerves[1].m_controlPoints[0].m_vPos - start), 0.0f, 1e-6);
    ASSERT_TRUE(NerveEngine::Redo(env.app.m_vecNerves, history));
    EXPECT_NEAR(gfx::Vec3Length(env.app.m_vecNerves[1].m_controlPoints[0].m_vPos - moved), 0.0f, 1e-6);

    // Delete removes the selected canal with its history.
    env.app.m_vecNerveHistory = {{0, 0, {}, {}}, {1, 0, {}, {}}};
    // The history was just replaced by one entry for each canal. Canal 1 is the selected one, so
    // Delete must drop it and its entry and keep the entry of canal 0.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &del);
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);
    ASSERT_EQ(env.app.m_vecNerveHistory.size(), 1u);
    EXPECT_EQ(env.app.m_vecNerveHistory[0].nerve, 0);
}

// Once focus is gone the key release goes to another window. Without the reset on focus loss the
// view would go on acting as if Ctrl were held.
TEST_F(CrossSectionPanel, CtrlClearsWhenTheViewLosesFocus)
{
    CrossSectionView* v = Shown(0);
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(v, &ctrl);
    EXPECT_EQ(v->m_bCtrl, 1);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(v, &out);
    EXPECT_EQ(v->m_bCtrl, 0);
}

TEST_F(CrossSectionPanel, WheelStepsAllSectionsAndZoomIsShared)
{
    CrossSectionView* v = Shown(0);
    const int before = Reference()->m_nSectionIndex;
    // An angle delta of 120 is one notch of a common wheel. Only the direction of the step is
    // checked, not its size.
    QWheelEvent wheel(QPointF(50, 50), v->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v, &wheel);
    EXPECT_GT(Reference()->m_nSectionIndex, before);

    // Events sent directly bring no enter event, so the hover flag is set by hand before the drag.
    v->m_bHovered = 1;
    Send(v, QEvent::MouseButtonPress, QPoint(100, 0), Qt::RightButton);
    // The view is 300 pixels high, so the drag runs from the top row to the bottom row, 299.
    Send(v, QEvent::MouseMove, QPoint(100, 299), Qt::RightButton);
    const float zoom = v->m_fZoom;
    for (int n = 0; n < 9; ++n)
        EXPECT_FLOAT_EQ(Panel()->Section(n)->m_fZoom, zoom) << n;
    Send(v, QEvent::MouseButtonRelease, QPoint(100, 299), Qt::RightButton);
}

TEST_F(CrossSectionPanel, SectionWheelRedrawsThePanoramicViewsLineAndItsDragStepsTheSections)
{
    CrossSectionView* v = Shown(0);
    PanoramaView* pano = Panel()->GetPanoramaView();
    // The panoramic view is detached, sized and drawn once, so that its section line has a
    // position to compare with.
    pano->setParent(nullptr);
    pano->resize(400, 200);
    pano->RenderScene();
    const PanoramaCurveState& c = Reference()->m_curve;
    const int n = int(c.m_vecSamples.size());
    // Gives the image column for a curve sample, from the number of samples and the curve length.
    // The line is compared with this instead of a fixed number.
    const auto columnOf = [&](int s) { return CurveColumns::ImageX(n, c.m_fLength, float(s)); };
    // The line must match before the wheel turns, or agreement afterwards would say little.
    ASSERT_NEAR(pano->m_vecCSLine[0].x, columnOf(Reference()->m_nSectionIndex), 1e-4);

    // The wheel reports to the cross-section manager, whose update draws the panoramic view.
    QWheelEvent wheel(QPointF(50, 50), v->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 360), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v, &wheel);
    // The test does not draw the panoramic view again itself. The line can match the new index
    // only if the wheel's update did so.
    EXPECT_NEAR(pano->m_vecCSLine[0].x, columnOf(Reference()->m_nSectionIndex), 1e-4);

    // A drag of the panoramic view's line makes the sections follow (their
    // frames are computed again) and the 3D view's section outline with them;
    // a line held at an end of the curve does not.
    PanoramaVolumeView* volume = Pano()->GetPanoramaWidget()->GetVolumeView();
    struct Case
    {
        int pickLine, atEdge, pickCross;
        bool steps;
    };
    // A copy, not a reference: the frame is overwritten in each case, compared with this and then
    // put back.
    const CrossSectionFrame kept = Reference()->m_sectionFrames[0];
    // In order: line picked, line picked but held at an end, cross picked, nothing picked. The
    // first and third must step the sections.
    for (const Case& k : {Case{1, 0, 0, true}, Case{1, 1, 0, false}, Case{0, 0, 1, true}, Case{0, 0, 0, false}}) {
        // Zeroed corners act as a marker. The section index has not changed, so a new computation
        // gives exactly the kept frame, and without one the zeros remain.
        for (Vec3& corner : Reference()->m_sectionFrames[0].corners)
            corner = Vec3(0, 0, 0);
        for (Vec3& corner : volume->m_vSectionCorner)
            corner = Vec3(0, 0, 0);
        pano->m_bPickCSLine = k.pickLine;
        pano->m_bCSLineAtEdge = k.atEdge;
        pano->m_bPickCSCross = k.pickCross;
        Manager()->UpdateViews(5, 1, 0);
        const Vec3 got = Reference()->m_sectionFrames[0].corners[0];
        EXPECT_EQ(got.x == kept.corners[0].x && got.y == kept.corners[0].y && got.z == kept.corners[0].z, k.steps)
            << k.pickLine << k.atEdge << k.pickCross;
        // The outline stands across section line 0, 6 units long, at its middle.
        const Vec3* line = Reference()->m_sectionLines[0];
        const Vec3 mid = (volume->m_vSectionCorner[0] + volume->m_vSectionCorner[1]) * 0.5f;
        // When nothing steps, both corners are still zero and their distance is 0, so one
        // comparison serves both outcomes.
        EXPECT_EQ(gfx::Vec3Length(volume->m_vSectionCorner[0] - volume->m_vSectionCorner[1]) > 5.99f, k.steps);
        if (k.steps) {
            EXPECT_NEAR(mid.x, (line[0].x + line[1].x) / 2, 1e-4f);
            EXPECT_NEAR(mid.y, (line[0].y + line[1].y) / 2, 1e-4f);
        }
        // Puts the real frame back, so a case that leaves zeros behind does not affect the next
        // one or the rest of the test.
        Reference()->m_sectionFrames[0] = kept;
    }
    pano->m_bPickCSLine = pano->m_bPickCSLineZ = pano->m_bPickCSCross = pano->m_bCSLineAtEdge = 0;
}

TEST_F(CrossSectionPanel, SharpenReadsBackOnlyWhenOnAndNoStudyDrawsOnlyTheBackground)
{
    CrossSectionView* v = Shown(0);
    gfx::Device& dev = *env.app.m_pDevice;
    // Packs two facts into one number: filter draws with pass 1 add 100, those with other passes
    // add 1. So 1 is a single normal sharpen, 100 a single hard one, and 101 would mean that both
    // ran.
    const auto filterDraws = [&] {
        dev.clearRecords();
        v->RenderScene();
        int n = 0;
        for (const gfx::Record& r : dev.records())
            if (r.kind == gfx::Record::Kind::Draw && r.technique == "Tech")
                n += r.pass == 1 ? 100 : 1;
        return n;
    };
    EXPECT_EQ(filterDraws(), 0);
    Pano()->m_bSharpen = true;
    EXPECT_EQ(filterDraws(), 1);
    // The first switch is turned off before the hard one goes on, so the 100 comes from the hard
    // one alone.
    Pano()->m_bSharpen = false;
    Pano()->m_bSharpenHard = true;
    EXPECT_EQ(filterDraws(), 100);
    Pano()->m_bSharpenHard = false;

    env.app.CloseStudy();
    // Set again after closing, so the view still draws its frame whatever work space closing
    // leaves behind.
    env.app.m_nWorkspace = 3;
    dev.clearRecords();
    v->RenderScene();
    std::vector<std::string> seen;
    for (const gfx::Record& r : dev.records())
        if (r.kind == gfx::Record::Kind::Draw)
            seen.push_back(r.technique.toStdString());
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "BackGround");
    EXPECT_EQ(dev.records().back().kind, gfx::Record::Kind::Present);

    // The reduced slots as well: no pass and no filter copy without a study.
    Pano()->m_bSharpen = true;
    CrossSectionView* reduced = Panel()->Section(4);
    reduced->setParent(nullptr);
    reduced->resize(200, 150);
    dev.clearRecords();
    reduced->RenderScene();
    int draws = 0;
    // Adds 1 for each draw that is not the background. With sharpening on, a filter copy would
    // count here too.
    for (const gfx::Record& r : dev.records())
        draws += r.kind == gfx::Record::Kind::Draw && r.technique != "BackGround";
    EXPECT_EQ(draws, 0);
    Pano()->m_bSharpen = false;
}

TEST_F(CrossSectionPanel, DoubleClickMaximisesAndRestoresTheSection)
{
    // The section is not detached as Shown does, because its parent cell is what the test checks.
    CrossSectionView* v = Panel()->Section(4);
    v->resize(200, 150);
    // The move makes this section the active view. In its cell slot 4 has id 16; maximised it goes
    // by 22.
    Send(v, QEvent::MouseMove, QPoint(50, 50), Qt::NoButton);
    EXPECT_EQ(env.app.m_nActiveView, 16);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(50, 50), v->mapToGlobal(QPoint(50, 50)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &dbl);
    EXPECT_EQ(env.app.m_nFullScreenView, 22);
    EXPECT_EQ(v->parentWidget(), Panel()->FullCell());
    // The same double click sent again finds the section maximised and so puts it back.
    QCoreApplication::sendEvent(v, &dbl);
    EXPECT_EQ(env.app.m_nFullScreenView, 0);
    // Cells are counted in grid order and not by slot: cell 2 is the third of the first row, where
    // slot 4 belongs.
    EXPECT_EQ(v->parentWidget(), Panel()->SectionCell(2));
}

TEST_F(CrossSectionPanel, InThePanoramaWorkSpaceTheThreeSectionsShareZoomAndPan)
{
    env.app.m_nWorkspace = 1;
    PanoramaWidget* pano = Pano()->GetPanoramaWidget();
    // These three belong to the panorama widget and are separate from the nine that
    // Panel()->Section returns.
    CrossSectionView* views[3] = {pano->GetCrossSection0View(), pano->GetCrossSection1View(),
                                  pano->GetCrossSection2View()};
    CrossSectionView* v = views[1];
    v->setParent(nullptr);
    // With 301 rows, the drag from y 0 to 300 covers the full height.
    v->resize(300, 301);
    v->RenderScene();
    // Read before the drag, to show that the cross-section panel keeps its own zoom.
    const float start = Panel()->Section(0)->m_fZoom;
    v->m_bHovered = 1;
    Send(v, QEvent::MouseButtonPress, QPoint(10, 0), Qt::RightButton);
    Send(v, QEvent::MouseMove, QPoint(10, 300), Qt::RightButton);
    Send(v, QEvent::MouseButtonRelease, QPoint(10, 300), Qt::RightButton);
    for (CrossSectionView* s : views)
        EXPECT_FLOAT_EQ(s->m_fZoom, v->m_fZoom);
    EXPECT_FLOAT_EQ(Panel()->Section(0)->m_fZoom, start); // the other panel's sections stay

    // Copied before the drag from a view that gets no events itself, so a change in it can only
    // have come through the sharing.
    const Vec3 pan0 = views[0]->m_vPan;
    v->m_bHovered = 1;
    Send(v, QEvent::MouseButtonPress, QPoint(100, 100), Qt::MiddleButton);
    Send(v, QEvent::MouseMove, QPoint(130, 100), Qt::MiddleButton);
    Send(v, QEvent::MouseButtonRelease, QPoint(130, 100), Qt::MiddleButton);
    // The pan must first have changed at all; otherwise the equality below would also hold for a
    // drag that did nothing.
    EXPECT_GT(gfx::Vec3Length(views[0]->m_vPan - pan0), 0.0f);
    EXPECT_NEAR(gfx::Vec3Length(views[0]->m_vPan - v->m_vPan), 0.0f, 1e-6);
}
