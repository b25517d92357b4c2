// The volume texture a study load uploads: texel values against the
// phantom's stored values, and the one sampled grid for texture, volume
// geometry and renderers.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "StudyFixture.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Render/VolumeBlockRanges.h"
#include "Views/Render/VolumeSlicing.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;
using studytest::StudyEnv;

namespace {

// One phantom with the load settings to read it under. The expected texture format is not listed:
// the test derives it from slope and intercept.
struct TextureCase
{
    const char* name;
    int bitsStored;
    int pixelRepresentation;
    double slope;
    double intercept;
    bool half;
    bool crop;
    // Last and with a default, so only the rows that need several slabs name a slice count.
    int slices = 11;
};

// The value texel n of a locked box stands for: 16-bit texels hold it plus 32768.
double TexelValue(const gfx::VolumeTexture& tex, const gfx::LockedBox& box, int i, int r, int k)
{
    // Steps by the pitches the lock reports, not by width times texel size, so padding at the end
    // of a row or slice does not shift the reading.
    const unsigned char* row =
        static_cast<const unsigned char*>(box.bits) + std::size_t(k) * box.slicePitch + std::size_t(r) * box.rowPitch;
    // A raw 33792 stands for 1024, and a raw 0 for -32768.
    if (tex.format() == gfx::FMT_L16)
        return double(reinterpret_cast<const quint16*>(row)[i]) - 32768.0;
    return reinterpret_cast<const float*>(row)[i];
}

// Reads the texture back and compares every texel with the value the stored
// voxel should give; also returns the lowest and highest expected value.
void CheckTexels(gfx::VolumeTexture* tex, const PhantomSpec& spec, const DcmtkVolumeReader::CropRanges& c,
                 int step, const int dims[3], float* lo, float* hi)
{
    const std::vector<int> stored = DicomPhantom::ExpectedStored(spec);
    gfx::LockedBox box;
    ASSERT_TRUE(tex->lockBox(&box, gfx::LOCK_READONLY));
    // Rows left after the crop, before halving; the row flip below counts back from the last of
    // them.
    const int storedRows = c.y[1] - c.y[0];
    int mismatches = 0;
    *lo = 0;
    *hi = 0;
    for (int k = 0; k < dims[2]; ++k)
        for (int r = 0; r < dims[1]; ++r)
            for (int i = 0; i < dims[0]; ++i) {
                // Texture rows run against image rows, and a step of 2 takes every second voxel.
                // With 18 uncropped rows, texel row 0 reads image row 17 and row 8 reads 17 - 16 =
                // 1.
                const int x = c.x[0] + i * step;
                const int y = c.y[0] + storedRows - 1 - r * step;
                const int z = c.z[0] + k * step;
                const int v = stored[std::size_t(x + y * spec.cols + z * spec.cols * spec.rows)];
                // Rescale first, then the 1024 shift, then the limits of a signed 16-bit value. A
                // stored 1000 with slope 1 and intercept -1024 gives 1000 again.
                const double want = std::clamp(v * spec.slope + spec.intercept + 1024.0, -32768.0, 32767.0);
                *lo = std::min(*lo, float(want));
                *hi = std::max(*hi, float(want));
                const double got = TexelValue(*tex, box, i, r, k);
                // The wanted value is rounded to float before comparing, as a float texture can
                // hold no more. All mismatches are counted but only the first five are printed, so
                // a wrong mapping does not flood the log.
                if (got != double(float(want)) && ++mismatches <= 5)
                    ADD_FAILURE() << "texel (" << i << ", " << r << ", " << k << "): " << got << " want " << want;
            }
    tex->unlockBox();
    EXPECT_EQ(mismatches, 0);
}

// Each 8-texel block's range of the phantom's values over the texels its
// filtering reads (one beyond each side), the border's value on the box's
// faces (0 in the texel format), as the 3D views' rays need them.
void CheckBlockRanges(const VolumeBlockRanges& got, const PhantomSpec& spec, const DcmtkVolumeReader::CropRanges& c,
                      int step, const int dims[3], bool half)
{
    const std::vector<int> stored = DicomPhantom::ExpectedStored(spec);
    const int storedRows = c.y[1] - c.y[0];
    // The same mapping from texel to voxel as in CheckTexels, flip and clamp included; the two
    // have to change together.
    const auto value = [&](int i, int r, int k) {
        const int x = c.x[0] + i * step, y = c.y[0] + storedRows - 1 - r * step, z = c.z[0] + k * step;
        const int v = stored[std::size_t(x + y * spec.cols + z * spec.cols * spec.rows)];
        return float(std::clamp(v * spec.slope + spec.intercept + 1024.0, -32768.0, 32767.0));
    };
    int blocks[3];
    for (int a = 0; a < 3; ++a) {
        // Rounds up, so a part block at the end counts: 21 texels make (21 + 7) / 8 = 3 blocks,
        // and 11 make 2.
        blocks[a] = (dims[a] + 7) / 8;
        ASSERT_EQ(got.blocks[a], blocks[a]) << "axis " << a;
    }
    // Two floats a block, the lowest and then the highest.
    ASSERT_EQ(got.minMax.size(), std::size_t(blocks[0] * blocks[1] * blocks[2] * 2));
    int wrong = 0;
    for (int bz = 0; bz < blocks[2]; ++bz)
        for (int by = 0; by < blocks[1]; ++by)
            for (int bx = 0; bx < blocks[0]; ++bx) {
                // With two blocks or fewer along an axis, every block lies on a face. Of the
                // phantoms here only the 37 and 35 slice ones at full size, 3 x 3 x 5 blocks, have
                // blocks inside: three each.
                const bool face = bx == 0 || by == 0 || bz == 0 || bx == blocks[0] - 1 || by == blocks[1] - 1
                                  || bz == blocks[2] - 1;
                // Here half means 16-bit texels, not half resolution: the caller passes whether
                // the format is FMT_L16. A border texel of raw 0 then stands for -32768, while in
                // a float texture it is simply 0.
                const float border = half ? -32768.0f : 0.0f;
                // A face block starts from the border value, so that value is always within its
                // range. An inner block starts from limits that its first texel replaces.
                float lo = face ? border : 1e30f, hi = face ? border : -1e30f;
                // Block 1 owns texels 8 to 15 and reads 7 to 16; at the ends of the texture the
                // extra texel is cut off.
                for (int k = std::max(0, bz * 8 - 1); k <= std::min(dims[2] - 1, bz * 8 + 8); ++k)
                    for (int r = std::max(0, by * 8 - 1); r <= std::min(dims[1] - 1, by * 8 + 8); ++r)
                        for (int i = std::max(0, bx * 8 - 1); i <= std::min(dims[0] - 1, bx * 8 + 8); ++i) {
                            lo = std::min(lo, value(i, r, k));
                            hi = std::max(hi, value(i, r, k));
                        }
                // Blocks run along x first, then y, then z. In a 3 x 3 x 2 grid, block (1, 2, 1)
                // is number (1 * 3 + 2) * 3 + 1 = 16, so its pair starts at 32.
                const std::size_t n = (std::size_t(bz * blocks[1] + by) * std::size_t(blocks[0]) + std::size_t(bx)) * 2;
                if ((got.minMax[n] != lo || got.minMax[n + 1] != hi) && ++wrong <= 5)
                    ADD_FAILURE() << "block (" << bx << ", " << by << ", " << bz << "): " << got.minMax[n] << " to "
                                  << got.minMax[n + 1] << ", want " << lo << " to " << hi;
            }
    EXPECT_EQ(wrong, 0);
}

class StudyTexture : public ::testing::TestWithParam<TextureCase>
{
};

// Loads a written series through the application and works out the expected crop, step, grid and
// texels from the phantom alone, then holds the volume info, both volumes, the texture and the
// block ranges against them.
TEST_P(StudyTexture, TexelsAndGridMatchThePhantom)
{
    const TextureCase& tc = GetParam();
    StudyEnv env;
    ASSERT_TRUE(env.deviceValid());
    QTemporaryDir root;
    PhantomSpec spec;
    // Columns, rows and spacings all differ, so an exchange of two axes shows up in the checks.
    // The odd column count also leaves a remainder when halved.
    spec.cols = 21;
    spec.rows = 18;
    spec.slices = tc.slices;
    spec.spacing[0] = 0.4;
    spec.spacing[1] = 0.5;
    spec.spacing[2] = 0.6;
    spec.bitsStored = tc.bitsStored;
    spec.pixelRepresentation = tc.pixelRepresentation;
    spec.slope = tc.slope;
    spec.intercept = tc.intercept;
    const QString file = studytest::WriteSeries(root, QStringLiteral("s"), spec);

    env.app.m_bHalfResolution = tc.half;
    env.app.m_bCropEnabled = tc.crop;
    // Set in every case, also with cropping off: there the expected ranges stay those of the whole
    // phantom, so the percentages must have no effect.
    const float crop[6] = {25, 74, 10, 80, 20, 90};
    std::copy(crop, crop + 6, env.app.m_fCropPercent);
    ASSERT_EQ(env.app.LoadStudyPath(file), 1);
    ASSERT_TRUE(env.messages.empty()) << env.messages.front().text.toStdString();

    const int step = tc.half ? 2 : 1;
    EXPECT_EQ(env.app.m_nSampleStep, step);
    // Each pair is a first index and one past the last.
    DcmtkVolumeReader::CropRanges c{{0, spec.cols}, {0, spec.rows}, {0, spec.slices}};
    if (tc.crop)
        c = DcmtkVolumeReader::ComputeCropRanges(spec.cols, spec.rows, spec.slices, env.app.CropPercent());
    const int stored[3] = {c.x[1] - c.x[0], c.y[1] - c.y[0], c.z[1] - c.z[0]};
    const float spacing[3] = {0.04f * step, 0.05f * step, 0.06f * step};

    const VolumeInfo& vi = env.app.m_volumeInfo;
    for (int a = 0; a < 3; ++a) {
        // Whole division drops what does not fill a step: 21 columns halved give 10, and column 20
        // is never read.
        EXPECT_EQ(vi.dims[a], stored[a] / step) << "axis " << a;
        // Volume spacing is a tenth of the phantom's, times the step: 0.4 becomes 0.04, or 0.08
        // when halved. The extent follows from the sampled count, so 10 halved columns span 0.8
        // and not the 0.84 of all 21.
        EXPECT_NEAR(vi.spacing[a], spacing[a], 1e-6) << "axis " << a;
        EXPECT_NEAR(vi.extent[a], spacing[a] * float(vi.dims[a]), 1e-5) << "axis " << a;
    }
    // Both volumes must take over the sampled grid; one left with the stored size would no longer
    // fit the texture.
    for (solvane::Volume* v : env.app.m_pVolume) {
        EXPECT_FLOAT_EQ(v->m_vDims.x, float(vi.dims[0]));
        EXPECT_FLOAT_EQ(v->m_vDims.y, float(vi.dims[1]));
        EXPECT_FLOAT_EQ(v->m_vDims.z, float(vi.dims[2]));
        EXPECT_FLOAT_EQ(v->m_vExtent.x, vi.extent[0]);
        EXPECT_FLOAT_EQ(v->m_vExtent.y, vi.extent[1]);
        EXPECT_FLOAT_EQ(v->m_vExtent.z, vi.extent[2]);
    }
    // Only the second volume carries the plane set. The quads are centred on the origin, so their
    // far corners lie at half the extent, 0.42 for 21 columns at 0.04.
    ASSERT_NE(env.app.m_pVolume[1]->GetMprPlaneSet(), nullptr);
    EXPECT_EQ(env.app.m_pVolume[0]->GetMprPlaneSet(), nullptr);
    EXPECT_FLOAT_EQ(env.app.m_mprPlaneQuads[0][2].x, vi.extent[0] / 2);
    EXPECT_FLOAT_EQ(env.app.m_mprPlaneQuads[3][0].z, vi.extent[2] / 2);

    gfx::VolumeTexture* tex = env.app.m_pVolumeTexture.get();
    ASSERT_NE(tex, nullptr);
    // 16 bits hold every value of an integral rescale exactly; a fractional one keeps floats.
    const bool integral = std::trunc(tc.slope) == tc.slope && std::trunc(tc.intercept) == tc.intercept;
    EXPECT_EQ(tex->format(), integral ? gfx::FMT_L16 : gfx::FMT_R32F);
    EXPECT_EQ(tex->width(), vi.dims[0]);
    EXPECT_EQ(tex->height(), vi.dims[1]);
    EXPECT_EQ(tex->depth(), vi.dims[2]);
    float lo = 0, hi = 0;
    CheckTexels(tex, spec, c, step, vi.dims, &lo, &hi);
    // The conversion cuts towards zero: with slope 0.5 and intercept -1024.5 a stored 0 gives
    // -0.5, which counts as 0. Both limits also start at 0 in CheckTexels, so the range always
    // includes it.
    EXPECT_EQ(vi.m_nMinVoxel, int(lo));
    EXPECT_EQ(vi.m_nMaxVoxel, int(hi));

    // The upload kept the rays' block ranges for this content: built from
    // the slabs as they went to the texture, the same as read back.
    const VolumeBlockRanges* kept = KeptVolumeBlockRanges(env.app);
    ASSERT_NE(kept, nullptr);
    // The version ties the ranges to the texture content they were built from; ranges of an older
    // content would not match.
    EXPECT_EQ(kept->contentVersion, tex->contentVersion());
    CheckBlockRanges(*kept, spec, c, step, vi.dims, tex->format() == gfx::FMT_L16);
    VolumeBlockRanges readBack;
    // A second road to the same numbers, computed from the finished texture; the two must agree
    // exactly, not just closely.
    ASSERT_TRUE(ReadVolumeBlockRanges(*tex, &readBack));
    EXPECT_EQ(readBack.minMax, kept->minMax);
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores. The three ManySlabs rows sample 37, 35 and 35 slices, the middle one from 70.
INSTANTIATE_TEST_SUITE_P(
    Phantoms, StudyTexture,
    ::testing::Values(TextureCase{"Unsigned", 16, 0, 1.0, -1024.0, false, false},
                      TextureCase{"Signed", 16, 1, 1.0, 0.0, false, false},
                      TextureCase{"FractionalRescale", 16, 0, 0.5, -1024.5, false, false},
                      TextureCase{"EightBit", 8, 0, 1.0, -1024.0, false, false},
                      TextureCase{"Halved", 16, 1, 1.0, 0.0, true, false},
                      TextureCase{"Cropped", 16, 0, 1.0, -1024.0, false, true},
                      TextureCase{"CroppedAndHalved", 16, 1, 1.0, 0.0, true, true},
                      // Several slabs and a short last one: converted while the previous one uploads.
                      TextureCase{"ManySlabs", 16, 0, 1.0, -1024.0, false, false, 37},
                      TextureCase{"ManySlabsHalved", 16, 1, 1.0, 0.0, true, false, 70},
                      TextureCase{"ManySlabsFractional", 16, 1, 0.5, -1024.5, false, false, 35}),
    [](const ::testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.name); });

struct AllValuesCase
{
    const char* name;
    int bitsStored;
    int pixelRepresentation;
    double intercept;
    int cols, rows; // cols * rows * 2 slices hold every stored value once
};

class StudyTextureAllValues : public ::testing::TestWithParam<AllValuesCase>
{
};

// Every value the stored bits can hold reaches the 16-bit texture as the
// value the views expect, saturation included.
TEST_P(StudyTextureAllValues, EveryStoredValueIsExact)
{
    const AllValuesCase& tc = GetParam();
    StudyEnv env;
    ASSERT_TRUE(env.deviceValid());
    QTemporaryDir root;
    PhantomSpec spec;
    spec.cols = tc.cols;
    spec.rows = tc.rows;
    spec.slices = 2;
    spec.bitsStored = tc.bitsStored;
    spec.pixelRepresentation = tc.pixelRepresentation;
    spec.intercept = tc.intercept;
    // The lowest value the bits can store: -2048 for 12 signed bits, 0 for unsigned ones.
    const int lowest = tc.pixelRepresentation ? -(1 << (tc.bitsStored - 1)) : 0;
    // Numbers the voxels from the lowest value up, with the intercept added so that the rescale
    // takes it off again. In Signed12 the first voxel stores -2048 and the last, (63, 31, 1),
    // stores -2048 + 4095 = 2047.
    spec.hu = [&](int x, int y, int z) {
        return double(lowest + x + y * tc.cols + z * tc.cols * tc.rows) + tc.intercept;
    };
    const std::vector<int> stored = DicomPhantom::ExpectedStored(spec);
    // Makes sure the phantom really spans the whole range; otherwise the exact texels below would
    // prove less than the test's name says.
    ASSERT_EQ(*std::min_element(stored.begin(), stored.end()), lowest);
    ASSERT_EQ(*std::max_element(stored.begin(), stored.end()), lowest + (1 << tc.bitsStored) - 1);
    ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, "all", spec)), 1);
    gfx::VolumeTexture* tex = env.app.m_pVolumeTexture.get();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->format(), gfx::FMT_L16);
    const DcmtkVolumeReader::CropRanges c{{0, spec.cols}, {0, spec.rows}, {0, spec.slices}};
    float lo = 0, hi = 0;
    CheckTexels(tex, spec, c, 1, env.app.m_volumeInfo.dims, &lo, &hi);
    // With the intercept of -70000 even the highest texel is 65535 - 68976 = -3441, so the
    // expected maximum there is the 0 that hi starts from.
    EXPECT_EQ(env.app.m_volumeInfo.m_nMinVoxel, int(lo));
    EXPECT_EQ(env.app.m_volumeInfo.m_nMaxVoxel, int(hi));
    const VolumeBlockRanges* kept = KeptVolumeBlockRanges(env.app);
    ASSERT_NE(kept, nullptr);
    CheckBlockRanges(*kept, spec, c, 1, env.app.m_volumeInfo.dims, true);
}

INSTANTIATE_TEST_SUITE_P(Phantoms, StudyTextureAllValues,
                         ::testing::Values(AllValuesCase{"Signed12", 12, 1, -1024.0, 64, 32},
                                           AllValuesCase{"Unsigned12", 12, 0, -1024.0, 64, 32},
                                           AllValuesCase{"Signed16", 16, 1, 0.0, 256, 128},
                                           AllValuesCase{"Unsigned16", 16, 0, -1024.0, 256, 128},
                                           // Values from -68976 up: the lower half saturates at -32768.
                                           AllValuesCase{"Unsigned16FarIntercept", 16, 0, -70000.0, 256, 128}),
                         [](const ::testing::TestParamInfo<AllValuesCase>& info) {
                             return std::string(info.param.name);
                         });

// A device lost while the slabs are written: the upload fails, leaves no
// texture and keeps the window range; the rebuild afterwards succeeds.
TEST(StudyTextureValues, UploadFailingMidwayLeavesNoTexture)
{
    StudyEnv env;
    ASSERT_TRUE(env.deviceValid());
    QTemporaryDir root;
    PhantomSpec spec;
    spec.cols = spec.rows = 8;
    spec.slices = 40; // several slabs
    ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, "mid", spec)), 1);
    ASSERT_NE(env.app.m_pVolumeTexture, nullptr);
    const int lo = env.app.m_volumeInfo.m_nMinVoxel, hi = env.app.m_volumeInfo.m_nMaxVoxel;
    // Marker values unlike the loaded range, so a failed upload that touched the range would show.
    env.app.m_volumeInfo.m_nMinVoxel = -7;
    env.app.m_volumeInfo.m_nMaxVoxel = 7;

    QProgressDialog progress;
    progress.setRange(0, 100);
    // The dialog's own bar is the hook into the upload: its signal runs in the middle of the
    // build, between steps of progress.
    QProgressBar* bar = progress.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    int lostAt = -1;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        // Fires once, at the first value past 80; lostAt then keeps that value for the checks
        // below. The arrow calls the device's own reset and leaves the application's pointer in
        // place.
        if (v > 80 && lostAt < 0) {
            lostAt = v;
            env.app.m_pDevice->reset();
        }
    });
    // Anything but 0 is a failure.
    EXPECT_NE(env.app.Buildup3DVolumeTexture(&progress), 0);
    EXPECT_GT(lostAt, 80);
    EXPECT_LT(lostAt, 99); // midway, not after the last slab
    EXPECT_EQ(env.app.m_pVolumeTexture, nullptr);
    EXPECT_EQ(env.app.m_volumeInfo.m_nMinVoxel, -7);
    EXPECT_EQ(env.app.m_volumeInfo.m_nMaxVoxel, 7);

    // Builds again without loading the study a second time and without a progress dialog. The
    // bar's handler is therefore not called, and the real range replaces the markers.
    EXPECT_EQ(env.app.Buildup3DVolumeTexture(nullptr), 0);
    EXPECT_NE(env.app.m_pVolumeTexture, nullptr);
    EXPECT_EQ(env.app.m_volumeInfo.m_nMinVoxel, lo);
    EXPECT_EQ(env.app.m_volumeInfo.m_nMaxVoxel, hi);
}

// Values past the signed 16-bit range saturate instead of wrapping, and the
// window range follows what the texture holds.
TEST(StudyTextureValues, SaturatesToSigned16Bit)
{
    StudyEnv env;
    ASSERT_TRUE(env.deviceValid());
    QTemporaryDir root;
    PhantomSpec spec;
    spec.cols = 4;
    spec.rows = 3;
    spec.slices = 2;
    spec.pixelRepresentation = 1;
    spec.slope = 2.0;
    spec.intercept = 0.0;
    // Stored 32767 * 2 + 1024 = 66558 and stored -32768 * 2 + 1024 = -64512.
    spec.hu = [](int x, int, int z) { return x == 0 && z == 0 ? 65534.0 : x == 1 ? -65536.0 : 10.0; };
    ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, "sat", spec)), 1);
    gfx::VolumeTexture* tex = env.app.m_pVolumeTexture.get();
    ASSERT_NE(tex, nullptr);
    gfx::LockedBox box;
    ASSERT_TRUE(tex->lockBox(&box, gfx::LOCK_READONLY));
    // Slope 2 turns the stored 32767 into 65534, and 66558 after the shift, which is held at
    // 32767. The phantom's value does not depend on y, so the row flip does not matter here.
    EXPECT_EQ(TexelValue(*tex, box, 0, 0, 0), 32767.0);
    EXPECT_EQ(TexelValue(*tex, box, 1, 0, 0), -32768.0);
    // An ordinary value next to the saturated ones: 10 + 1024.
    EXPECT_EQ(TexelValue(*tex, box, 2, 0, 0), 1034.0);
    tex->unlockBox();
    EXPECT_EQ(env.app.m_volumeInfo.m_nMinVoxel, -32768);
    EXPECT_EQ(env.app.m_volumeInfo.m_nMaxVoxel, 32767);
}

// All values above 0: the window range still starts at 0.
TEST(StudyTextureValues, WindowRangeStartsAtZero)
{
    // The recording device is enough here, as only the range is checked and no texel is read back.
    StudyEnv env(gfx::Device::Mode::Recording);
    QTemporaryDir root;
    PhantomSpec spec;
    spec.cols = spec.rows = 4;
    spec.slices = 2;
    spec.pixelRepresentation = 0;
    spec.intercept = 0;
    spec.hu = [](int x, int y, int z) { return 100.0 + x + y + z; };
    ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, "pos", spec)), 1);
    // The lowest texel is 100 + 1024 = 1124, yet the range has to begin at 0.
    EXPECT_EQ(env.app.m_volumeInfo.m_nMinVoxel, 0);
    EXPECT_EQ(env.app.m_volumeInfo.m_nMaxVoxel, 100 + 3 + 3 + 1 + 1024);
}

// The sculpture texture starts as a copy of the volume and goes with a reset.
TEST(StudyTextureValues, SculptureTextureHoldsTheVolume)
{
    StudyEnv env;
    ASSERT_TRUE(env.deviceValid());
    QTemporaryDir root;
    PhantomSpec spec;
    spec.cols = 5;
    spec.rows = 4;
    spec.slices = 3;
    ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, "aux", spec)), 1);
    ASSERT_EQ(env.app.BuildAuxVolumeTexture(), 0);
    gfx::VolumeTexture* aux = env.app.m_pSculptTexture.get();
    gfx::VolumeTexture* vol = env.app.m_pVolumeTexture.get();
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->width(), vol->width());
    EXPECT_EQ(aux->depth(), vol->depth());
    EXPECT_EQ(aux->format(), vol->format());
    // Room for all 5 x 4 x 3 texels in one block. The single copy counts on rows and slices
    // following each other without gaps, unlike TexelValue, which goes by the pitches.
    std::vector<unsigned char> volTexels(std::size_t(5 * 4 * 3 * gfx::bytesPerPixel(vol->format())));
    gfx::LockedBox box;
    ASSERT_TRUE(vol->lockBox(&box, gfx::LOCK_READONLY));
    std::memcpy(volTexels.data(), box.bits, volTexels.size());
    // The volume is unlocked before the same box is used for the sculpture texture; the bytes to
    // compare are already copied.
    vol->unlockBox();
    ASSERT_TRUE(aux->lockBox(&box, gfx::LOCK_READONLY));
    EXPECT_EQ(std::memcmp(volTexels.data(), box.bits, volTexels.size()), 0);
    aux->unlockBox();

    // Set by hand so that the reset has a flag to clear.
    env.app.m_bSculptActive = 1;
    env.app.ResetVolumeSculpture();
    EXPECT_EQ(env.app.m_pSculptTexture, nullptr);
    EXPECT_EQ(env.app.m_bSculptActive, 0);
}

// Without voxels or without a device there is nothing to lock: the upload
// and the sculpture report failure and make no texture.
TEST(StudyTextureValues, NoStudyNoTexture)
{
    StudyEnv env(gfx::Device::Mode::Recording);
    // The reader is shared by the whole run and may still hold the voxels of an earlier test;
    // without this the outcome would depend on the test order.
    DcmtkVolumeReader::GetInstance()->Reset();
    EXPECT_NE(env.app.Buildup3DVolumeTexture(nullptr), 0);
    EXPECT_EQ(env.app.m_pVolumeTexture, nullptr);
    EXPECT_NE(env.app.BuildAuxVolumeTexture(), 0);
    EXPECT_EQ(env.app.m_pSculptTexture, nullptr);
}

// No device, no texture: the load fails with its message, naming the study.
TEST(StudyTextureValues, TextureFailureFailsTheLoad)
{
    StudyEnv env(gfx::Device::Mode::Recording);
    QTemporaryDir root;
    PhantomSpec spec;
    spec.cols = spec.rows = 4;
    spec.slices = 2;
    const QString file = studytest::WriteSeries(root, "lost", spec);
    // Drops the device object itself, so the application's pointer is null during the load. The
    // series is written beforehand, which leaves the device as the only thing wanting.
    env.app.m_pDevice.reset();
    EXPECT_EQ(env.app.LoadStudyPath(file), 0);
    EXPECT_EQ(env.app.m_bStudyLoaded, 0);
    EXPECT_EQ(env.app.m_pVolumeTexture, nullptr);
    // An ASSERT, because the lines below index both entries. The order counts too: the texture's
    // own failure is reported first, then the load's refusal.
    ASSERT_EQ(env.messages.size(), 2u);
    EXPECT_EQ(env.messages[0].text, "Error : Texture Generation Failed !!");
    EXPECT_EQ(env.messages[1].title, "File Open Error");
    EXPECT_TRUE(env.messages[1].text.contains("graphics device")) << env.messages[1].text.toStdString();
    // The refusal names the study.
    EXPECT_TRUE(env.messages[1].text.contains(QFileInfo(file).fileName())) << env.messages[1].text.toStdString();
}

} // namespace
