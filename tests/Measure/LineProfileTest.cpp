#include "MeasureFixture.h"

#include "Dialogs/LineProfileDialog.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Font.h"

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <functional>

using gfx::Record;
using gfx::Vec3;
using measure_test::expectNear;
using solvaneDialogs::LineProfileDialog;

namespace {

constexpr int kCols = 10, kRows = 8, kSlices = 6;

// Stored value of voxel (x, y, z) of the synthetic volume; with slope 1 and
// intercept -1024 it is also the value on the texture's scale.
int truth(int x, int y, int z)
{
    return 1000 + x + 10 * y + 100 * z;
}

// What the profile shows of that voxel: Hounsfield units.
int hu(int x, int y, int z)
{
    return truth(x, y, z) - 1024;
}

// A 10 x 8 x 6 volume of known values in the program's one reader, 1 cm voxels.
struct Profile : measure_test::EngineFixture
{
    DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();

    Profile()
    {
        const std::size_t n = std::size_t(kCols) * kRows * kSlices;
        std::unique_ptr<unsigned short[]> voxels(new unsigned short[n]);
        for (int z = 0; z < kSlices; ++z)
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < kCols; ++x)
                    voxels[std::size_t(x + kCols * (y + kRows * z))] = static_cast<unsigned short>(truth(x, y, z));
        reader->m_pVolume = std::make_unique<VolumeData<unsigned short>>(std::move(voxels), n, true);
        reader->m_nStoredDims[0] = kCols;
        reader->m_nStoredDims[1] = kRows;
        reader->m_nStoredDims[2] = kSlices;
        VolumeInfo& vi = app.m_volumeInfo;
        vi.dims[0] = kCols;
        vi.dims[1] = kRows;
        vi.dims[2] = kSlices;
        vi.extent[0] = kCols;
        vi.extent[1] = kRows;
        vi.extent[2] = kSlices;
        vi.rescaleSlope = 1;
        vi.rescaleIntercept = -1024;
    }
    ~Profile() override { reader->Reset(); }

    static std::vector<float> values(const LineProfileDialog& d)
    {
        return std::vector<float>(d.m_fValues, d.m_fValues + LineProfileDialog::kSamples);
    }
};

TEST_F(Profile, SamplesEvenlyFromStartToEnd)
{
    LineProfileDialog d;
    d.m_vStart = Vec3(0, 2, 3);
    d.m_vEnd = Vec3(9, 2, 3);
    d.CalcDataValue();
    for (int k = 0; k < LineProfileDialog::kSamples; ++k) {
        const float t = float(k) / 99.0f;
        EXPECT_EQ(d.m_fValues[k], float(hu(int(9.0f * t), 2, 3))) << k;
    }
    EXPECT_EQ(d.m_fValues[0], float(hu(0, 2, 3)));
    EXPECT_EQ(d.m_fValues[99], float(hu(9, 2, 3)));
    EXPECT_EQ(d.m_fMin, float(hu(0, 2, 3)));
    EXPECT_EQ(d.m_fMax, float(hu(9, 2, 3)));
    EXPECT_EQ(d.m_bHistogram, 0);
}

TEST_F(Profile, DiagonalLineAndCoincidentEnds)
{
    LineProfileDialog d;
    d.m_vStart = Vec3(0, 0, 0);
    d.m_vEnd = Vec3(9, 7, 5);
    d.CalcDataValue();
    EXPECT_EQ(d.m_fValues[50], float(hu(int(9 * (50 / 99.0f)), int(7 * (50 / 99.0f)), int(5 * (50 / 99.0f)))));
    EXPECT_EQ(d.m_fMax, float(hu(9, 7, 5)));

    d.m_vStart = d.m_vEnd = Vec3(4, 5, 1);
    d.CalcDataValue();
    EXPECT_EQ(values(d), std::vector<float>(100, float(hu(4, 5, 1))));
    EXPECT_EQ(d.m_fMin, d.m_fMax);
}

TEST_F(Profile, RescaleIsApplied)
{
    app.m_volumeInfo.rescaleSlope = 2;
    app.m_volumeInfo.rescaleIntercept = -1000;
    LineProfileDialog d;
    d.m_vStart = d.m_vEnd = Vec3(3, 1, 2);
    d.CalcDataValue();
    EXPECT_EQ(d.m_fValues[0], float(truth(3, 1, 2) * 2 - 1000));
}

// With a sample step of 2 the end points are on the sampled grid; the
// samples read the stored voxels they stand for.
TEST_F(Profile, SampleStepTwoReadsTheStoredGrid)
{
    app.m_nSampleStep = 2;
    app.m_volumeInfo.dims[0] = kCols / 2;
    app.m_volumeInfo.dims[1] = kRows / 2;
    app.m_volumeInfo.dims[2] = kSlices / 2;
    LineProfileDialog d;
    d.m_vStart = Vec3(1, 1, 1);
    d.m_vEnd = Vec3(4, 1, 2);
    d.CalcDataValue();
    EXPECT_EQ(d.m_fValues[0], float(hu(2, 2, 2)));
    EXPECT_EQ(d.m_fValues[99], float(hu(8, 2, 4)));
}

// Ends outside the volume read the nearest voxel inside it, never past the buffer.
TEST_F(Profile, EndsOutsideTheVolumeStayInside)
{
    LineProfileDialog d;
    d.m_vStart = Vec3(-3, -1, 0);
    d.m_vEnd = Vec3(50, 40, 30);
    d.CalcDataValue();
    EXPECT_EQ(d.m_fValues[0], float(hu(0, 0, 0)));
    EXPECT_EQ(d.m_fValues[99], float(hu(9, 7, 5)));
}

TEST_F(Profile, NoStudyGivesAFlatZeroProfile)
{
    reader->Reset();
    LineProfileDialog d;
    d.m_vEnd = Vec3(5, 5, 5);
    d.CalcDataValue();
    EXPECT_EQ(values(d), std::vector<float>(100, 0.0f));
}

TEST_F(Profile, GraphLabelsCurveAndReadout)
{
    ASSERT_TRUE(installRecordingDevice());
    app.m_pResources.setFont(ResourceTable::LargeFont, gfx::Font::create(app.m_pDevice.get(), 20, 8, 100, "Calibri"));
    LineProfileDialog d;
    d.m_vStart = Vec3(0, 2, 3);
    d.m_vEnd = Vec3(9, 2, 3);
    d.m_fDistance = 1.8f;
    d.InitDevice();
    d.CalcDataValue();
    ASSERT_TRUE(d.m_pSwapChain);
    EXPECT_EQ(d.m_rcClient, QRect(QPoint(0, 0), QPoint(751, 291)));

    auto render = [&](QPoint mouse) {
        app.m_pDevice->clearRecords();
        d.m_ptMouse = mouse;
        d.Render();
        std::vector<Record> texts, lines;
        for (const Record& r : app.m_pDevice->records()) {
            if (r.kind == Record::Kind::Text)
                texts.push_back(r);
            else if (r.kind == Record::Kind::Line)
                lines.push_back(r);
        }
        return std::make_pair(texts, lines);
    };
    auto [texts, lines] = render(QPoint(0, 0));
    EXPECT_EQ(d.m_rcGraph, QRect(QPoint(50, 30), QPoint(701, 261)));
    ASSERT_EQ(texts.size(), 8u + 10u + 2u);
    EXPECT_EQ(texts[0].text, "305"); // the top line shows the maximum
    EXPECT_EQ(texts[7].text, "296");
    EXPECT_EQ(texts[8].text, "0.0");
    EXPECT_EQ(texts[17].text, "18.0");
    EXPECT_EQ(texts[18].text, "[H.U.]");
    EXPECT_EQ(texts[19].text, "[mm]");
    EXPECT_EQ(texts[0].color, 0xffe1ffe1u);
    const Record& curve = lines.back();
    ASSERT_EQ(curve.points.size(), 100u);
    EXPECT_EQ(curve.color, 0xffffff00u);
    EXPECT_FLOAT_EQ(curve.points[0].x, 50);
    EXPECT_FLOAT_EQ(curve.points[0].y, 261); // the minimum at the bottom
    EXPECT_FLOAT_EQ(curve.points[99].x, 701);
    EXPECT_FLOAT_EQ(curve.points[99].y, 30);

    // The read-out, on the graph's border pixels included.
    struct Case { QPoint mouse; const char* text; };
    const Case cases[] = {{QPoint(50, 30), "Dis : 0.0, H.U. : 305.0"}, {QPoint(701, 261), "Dis : 18.0, H.U. : 296.0"}};
    for (const Case& c : cases) {
        auto [t, l] = render(c.mouse);
        ASSERT_EQ(t.size(), 21u);
        EXPECT_EQ(t.back().text, c.text);
    }
    EXPECT_EQ(render(QPoint(702, 261)).first.size(), 20u);
}

// A flat profile (air along the whole line) does not label every value line
// with its one value: the lines stand ten units apart, each with its own
// number, and the profile runs level on the one that reads its value.
TEST_F(Profile, FlatProfileGetsAnAxisOfItsOwnNumbers)
{
    ASSERT_TRUE(installRecordingDevice());
    app.m_pResources.setFont(ResourceTable::LargeFont, gfx::Font::create(app.m_pDevice.get(), 20, 8, 100, "Calibri"));
    LineProfileDialog d;
    d.m_vStart = d.m_vEnd = Vec3(1, 1, 1);
    d.InitDevice();
    d.CalcDataValue();
    const float v = float(hu(1, 1, 1));
    ASSERT_EQ(d.m_fMin, v);
    ASSERT_EQ(d.m_fMax, v);
    app.m_pDevice->clearRecords();
    d.Render();
    const Record* curve = nullptr;
    QStringList labels;
    for (const Record& r : app.m_pDevice->records()) {
        if (r.kind == Record::Kind::Line && r.points.size() == 100)
            curve = &r;
        if (r.kind == Record::Kind::Text && labels.size() < 8)
            labels << r.text;
    }
    ASSERT_TRUE(curve);
    ASSERT_EQ(labels.size(), 8);
    const int middle = int(std::lround(v / 10)) * 10;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(labels[i], QString::number(middle + 30 - 10 * i)) << i;
    // The value's own line is the fourth from the top, 30 + 231 x 3 / 7.
    const float line = 30.0f + 231.0f * 3.0f / 7.0f;
    for (const gfx::Vec2& p : curve->points)
        EXPECT_NEAR(p.y, line - (v - float(middle)) / 70.0f * 231.0f, 0.01f);
}

// Where the values differ by too little for whole numbers to tell the lines
// apart, the same axis of tens; otherwise the values' own range.
TEST(ProfileAxis, TensWhereTheRangeIsTooNarrowForItsLabels)
{
    struct Case {
        float low, high, bottom, top;
    };
    const Case cases[] = {
        {-1000, -1000, -1040, -970}, {-1000, -997, -1040, -970}, {0, 0, -40, 30},
        {12, 18, -20, 50},           {296, 305, 296, 305},       {-1000, 2000, -1000, 2000},
    };
    for (const Case& c : cases) {
        const std::pair<float, float> axis = LineProfileDialog::ValueAxis(c.low, c.high);
        EXPECT_EQ(axis.first, c.bottom) << c.low << ".." << c.high;
        EXPECT_EQ(axis.second, c.top) << c.low << ".." << c.high;
    }
}

// ---- the line-profile tool of a view ----

int liveDialogs()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<LineProfileDialog*>(w))
            ++n;
    return n;
}

// Closes the profile dialog once it runs, after handing it to inspect.
void closeDialogWhenShown(std::function<void(LineProfileDialog&)> inspect)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<LineProfileDialog*>(w);
            if (d && d->isVisible()) {
                timer->stop();
                timer->deleteLater();
                inspect(*d);
                d->close();
                return;
            }
        }
    });
    timer->start(10);
}

struct ProfileTool : Profile
{
    std::unique_ptr<solvane::Volume> volume = std::make_unique<solvane::Volume>();
    ProfileTool()
    {
        app.m_pVolume[0] = volume.get();
        tools.m_bLineProfileMode = true;
        app.m_bToolActive = 1;
    }
    ~ProfileTool() override { app.m_pVolume[0] = nullptr; }
};

// Pixel (56, 64) is world (-5, 2, 0), voxel (0, 2, 3); pixel (132, 64) is
// world (4.5, 2, 0), voxel (9, 2, 3).
TEST_F(ProfileTool, SecondPressRunsTheDialogOnTheMeasuredLine)
{
    EXPECT_FALSE(engine.ShowLineProfile(QPoint(56, 64)));
    ASSERT_EQ(engine.m_vecLineProfilePoints.size(), 1u);
    expectNear(engine.m_vecLineProfilePoints[0].m_vVoxel, Vec3(0, 2, 3));
    EXPECT_EQ(liveDialogs(), 0);

    std::vector<float> seen;
    float distance = 0;
    closeDialogWhenShown([&](LineProfileDialog& d) {
        EXPECT_TRUE(d.isModal());
        seen = Profile::values(d);
        distance = d.m_fDistance;
    });
    EXPECT_TRUE(engine.ShowLineProfile(QPoint(132, 64)));
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.front(), float(hu(0, 2, 3)));
    EXPECT_EQ(seen.back(), float(hu(9, 2, 3)));
    EXPECT_FLOAT_EQ(distance, 9.5f);

    // Closed, deleted, and the tool starts again from no point.
    EXPECT_EQ(liveDialogs(), 0);
    EXPECT_TRUE(engine.m_vecLineProfilePoints.empty());
    EXPECT_FALSE(tools.m_bLineProfileMode);
    EXPECT_EQ(app.m_bToolActive, 0);
    EXPECT_EQ(host.profileClosed, 1);
}

// An end kept from an earlier arming of the tool is not this profile's: the
// first press after the tool was reset or changed starts a new line.
TEST_F(ProfileTool, AnEndKeptBeforeTheToolWasResetOrChangedIsDropped)
{
    enum Between { Reset, OtherTool };
    for (Between between : {Reset, OtherTool}) {
        SCOPED_TRACE(int(between));
        tools.SetToolLineProfile();
        EXPECT_FALSE(engine.ShowLineProfile(QPoint(56, 64)));
        ASSERT_EQ(engine.m_vecLineProfilePoints.size(), 1u);
        if (between == Reset) {
            tools.m_bLineProfileMode = false; // the panel's tool reset
        } else {
            tools.SetToolDistance();
            tools.m_bAnnotationMode = false; // the panel lets the distance tool go
        }
        tools.SetToolLineProfile();
        EXPECT_FALSE(engine.ShowLineProfile(QPoint(132, 64)));
        EXPECT_EQ(liveDialogs(), 0);
        ASSERT_EQ(engine.m_vecLineProfilePoints.size(), 1u);
        expectNear(engine.m_vecLineProfilePoints[0].m_vVoxel, Vec3(9, 2, 3));
        engine.m_vecLineProfilePoints.clear();
    }
    // Reset and not armed again: the next frame shows no rubber band from it.
    tools.SetToolLineProfile();
    engine.ShowLineProfile(QPoint(56, 64));
    tools.m_bLineProfileMode = false;
    engine.DropStaleLineProfileEnd();
    EXPECT_TRUE(engine.m_vecLineProfilePoints.empty());
}

TEST_F(ProfileTool, NothingWhileADrawingToolIsChosen)
{
    tools.m_bAnnotationMode = true;
    EXPECT_FALSE(engine.ShowLineProfile(QPoint(56, 64)));
    EXPECT_TRUE(engine.m_vecLineProfilePoints.empty());
    tools.m_bAnnotationMode = false;
    tools.m_bLineProfileMode = false;
    EXPECT_FALSE(engine.ShowLineProfile(QPoint(56, 64)));
    EXPECT_TRUE(engine.m_vecLineProfilePoints.empty());
}

} // namespace
