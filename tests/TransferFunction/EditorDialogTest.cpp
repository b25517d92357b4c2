// The transfer-functions dialog's window side: the preset list, what a row
// choice changes and the surface threshold the export reads.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

#include "TfTestSupport.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Font.h"
#include "solvaneApp.h"

using namespace tftest;

namespace {

struct AppEnv
{
    solvaneApp app;
    AppEnv() { SetApp(&app); }
    ~AppEnv() { SetApp(nullptr); }
};

TEST(TransferDialog, PresetListHasElevenFixedRowsWithTheTwoDRowsGray)
{
    AppEnv env;
    TransferFunctionsDialog dlg;
    dlg.FillPresetList();
    auto* list = dlg.findChild<QTableWidget*>(QStringLiteral("PresetList"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("PRESET"));
    ASSERT_EQ(list->rowCount(), 11);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("Default"));
    EXPECT_EQ(list->item(10, 0)->text(), QStringLiteral("SuperImposition(2D)"));
    for (int r = 0; r < 11; ++r) {
        EXPECT_FALSE(list->item(r, 0)->flags() & Qt::ItemIsEditable) << r;
        EXPECT_EQ(list->item(r, 0)->background().color() == QColor(Qt::gray), r >= 8) << r;
    }
    // Readable rows: light text on the dark rows, dark text on the gray ones.
    list->ensurePolished();
    const QPalette pal = list->palette();
    EXPECT_GT(qGray(pal.color(QPalette::Text).rgb()) - qGray(QColor(30, 37, 45).rgb()), 120);
    EXPECT_LT(qGray(list->item(9, 0)->foreground().color().rgb()), 60);
    EXPECT_EQ(dlg.size(), QSize(940, 270));
    for (const char* name : {"label", "ResetButton", "TransferWidget", "okButton"})
        EXPECT_TRUE(dlg.findChild<QWidget*>(QString::fromLatin1(name))) << name;

    // Selecting a row from outside only moves the selection.
    dlg.SelectPresetRow(4);
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(dlg.m_nCurPreset, 0);
}

TEST(TransferDialog, HistogramBarsKeepTheHueOverAGreyFloor)
{
    struct Case { quint32 entry; quint32 bar; };
    const Case cases[] = {
        {0x00000000u, 0xFF5A5A5Au}, // black: the floor
        {0xFFFFFFFFu, 0xFFFFFFFFu}, // white stays white
        {0x80FF0000u, 0xFFFF5A5Au}, // red stays the reddest, alpha ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransferFunctionsDialog::HistogramBarColor(c.entry), c.bar) << std::hex << c.entry;
}

TEST(TransferDialog, RowChoiceSetsTheMatchingPreset)
{
    struct Case
    {
        int row;
        int tf3d, tf2d; // expected application presets, starting from 0 and 8
    };
    const Case cases[] = {{0, 0, 8}, {3, 3, 8}, {7, 7, 8}, {9, 0, 9}, {10, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        AppEnv env;
        env.app.m_nTFPreset = 0;
        env.app.m_nTF2DPreset = 8;
        TransferFunctionsDialog dlg;
        dlg.onSelectItem(c.row, 0);
        EXPECT_EQ(dlg.m_nCurPreset, c.row);
        EXPECT_EQ(env.app.m_nTFPreset, c.tf3d);
        EXPECT_EQ(env.app.m_nTF2DPreset, c.tf2d);
    }
}

TEST(TransferDialog, PresetThresholdFollowsTheSecondOpacityPoint)
{
    AppEnv env;
    env.app.m_fRange[0] = float(TransferFunctionsDialog::DefaultRangeLow);
    env.app.m_fRange[1] = float(TransferFunctionsDialog::DefaultRangeHigh);
    TransferFunctionsDialog dlg;
    EXPECT_EQ(dlg.GetPresetThreshold(), 0); // fewer than two points
    dlg.m_presets[0] = MakePreset({{0, 0, 0, 0}, {650, 255, 255, 255}}, {{0, 161}, {145, 100}, {650, 27}});
    EXPECT_EQ(dlg.GetPresetThreshold(), 279);

    // The transfer slider puts that point at -1000 + 50 v.
    env.app.m_bStudyLoaded = 1;
    for (int v : {0, 20, 50, 100}) {
        dlg.ShiftPresetWindow(v);
        EXPECT_NEAR(dlg.GetPresetThreshold(), -1000 + 50 * v, 1) << v;
    }
}

} // namespace

// The value numbers under the histogram never run together ("878986"): a grid
// number too close to its neighbour or to the last number is left out.
TEST(TransferDialog, AxisNumbersKeepClearOfEachOther)
{
    using Spans = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        Spans spans;
        std::vector<bool> keep;
    };
    const Case cases[] = {
        {"all clear", {{3, 30}, {67, 97}, {132, 162}, {610, 649}}, {true, true, true, true}},
        {"last grid number touches the end number", {{3, 30}, {587, 617}, {619, 649}}, {true, false, true}},
        {"wide first number hides the next", {{3, 70}, {67, 97}, {132, 162}, {610, 649}}, {true, false, true, true}},
        {"exactly the gap apart", {{3, 30}, {36, 60}, {66, 90}}, {true, true, true}},
        {"only the two ends", {{3, 30}, {610, 649}}, {true, true}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransferFunctionsDialog::ClearAxisLabels(c.spans, 6), c.keep) << c.name;
}

// The axis's numbers never lie under a point's number or its disc, and the
// end number is not shown a second time under the end point's own ("3518"
// twice at the right end).
TEST(TransferDialog, AxisNumbersGiveWayToThePointsNumbers)
{
    TransferFunctionsDialog::PointNumbers points;
    points.points = {{0, 161}, {210, 90}, {650, 27}, {400, 161}};
    points.texts = {QStringLiteral("0"), QStringLiteral("1270"), QStringLiteral("3518"), QStringLiteral("1148")};
    points.boxes = {QRect(2, 135, 10, 20), QRect(), QRect(606, 32, 40, 20), QRect(402, 135, 30, 20)};
    struct Case {
        const char* name;
        QRect box;
        const char* text;
        bool shown;
    };
    const Case cases[] = {
        {"the end number under the end point's own", QRect(610, 30, 40, 16), "3518", false},
        {"a grid number under a point's number", QRect(404, 86 + 50, 30, 16), "1407", false},
        {"a grid number on a point's disc", QRect(197, 86, 30, 16), "1055", false},
        {"a grid number clear of every point", QRect(67, 86, 30, 16), "351", true},
        {"the first number, the same as a point's far below it but close beside", QRect(3, 30, 10, 16), "0", false},
        {"a number the same as a point's far along the axis", QRect(132, 86, 30, 16), "1148", true},
    };
    for (const Case& c : cases) {
        const std::vector<bool> shown =
            TransferFunctionsDialog::AxisNumbersShown({c.box}, {QString::fromLatin1(c.text)}, points);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.shown) << c.name;
    }
    // As the editor draws them: light and opaque on its black.
    AppEnv env;
    env.app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Recording);
    env.app.m_pResources.setFont(ResourceTable::LargeFont,
                                 gfx::Font::create(env.app.m_pDevice.get(), 20, 8, 100, QStringLiteral("Calibri")));
    TransferFunctionsDialog dlg;
    dlg.m_vecHistogram.assign(4096, 1);
    dlg.m_fHistogramMax = 1.0f;
    dlg.InitEditorDevice();
    dlg.RenderEditor();
    ASSERT_TRUE(dlg.EditorSwapChain());
    quint32 background = 0;
    int numbers = 0;
    const int middle = (dlg.m_rcOpacity.top() + dlg.m_rcOpacity.bottom()) / 2;
    for (const gfx::Record& r : env.app.m_pDevice->records()) {
        if (r.kind == gfx::Record::Kind::Clear)
            background = r.color;
        bool number = false;
        r.text.toInt(&number);
        // The grid's numbers stand half way down the opacity area.
        if (r.kind != gfx::Record::Kind::Text || !number || r.rect.top > middle || r.rect.bottom < middle)
            continue;
        ++numbers;
        EXPECT_EQ(r.color >> 24, 0xFFu) << r.text.toStdString();
        EXPECT_GT(qGray(QRgb(r.color)) - qGray(QRgb(background)), 150) << r.text.toStdString();
    }
    EXPECT_EQ(background, 0xFF000000u);
    EXPECT_GE(numbers, 5) << "the axis shows its grid's numbers";
}

// Every opacity point shows its value number, and the numbers never run
// together ("888896") nor leave the editor ("3516" cut at its right edge).
TEST(TransferDialog, EveryPointNumberShowsClearOfTheOthersAndInsideTheEditor)
{
    struct Case {
        const char* name;
        std::vector<QPoint> points;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"two points side by side", {{300, 100}, {310, 100}}, {30, 30}},
        {"three points up a slope", {{400, 130}, {420, 110}, {440, 90}}, {30, 40, 30}},
        {"three points close on a slope", {{400, 120}, {412, 112}, {424, 104}}, {30, 30, 30}},
        {"a point at the right edge", {{650, 60}}, {40}},
        {"a point at the top edge", {{200, 2}}, {30}},
        {"a point at the bottom right corner", {{649, 179}}, {40}},
        {"far apart", {{0, 160}, {325, 60}, {650, 30}}, {30, 30, 40}},
        {"six on one spot", std::vector<QPoint>(6, QPoint(300, 90)), std::vector<int>(6, 30)},
        {"five close at the top", {{100, 3}, {104, 4}, {108, 3}, {112, 5}, {116, 3}}, std::vector<int>(5, 30)},
    };
    for (const Case& c : cases) {
        const std::vector<QRect> r = TransferFunctionsDialog::PlacePointLabels(c.points, c.widths, 650, 180);
        ASSERT_EQ(r.size(), c.points.size()) << c.name;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_FALSE(r[i].isEmpty()) << c.name << ": point " << i << " shows no number";
            EXPECT_TRUE(QRect(0, 0, 651, 181).contains(r[i])) << c.name << " " << i;
            EXPECT_EQ(r[i].width(), c.widths[i]) << c.name << " " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(r[i].intersects(r[j])) << c.name << " " << j << " and " << i;
        }
    }
    // More numbers than the editor has room for: each still has one, inside.
    const std::vector<QPoint> crowd(80, QPoint(300, 90));
    const std::vector<QRect> r = TransferFunctionsDialog::PlacePointLabels(crowd, std::vector<int>(80, 30), 650, 180);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_FALSE(r[i].isEmpty()) << i;
        EXPECT_TRUE(QRect(0, 0, 651, 181).contains(r[i])) << i;
    }
}
