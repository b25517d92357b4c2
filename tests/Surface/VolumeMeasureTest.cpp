#include "Dialogs/VolumeMeasureDialog.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/Render/VolumeHistogram.h"
#include "Views/Volume/VolumeMeasureView.h"

#include <QSlider>
#include <QSpinBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace solvane;

namespace {

// Stored unsigned 16-bit values with intercept -1024, slope 1: texture value
// = stored.
std::unique_ptr<VData> Make(int n, const std::function<int(int, int, int)>& tex, bool isSigned = false)
{
    const std::size_t count = std::size_t(n) * std::size_t(n) * std::size_t(n);
    std::unique_ptr<unsigned short[]> buf(new unsigned short[count]);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                buf[std::size_t(x + n * (y + n * z))] = static_cast<unsigned short>(tex(x, y, z));
    return std::make_unique<VolumeData<unsigned short>>(std::move(buf), count, isSigned);
}

// Installs a study into the reader for the dialog; removes it afterwards.
struct ReaderStudy
{
    ReaderStudy(std::unique_ptr<VData> v, int n, float spacingCm)
    {
        DcmtkVolumeReader* r = DcmtkVolumeReader::GetInstance();
        r->m_pVolume = std::move(v);
        for (int a = 0; a < 3; ++a) {
            r->m_nStoredDims[a] = n;
            r->m_fSpacing[a] = spacingCm;
        }
        r->m_fRescaleSlope = 1.0;
        r->m_fRescaleIntercept = -1024.0;
    }
    ~ReaderStudy() { DcmtkVolumeReader::GetInstance()->m_pVolume.reset(); }
};

} // namespace

TEST(VolumeHistogram, CountsStrictlyBetweenAndMatchesTheDirectCount)
{
    const int n = 20;
    const int dims[3] = {n, n, n};
    auto v = Make(n, [](int x, int y, int z) { return (x * 37 + y * 11 + z * 5) % 3000; });
    VolumeHistogram h;
    ASSERT_TRUE(h.Build(v.get(), dims, 1, 1.0, -1024.0, 3));
    EXPECT_EQ(h.Total(), std::uint64_t(n * n * n));
    struct Case { int lo, hi; };
    for (const Case& c : {Case{700, 3000}, Case{0, 1}, Case{-1024, 5000}, Case{100, 100}, Case{200, 100},
                          Case{1500, 1501}, Case{1499, 1501}})
        EXPECT_EQ(h.CountBetween(c.lo, c.hi), VolumeHistogram::CountDirect(v.get(), dims, 1, 1.0, -1024.0, c.lo, c.hi))
            << c.lo << ".." << c.hi;
    // Values equal to a threshold are out at either end.
    auto flat = Make(4, [](int, int, int) { return 700; });
    const int d4[3] = {4, 4, 4};
    ASSERT_TRUE(h.Build(flat.get(), d4, 1, 1.0, -1024.0));
    EXPECT_EQ(h.CountBetween(700, 3000), 0u);
    EXPECT_EQ(h.CountBetween(0, 700), 0u);
    EXPECT_EQ(h.CountBetween(699, 701), 64u);
    // A fractional slope: 701 * 0.5 + offset lands between integers.
    ASSERT_TRUE(h.Build(v.get(), dims, 1, 0.5, -1024.0));
    EXPECT_EQ(h.CountBetween(300, 1000), VolumeHistogram::CountDirect(v.get(), dims, 1, 0.5, -1024.0, 300, 1000));
    // Step 2 visits the voxels with even coordinates only.
    ASSERT_TRUE(h.Build(v.get(), dims, 2, 1.0, -1024.0));
    EXPECT_EQ(h.Total(), std::uint64_t(10 * 10 * 10));
    EXPECT_EQ(h.CountBetween(700, 3000), VolumeHistogram::CountDirect(v.get(), dims, 2, 1.0, -1024.0, 700, 3000));
}

TEST(VolumeHistogram, ReadOutFormats)
{
    EXPECT_EQ(FormatVolumeMm3(1234567.0f), QStringLiteral("1.23457e+06"));
    EXPECT_EQ(FormatVolumeCc(1234567.0f), QStringLiteral("1234.57"));
    EXPECT_EQ(FormatVolumeMm3(0.0f), QStringLiteral("0"));
}

TEST(VolumeMeasureDialog, StartsAt700And3000HUWithZeroWithoutAStudy)
{
    VolumeMeasureDialog d;
    ASSERT_TRUE(d.Initialize());
    EXPECT_EQ(d.LowerSlider()->value(), 700);
    EXPECT_EQ(d.UpperSlider()->value(), 3000);
    EXPECT_EQ(d.LowerText(), QStringLiteral("700 HU"));
    EXPECT_EQ(d.UpperText(), QStringLiteral("3000 HU"));
    EXPECT_EQ(d.VolumeMm3Text(), QStringLiteral("0"));
    EXPECT_EQ(d.VolumeCcText(), QStringLiteral("0"));
    d.LowerSlider()->setValue(d.LowerSlider()->minimum());
    EXPECT_EQ(d.LowerText(), QStringLiteral("-1024 HU"));
}

TEST(VolumeMeasureDialog, BoxGivesCountTimesVoxelVolumeAndBallTheSphere)
{
    VolumeMeasureDialog d;
    ASSERT_TRUE(d.Initialize());
    {
        // 6 x 7 x 8 voxels at 1500 HU in a 20^3 study, 0.05 cm = 0.5 mm voxels.
        ReaderStudy s(Make(20, [](int x, int y, int z) {
                          return x >= 2 && x < 8 && y >= 3 && y < 10 && z >= 4 && z < 12 ? 1500 + 1024 : 0;
                      }),
                      20, 0.05f);
        d.OnStudyChanged();
        EXPECT_FLOAT_EQ(d.CalcVolume(), float(6 * 7 * 8) * 0.125f);
        EXPECT_EQ(d.VolumeMm3Text(), QStringLiteral("42"));
        d.LowerSlider()->setValue(1500); // strict: the box's own value is out
        EXPECT_EQ(d.CalcVolume(), 0.0f);
        d.LowerSlider()->setValue(3000); // crossed thresholds
        EXPECT_EQ(d.CalcVolume(), 0.0f);
        d.LowerSlider()->setValue(700);
    }
    {
        const int n = 48;
        const double r = 18.0; // voxels; 0.1 cm = 1 mm each
        ReaderStudy s(Make(n, [&](int x, int y, int z) {
                          const double c = (n - 1) / 2.0;
                          return std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)) <= r ? 2000 + 1024 : 0;
                      }),
                      n, 0.1f);
        d.OnStudyChanged();
        const double sphere = 4.0 / 3.0 * M_PI * r * r * r;
        const double shell = 4.0 * M_PI * r * r * std::sqrt(3.0) / 2.0; // half a voxel diagonal either way
        EXPECT_NEAR(d.CalcVolume(), sphere, shell);
    }
    // The study closed: the numbers follow.
    d.OnStudyChanged();
    EXPECT_EQ(d.VolumeMm3Text(), QStringLiteral("0"));
}

// A head phantom of known volumes: air, a block of soft tissue (40 HU,
// 125 mm^3) and a block of bone (1200 HU, 15 mm^3), stored with either
// rescale. The default thresholds take the bone alone; a value typed into a
// box is taken, and thresholds read and count in HU whatever the rescale.
TEST(VolumeMeasureDialog, ThresholdsAreHUAndTakeTypedValues)
{
    struct Encoding
    {
        const char* what;
        int offset; // stored = HU + offset
        double intercept;
        bool isSigned;
    };
    const Encoding encodings[] = {{"unsigned, intercept -1024", 1024, -1024.0, false},
                                  {"signed, intercept 0", 0, 0.0, true}};
    for (const Encoding& e : encodings) {
        SCOPED_TRACE(e.what);
        VolumeMeasureDialog d;
        ASSERT_TRUE(d.Initialize());
        ReaderStudy s(Make(20,
                           [&](int x, int y, int z) {
                               int hu = -1000;
                               if (x < 10 && y < 10 && z < 10)
                                   hu = 40;
                               else if (x >= 12 && x < 16 && y >= 12 && y < 17 && z >= 12 && z < 18)
                                   hu = 1200;
                               return static_cast<int>(static_cast<unsigned short>(hu + e.offset));
                           },
                           e.isSigned),
                      20, 0.05f);
        DcmtkVolumeReader::GetInstance()->m_fRescaleIntercept = e.intercept;
        d.OnStudyChanged();
        EXPECT_EQ(d.LowerText(), QStringLiteral("700 HU"));
        EXPECT_EQ(d.VolumeMm3Text(), QStringLiteral("15")) << "bone alone at the default thresholds";

        struct Typed
        {
            QSpinBox* box;
            const char* keys;
            const char* shown;
            const char* mm3;
        };
        const Typed typed[] = {
            {d.LowerBox(), "30", "30 HU", "140"},     // soft tissue and bone
            {d.LowerBox(), "40", "40 HU", "15"},      // strict: 40 HU itself is out
            {d.UpperBox(), "1200", "1200 HU", "0"},   // and so is the bone at the upper end
            {d.UpperBox(), "1201", "1201 HU", "15"},
            {d.LowerBox(), "-1001", "-1001 HU", "1000"}, // air too: the whole study
        };
        for (const Typed& t : typed) {
            t.box->setFocus();
            t.box->selectAll();
            QTest::keyClicks(t.box, QLatin1String(t.keys));
            QTest::keyClick(t.box, Qt::Key_Return);
            EXPECT_EQ(t.box->text(), QLatin1String(t.shown)) << t.keys;
            EXPECT_EQ(d.VolumeMm3Text(), QLatin1String(t.mm3)) << t.keys;
        }
        EXPECT_EQ(d.LowerSlider()->value(), -1001);
        EXPECT_EQ(d.UpperSlider()->value(), 1201);
        // The slider moves the box with it.
        d.LowerSlider()->setValue(700);
        EXPECT_EQ(d.LowerText(), QStringLiteral("700 HU"));
        EXPECT_EQ(d.VolumeMm3Text(), QStringLiteral("15"));
    }
}

TEST(VolumeMeasureView, DragTurnsAboutTheCameraAxes)
{
    VolumeMeasureView v;
    v.m_rcClient = QRect(0, 0, 201, 101);
    // The camera basis: right +x, up +z, looking along -y.
    EXPECT_FLOAT_EQ(v.m_vRight.x, 1.0f);
    EXPECT_FLOAT_EQ(v.m_vUp.z, 1.0f);
    EXPECT_FLOAT_EQ(v.m_vDir.y, -1.0f);
    v.m_matView = gfx::MatrixIdentity();
    v.m_matView._11 = 1; v.m_matView._12 = 0; v.m_matView._13 = 0;
    v.m_matView._21 = 0; v.m_matView._22 = 0; v.m_matView._23 = -1;
    v.m_matView._31 = 0; v.m_matView._32 = 1; v.m_matView._33 = 0;
    // Half the width in the middle band: -1.5 rad about up (+z).
    v.m_ptLast = QPoint(50, 50);
    v.ApplyRotationStep(QPoint(150, 50));
    EXPECT_NEAR(std::atan2(v.m_matRotation._12, v.m_matRotation._11), -1.5, 1e-5);
    EXPECT_EQ(v.m_ptLast, QPoint(150, 50));
    // Near the right edge a vertical drag rolls about the viewing axis.
    v.m_matRotation = gfx::MatrixIdentity();
    v.m_ptLast = QPoint(195, 0);
    v.ApplyRotationStep(QPoint(195, 50));
    EXPECT_NEAR(std::fabs(v.m_matRotation._22), 1.0, 1e-6); // axis y unchanged
    EXPECT_GT(std::fabs(v.m_matRotation._13), 0.5);
}
