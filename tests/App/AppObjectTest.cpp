/*
 * Checks the application object's geometry helpers, what clearing a volume description resets, and
 * whether the grid read from a DICOM study is the one the renderer and its plane set use.
 * AppFixture installs a fresh application object for a test and takes it away at the end. The grid
 * test writes a small phantom study to a temporary folder, reads it back through
 * DcmtkVolumeReader, and compares ComputeStudyGrid's result with the expected sizes and then with
 * a Volume set up from the same reader.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Utils/DcmtkVolumeReader.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Render/Volume.h"
#include "fixtures/DicomPhantom.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

using gfx::Vec3;
using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

// Installs an application object for one test.
struct AppFixture
{
    // Built before the application object and destroyed after it. The destructor's SetApp(nullptr)
    // runs before either goes, so the global pointer does not outlive its object.
    solvane::test::TempBase base;
    solvaneApp app;
    AppFixture() { SetApp(&app); }
    ~AppFixture() { SetApp(nullptr); }
};

TEST(AppObject, VolumeInfoClearKeepsRescaleAndWindowRange)
{
    VolumeInfo vi;
    // Every field starts away from zero, so a reset value and a kept one cannot look alike.
    vi.dims[0] = 4;
    vi.extent[2] = 3;
    vi.orientationFlag = 1;
    vi.valueMin = -3660;
    vi.valueMax = 14000;
    vi.rescaleSlope = 0.5;
    vi.rescaleIntercept = -1024.5;
    vi.m_nMaxVoxel = 3000;
    vi.Clear();
    EXPECT_EQ(vi.dims[0], 0);
    EXPECT_EQ(vi.extent[2], 0);
    EXPECT_EQ(vi.orientationFlag, 0);
    EXPECT_EQ(vi.valueMin, 0);
    EXPECT_EQ(vi.valueMax, 0);
    EXPECT_EQ(vi.rescaleSlope, 0.5);
    EXPECT_EQ(vi.rescaleIntercept, -1024.5);
    EXPECT_EQ(vi.m_nMaxVoxel, 3000);
}

TEST(AppObject, GeometryHelpers)
{
    AppFixture f;
    VolumeInfo& vi = f.app.m_volumeInfo;
    vi.dims[0] = 400; vi.dims[1] = 400; vi.dims[2] = 300;
    vi.extent[0] = 8; vi.extent[1] = 8; vi.extent[2] = 6;
    // Voxel = world / extent * dims: 4 / 8 * 400 = 200. The far edge, z 6 of 6, gives 300 and not
    // 299.
    const Vec3 v = f.app.WorldToVoxel(Vec3(4, 2, 6));
    EXPECT_NEAR(v.x, 200, 1e-3);
    EXPECT_NEAR(v.y, 100, 1e-3);
    EXPECT_NEAR(v.z, 300, 1e-3);
    const Vec3 back = f.app.VoxelToWorld(v);
    EXPECT_NEAR(back.x, 4, 1e-5);
    EXPECT_NEAR(back.y, 2, 1e-5);
    EXPECT_NEAR(back.z, 6, 1e-5);
    // Outside the box and fractional: no clamping or rounding.
    EXPECT_NEAR(f.app.WorldToVoxel(Vec3(-1, 0.01f, 0)).x, -50, 1e-3);

    const Vec3 r = f.app.RotatePointAroundAxis(Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(1, 0, 0), 90);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
    // The axis has length 2 and does not pass through the origin, so the helper must normalise it
    // and turn about the given centre: x 2 goes to 0 around x 1.
    const Vec3 around = f.app.RotatePointAroundAxis(Vec3(0, 0, 2), Vec3(1, 1, 0), Vec3(2, 1, 5), 180);
    EXPECT_NEAR(around.x, 0, 1e-5);
    EXPECT_NEAR(around.y, 1, 1e-5);
    EXPECT_NEAR(around.z, 5, 1e-5);

    // The z values differ by 18 and must not count: 3 and 4 give 5.
    EXPECT_FLOAT_EQ(f.app.GetDistance2D(Vec3(0, 0, 9), Vec3(3, 4, -9)), 5);
    EXPECT_FLOAT_EQ(f.app.GetDistance3D(Vec3(1, 2, 3), Vec3(3, 5, 9)), 7);
    const gfx::Matrix t = gfx::MatrixTranslation(1, 2, 3);
    const Vec3 moved = f.app.TransformPointAndOffset(t, Vec3(10, 0, 0), Vec3(1, 1, 1));
    EXPECT_NEAR(moved.x, 12, 1e-6);
    EXPECT_NEAR(moved.z, 4, 1e-6);
    const float rect[4] = {10, 20, 110.7f, 70.9f};
    // Spans truncate to 100 x 50: min(400/100, 100/50) = 2.
    EXPECT_FLOAT_EQ(f.app.ComputeFitScale(3, rect, 400, 100), 1.5f);
}

// The reader's grid, the renderers and the plane set agree for plain,
// cropped and halved reads.
TEST(AppObject, OneSampledGridFromTheReader)
{
    AppFixture f;
    QTemporaryDir dir;
    PhantomSpec spec;
    spec.cols = 21;
    spec.rows = 18;
    spec.slices = 11;
    spec.spacing[0] = 0.4; // mm along a row
    spec.spacing[1] = 0.5; // mm between rows
    spec.spacing[2] = 0.6;
    ASSERT_FALSE(DicomPhantom::Write(spec, dir.path()).isEmpty());

    struct Case { bool half; bool crop; int dims[3]; float spacing[3]; };
    // Spacing is expected in tenths of the phantom's millimetres, and halving doubles it. A
    // dimension of 0 means that axis is not compared.
    const Case cases[] = {
        {false, false, {21, 18, 11}, {0.04f, 0.05f, 0.06f}},
        {true, false, {10, 9, 5}, {0.08f, 0.10f, 0.12f}},
        // x 25..75 % of 21: [5, 15); y mirrored; z 0..99 of 11: [0, 11).
        {false, true, {10, 0, 11}, {0.04f, 0.05f, 0.06f}},
    };
    for (const Case& c : cases) {
        f.app.m_bHalfResolution = c.half;
        f.app.m_bCropEnabled = c.crop;
        // The upper ends are inclusive: 99 has to reach the last slice, as 11 * 0.99 would
        // truncate to 10 where 11 is expected.
        const float crop[6] = {25, 74, 0, 99, 0, 99};
        std::copy(crop, crop + 6, f.app.m_fCropPercent);
        DcmtkVolumeReader reader;
        reader.SetHost(&f.app);
        ASSERT_TRUE(reader.readDICOMDIR(dir.filePath("IM0001").toStdString(), "", nullptr))
            << qPrintable(reader.lastError());
        const StudyGrid g = ComputeStudyGrid(reader, f.app.m_nSampleStep);
        if (c.crop) {
            // Covers the row count that the cropped case leaves open.
            EXPECT_EQ(std::size_t(g.dims[0]) * g.dims[1] * g.dims[2], reader.m_pVolume->GetCount());
        }
        for (int a = 0; a < 3; ++a) {
            if (c.dims[a]) {
                EXPECT_EQ(g.dims[a], c.dims[a]) << "axis " << a;
            }
            EXPECT_NEAR(g.spacing[a], c.spacing[a], 1e-6) << "axis " << a;
            EXPECT_NEAR(g.extent[a], g.spacing[a] * float(g.dims[a]), 1e-6);
        }
        ViewCamera camera;
        solvane::Volume volume;
        volume.Init(&reader, &camera, true);
        EXPECT_EQ(volume.m_pCamera, &camera);
        EXPECT_FLOAT_EQ(volume.m_vDims.x, float(g.dims[0]));
        EXPECT_FLOAT_EQ(volume.m_vExtent.z, g.extent[2]);
        ASSERT_NE(volume.GetMprPlaneSet(), nullptr);
        // Half the extent, as the outline is centred on the origin: 0.84 / 2 = 0.42 in the plain
        // case.
        EXPECT_FLOAT_EQ(volume.GetMprPlaneSet()->m_outlineB[0][1].x, g.extent[0] / 2);
        // Put back so that the halved case's step does not carry over into the cropped one.
        f.app.m_nSampleStep = 1;
    }
}

TEST(AppObject, RendererWithoutPlaneSet)
{
    // Init is not called, so there is no plane set and ResizePlaneSet has to cope with null.
    solvane::Volume first;
    EXPECT_EQ(first.GetMprPlaneSet(), nullptr);
    first.ResizePlaneSet(); // nothing to do, nothing breaks
}

} // namespace
