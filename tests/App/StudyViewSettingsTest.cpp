// What a study load sets in the views: zoom extents and slab heights, value
// ranges and plane quads, view presets and the cross-section settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>

#include "MainTool/MainToolManager.h"
#include "Settings/CrossSliceSetMgr.h"
#include "Settings/ViewSetMgr.h"
#include "StudyFixture.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSection8View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "Views/Volume/PanoramaVolumeView.h"

using gfx::Vec3;
using studytest::StudyEnv;

namespace {

// Stores a full size per axis in cm, so planes through the centre run from -x/2 to x/2. It only
// writes the fields; InitVolumeRanges or ResetViewZoom must run afterwards for anything derived
// from them to follow.
void SetExtent(solvaneApp& app, float x, float y, float z)
{
    app.m_volumeInfo.extent[0] = x;
    app.m_volumeInfo.extent[1] = y;
    app.m_volumeInfo.extent[2] = z;
}

// An extent of 8 x 6 x 10 gives half sizes 4, 3 and 5, all different, so a swapped axis shows up
// in the corners. These halves are exact in float, which is why plain equality is enough here.
TEST(StudyViews, ValueRangesAndPlaneQuads)
{
    StudyEnv env(gfx::Device::Mode::Recording);
    SetExtent(env.app, 8, 6, 10);
    env.app.InitVolumeRanges();
    const solvaneApp& a = env.app;
    EXPECT_EQ(a.m_volumeInfo.valueMin, -3660);
    EXPECT_EQ(a.m_volumeInfo.valueMax, 14000);
    EXPECT_EQ(a.m_fRange[0], -3660.0f);
    EXPECT_EQ(a.m_fRange[1], 14000.0f);
    EXPECT_EQ(a.m_fCutRange[0], 500.0f);
    EXPECT_EQ(a.m_fCutRange[1], 10000.0f);
    // Quads 0, 1 and 4 lie in z = 0, quads 2 and 5 in y = 0, quads 3 and 6 in x = 0. Corner order
    // matters as well as position: the y = 0 quads start at z = +5 and step along x first, while
    // the x = 0 quads step along z first.
    const Vec3 want[7][4] = {
        {Vec3(-4, -3, 0), Vec3(4, -3, 0), Vec3(4, 3, 0), Vec3(-4, 3, 0)},
        {Vec3(-4, -3, 0), Vec3(4, -3, 0), Vec3(4, 3, 0), Vec3(-4, 3, 0)},
        {Vec3(-4, 0, 5), Vec3(4, 0, 5), Vec3(4, 0, -5), Vec3(-4, 0, -5)},
        {Vec3(0, -3, 5), Vec3(0, -3, -5), Vec3(0, 3, -5), Vec3(0, 3, 5)},
        {Vec3(-4, -3, 0), Vec3(4, -3, 0), Vec3(4, 3, 0), Vec3(-4, 3, 0)},
        {Vec3(-4, 0, 5), Vec3(4, 0, 5), Vec3(4, 0, -5), Vec3(-4, 0, -5)},
        {Vec3(0, -3, 5), Vec3(0, -3, -5), Vec3(0, 3, -5), Vec3(0, 3, 5)},
    };
    for (int q = 0; q < 7; ++q)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(a.m_mprPlaneQuads[q][c].x, want[q][c].x) << q << "/" << c;
            EXPECT_EQ(a.m_mprPlaneQuads[q][c].y, want[q][c].y) << q << "/" << c;
            EXPECT_EQ(a.m_mprPlaneQuads[q][c].z, want[q][c].z) << q << "/" << c;
        }
}

// A section 10 cm high gives the panorama slabs 8 cm and offsets of about
// 1 cm; a lower one keeps its height and the panorama's offsets.
TEST(StudyViews, ZoomExtentsAndSlabs)
{
    StudyEnv env(gfx::Device::Mode::Recording);
    PanoramaWidget* pano = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
    CrossSectionWidget* cs = env.viewer->GetCrossSectionManager()->GetCrossSectionWidget();
    MPRWidget* mpr = env.viewer->GetMPRManager()->GetMPRWidget();
    struct Case { float h; float slab; float offset; };
    // For the 10 cm section the slab stops at 8 cm and half of the remaining 2 cm, plus 0.00005,
    // becomes the offset. The tolerance of 1e-5 is tight enough to notice that small extra. For 5
    // cm the slab is the full height and no offset is needed.
    for (const Case c : {Case{10.0f, 8.0f, 1.00005f}, Case{5.0f, 5.0f, 0.0f}}) {
        SCOPED_TRACE(c.h);
        SetExtent(env.app, 8, 6, 10);
        // Rebuilds the plane quads on each pass, so the second case starts from z = 0 and not from
        // the shift the first case left in quad 1.
        env.app.InitVolumeRanges();
        pano->GetAxialView()->m_curve.m_fHeight = c.h;
        // A marker value that neither case would compute. It shows whether ResetViewZoom writes
        // the panorama offsets: they are replaced for the high section and must still read 0.25
        // after the low one.
        pano->GetPanoramaView()->m_fSlabCenterOffset = 0.25f;
        pano->GetCrossSection2View()->m_fSlabCenterOffset = 0.25f;
        pano->GetVolumeView()->m_vEye = Vec3(0, 0, -16);
        env.app.ResetViewZoom();

        // The zooms depend on the volume extent, not on the section height, so both cases expect
        // the same numbers.
        EXPECT_FLOAT_EQ(pano->GetAxialView()->m_fZoom, 8);
        EXPECT_FLOAT_EQ(pano->GetVolumeView()->m_fZoom, 9.6f);
        EXPECT_FLOAT_EQ(pano->GetAdjVolumeView()->m_fFullHeight, 6.4f);
        EXPECT_FLOAT_EQ(pano->GetVolumeView()->m_vEye.z, -12);
        for (float h : {pano->GetPanoramaView()->m_fSlabHeight, pano->GetTangentView()->m_fSlabHeight,
                        pano->GetSuperPano()->m_fSlabHeight, pano->GetCrossSection0View()->m_fSlabHeight,
                        cs->GetPanoramaView()->m_fSlabHeight, cs->GetCrossSection8View()->m_fSlabHeight})
            EXPECT_NEAR(h, c.slab, 1e-5);
        // The panorama widget and the cross-section widget differ for a low section: the first
        // keeps its marker of 0.25, the second is set to 0.
        const float panoOffset = c.h > 8 ? c.offset : 0.25f;
        EXPECT_NEAR(pano->GetPanoramaView()->m_fSlabCenterOffset, panoOffset, 1e-5);
        EXPECT_NEAR(pano->GetCrossSection2View()->m_fSlabCenterOffset, panoOffset, 1e-5);
        EXPECT_NEAR(cs->GetCrossSection0View()->m_fSlabCenterOffset, c.offset, 1e-5);
        EXPECT_NEAR(cs->GetCrossSection8View()->m_fSlabCenterOffset, c.offset, 1e-5);
        // Only quad 1 follows the slab, moving down by the offset to z = -1.00005 in the first
        // case. Quad 0 starts with identical corners but has to stay at z = 0.
        EXPECT_NEAR(env.app.m_mprPlaneQuads[1][3].z, -c.offset, 1e-5);
        EXPECT_EQ(env.app.m_mprPlaneQuads[0][3].z, 0.0f);
        // With extents 8, 6 and 10 these agree with the larger side of each slice plane plus 0.6:
        // axial max(8, 6) + 0.6 = 8.6, coronal max(8, 10) + 0.6 and sagittal max(6, 10) + 0.6 =
        // 10.6.
        EXPECT_FLOAT_EQ(mpr->GetAxialView()->m_fZoom, 8.6f);
        EXPECT_FLOAT_EQ(mpr->GetCoronalView()->m_fZoom, 10.6f);
        EXPECT_FLOAT_EQ(mpr->GetSagittalView()->m_fZoom, 10.6f);
        EXPECT_FLOAT_EQ(mpr->GetVolumeView()->m_fZoom, 10.6f);
        EXPECT_FLOAT_EQ(cs->GetAxialView()->m_fZoom, 8);
    }
}

// Restores the settings a test changes; the managers live for the process.
struct SettingsGuard
{
    // The two manager pointers must stay declared before the strings, because members are
    // initialised in declaration order and the strings are read through them.
    ViewSetMgr* v = ViewSetMgr::GetInstance();
    CrossSliceSetMgr* c = CrossSliceSetMgr::GetInstance();
    QString brightness = v->GetBrightnessValue(), contrast = v->GetContrastValue(),
            opacity = v->GetOpacityValue(), mprThickness = v->GetMPRThickness(),
            sharpen = v->GetSharpenFilterMode(), width = c->GetSliceWidth(),
            thickness = c->GetSliceThickness(), interval = c->GetSliceInterval();
    // Runs even when an ASSERT leaves the test early. Only the eight values saved above are put
    // back, so a test that changes another setting has to add it both there and here.
    ~SettingsGuard()
    {
        v->SetBrightnessValue(brightness);
        v->SetContrastValue(contrast);
        v->SetOpacityValue(opacity);
        v->SetMPRThickness(mprThickness);
        v->SetSharpenFilterMode(sharpen);
        c->SetSliceWidth(width);
        c->SetSliceThickness(thickness);
        c->SetSliceInterval(interval);
    }
};

TEST(StudyViews, CrossSliceSettings)
{
    StudyEnv env(gfx::Device::Mode::Recording);
    SettingsGuard guard;
    PanoramaAxialView* axial = env.viewer->GetPanoramaManager()->GetPanoramaWidget()->GetAxialView();
    // The settings are texts in millimetres and the view takes centimetres: "20" becomes 2 and
    // "0.5" becomes 0.05. Both arrays are ordered width, thickness, interval. Values are matched
    // as numbers, so "2.0" finds entry 2, and a number outside the list, such as width 30, selects
    // the last entry. An unreadable text is therefore entry 0 only for thickness, where 0 is a
    // listed value.
    struct Case { const char* width; const char* thickness; const char* interval; int idx[3]; float cm[3]; };
    const Case cases[] = {
        {"20", "0", "0.5", {0, 0, 0}, {2, 0, 0.05f}},
        {"40", "1", "1", {1, 1, 1}, {4, 1, 0.1f}},
        {"60", "2", "2.0", {2, 2, 2}, {6, 2, 0.2f}},
        {"80", "3", "5", {3, 3, 3}, {8, 3, 0.5f}},
        {"30", "2.5", "0.7", {3, 3, 3}, {8, 3, 0.5f}},
        // Unreadable texts count as 0.
        {"wide", "thin", "?", {3, 0, 3}, {8, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        guard.c->SetSliceWidth(c.width);
        guard.c->SetSliceThickness(c.thickness);
        guard.c->SetSliceInterval(c.interval);
        env.app.ApplyCrossSliceSettings();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(env.app.m_nCurveCombo[i], c.idx[i]) << i;
        EXPECT_FLOAT_EQ(axial->m_fSectionWidth, c.cm[0]);
        EXPECT_FLOAT_EQ(axial->m_fSectionThickness, c.cm[1]);
        EXPECT_FLOAT_EQ(axial->m_fSectionInterval, c.cm[2]);
    }
}

TEST(StudyViews, ViewPresets)
{
    StudyEnv env(gfx::Device::Mode::Recording);
    SettingsGuard guard;
    MainToolManager* tool = env.viewer->GetMainToolManager();
    PanoramaManager* pm = env.viewer->GetPanoramaManager();
    MPRManager* mm = env.viewer->GetMPRManager();
    // Mode "1" sets the normal sharpening flag, "2" the hard one, and "0" or an empty text
    // neither. Thickness "2.5" ends at index 3, while "x" reads as 0 and gives index 0. The order
    // of the rows matters too: since the same app is reused, going from "1" to "2" and from "2" to
    // "0" checks that an earlier flag is cleared.
    struct Case { const char* mode; const char* mpr; bool sharpen; bool hard; int slab; };
    const Case cases[] = {
        {"1", "0", true, false, 0},  {"1", "1", true, false, 1},   {"2", "2", false, true, 2},
        {"0", "2.5", false, false, 3}, {"2", "x", false, true, 0}, {"", "3", false, false, 3},
    };
    guard.v->SetBrightnessValue("70");
    guard.v->SetContrastValue("40");
    guard.v->SetOpacityValue("30");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.mpr);
        guard.v->SetSharpenFilterMode(c.mode);
        guard.v->SetMPRThickness(c.mpr);
        env.app.ApplyViewPresets();
        // The three settings use different scales, and none is simply divided by 100: 70 arrives
        // as 0.2, 40 as 0.8 and 30 as 0.6.
        EXPECT_FLOAT_EQ(env.app.m_fBrightness, 0.2f);
        EXPECT_FLOAT_EQ(env.app.m_fContrast, 0.8f);
        EXPECT_FLOAT_EQ(pm->GetPanoramaWidget()->GetVolumeView()->m_fOpacity, 0.6f);
        // The tool manager is checked for both flags, the panorama manager for the normal one and
        // the MPR manager for the hard one.
        EXPECT_EQ(tool->m_bSharpen, c.sharpen);
        EXPECT_EQ(tool->m_bSharpenHard, c.hard);
        EXPECT_EQ(pm->m_bSharpen, c.sharpen);
        EXPECT_EQ(mm->m_bSharpenHard, c.hard);
        EXPECT_EQ(env.app.m_nSliceThickness, c.slab);
    }
}

// The slice count follows the largest full dimension times 1.414, at most 600.
TEST(StudyViews, SliceCountFromTheFullSize)
{
    StudyEnv env(gfx::Device::Mode::Recording);
    QTemporaryDir root;
    struct Case { int cols; int count; };
    // The product is cut, not rounded: 6 * 1.414 = 8.484 gives 8, and 400 * 1.414 = 565.6 gives
    // 565. 425 * 1.414 = 600.95 ends at the limit of 600. Rows and slices stay at 3 and 2, so the
    // columns decide the result.
    for (const Case c : {Case{6, 8}, Case{400, 565}, Case{425, 600}}) {
        solvane::test::PhantomSpec spec;
        spec.cols = c.cols;
        spec.rows = 3;
        spec.slices = 2;
        // The column count gives each series its own name under the shared root. All three loads
        // go into one app, so each must replace the count of the load before.
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QString::number(c.cols), spec)), 1);
        EXPECT_EQ(env.app.m_nSliceCount, c.count) << c.cols;
    }
}

} // namespace
