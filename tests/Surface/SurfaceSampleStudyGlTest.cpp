// The bundled sample study: the volume measurement window with its preview,
// and the bone surface exported and read back by the project's STL reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Dialogs/VolumeMeasureDialog.h"
#include "DB/Framework/ImplantStl.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Render/MarchingCubePoly.h"
#include "Views/Volume/VolumeMeasureView.h"
#include "fixtures/GlTestSupport.h"

namespace {

constexpr float kBone = 400.0f; // HU, as the thresholds are

class SurfaceSampleStudy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
        const QString folder = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
        if (binary.isEmpty() || !QFileInfo(folder + "/IM0001").exists())
            GTEST_SKIP() << "sample study not built";
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);
    }

    studytest::StudyEnv env;
};

} // namespace

TEST_F(SurfaceSampleStudy, MeasurementShowsBoneVolumeAndItsPreview)
{
    VolumeMeasureDialog* d = env.viewer->GetVolumeMeasureDialog();
    ASSERT_NE(d, nullptr);
    d->UpdateLowerThreshold();
    d->UpdateUpperThreshold();
    d->show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The study holds bone: a positive volume between 700 and 3000.
    EXPECT_GT(d->CalcVolume(), 1000.0f);
    EXPECT_NE(d->VolumeMm3Text(), QStringLiteral("0"));
    // Bone only, turned a little so that the preview shows depth.
    d->LowerSlider()->setValue(int(kBone));
    VolumeMeasureView* v = d->View();
    v->RotateAboutViewY(0.6f);
    v->InitDevice();
    v->Render();
    ASSERT_TRUE(v->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    ASSERT_FALSE(image.isNull());
    // The preview shows the bone on black: both kinds of pixel are there.
    int dark = 0, lit = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            (qGray(image.pixel(x, y)) < 16 ? dark : lit)++;
    EXPECT_GT(dark, 0);
    EXPECT_GT(lit, 0);
    // The jaw's body is one solid surface: a row across it, below the teeth,
    // has no dark gap between its first and last lit pixel.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) >= 16) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(top, bottom);
    for (double at : {0.6, 0.75}) {
        const int y = top + int(at * (bottom - top));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) >= 16) {
                if (first < 0)
                    first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << y;
        EXPECT_GT(last - first, image.width() / 5) << y;
        int darkest = 255;
        for (int x = first + 2; x <= last - 2; ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        EXPECT_GT(darkest, 100) << "row " << y;
    }
    // Equal, then crossed thresholds pass no voxel: no volume and an empty
    // preview, with no stray pixel from the zero-width range.
    for (const int upper : {int(kBone), int(kBone) - 200}) {
        d->UpperSlider()->setValue(upper);
        EXPECT_EQ(d->CalcVolume(), 0.0f) << upper;
        EXPECT_EQ(d->VolumeMm3Text(), QStringLiteral("0")) << upper;
        EXPECT_EQ(d->VolumeCcText(), QStringLiteral("0")) << upper;
        v->Render();
        const QImage empty = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
        ASSERT_FALSE(empty.isNull());
        int litNow = 0;
        for (int y = 0; y < empty.height(); ++y)
            for (int x = 0; x < empty.width(); ++x)
                litNow += qGray(empty.pixel(x, y)) >= 16;
        EXPECT_EQ(litNow, 0) << "upper " << upper;
    }
    d->UpperSlider()->setValue(3000);
    image.save(QStringLiteral("/tmp/stl-preview.png"));
    const QByteArray shot = qgetenv("SOLVANE_STL_SCREENSHOT");
    t.restart();
    while (!shot.isEmpty() && t.elapsed() < 800)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!shot.isEmpty())
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), QString::fromLocal8Bit(shot)});
}

// What the user sees on screen: the numbers panel beside the preview is the
// dialog's own light panel with its texts, and the preview shows the jaw.
TEST_F(SurfaceSampleStudy, TheMeasurementWindowOnScreenShowsItsNumbersAndThePreview)
{
    VolumeMeasureDialog* d = env.viewer->GetVolumeMeasureDialog();
    ASSERT_NE(d, nullptr);
    d->UpdateLowerThreshold();
    d->UpdateUpperThreshold();
    d->move(0, 0);
    d->show();
    d->raise();
    // On screen first, the preview too, however long a loaded machine takes to map them.
    const auto exposed = [](QWidget* w) { return w->windowHandle() && w->windowHandle()->isExposed(); };
    QElapsedTimer t;
    t.start();
    while ((t.elapsed() < 1500 || !exposed(d) || !exposed(d->View())) && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Trigger one more turn of the preview, as a drag does.
    d->View()->Render();
    t.restart();
    while (t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint origin = d->mapToGlobal(QPoint(0, 0));
    const QImage shot = screen->grabWindow(0, origin.x(), origin.y(), d->width(), d->height()).toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral("/tmp/seams37b-shots"));
    shot.save(QStringLiteral("/tmp/seams37b-shots/volume-measure.png"));

    const auto isPanel = [](QRgb c) {
        return std::abs(qRed(c) - 185) < 12 && std::abs(qGreen(c) - 195) < 12 && std::abs(qBlue(c) - 205) < 12;
    };
    // The panel's text is rgb(60, 76, 94), antialiased at 8 and 9 points.
    const auto isInk = [](QRgb c) { return qGray(c) < 150; };
    // The panel right of the preview: its own colour almost everywhere.
    int panel = 0, all = 0;
    for (int y = 10; y < d->height() - 10; y += 3)
        for (int x = 640; x < d->width() - 5; x += 3) {
            ++all;
            panel += isPanel(shot.pixel(x, y)) ? 1 : 0;
        }
    EXPECT_GT(panel, all * 6 / 10) << "the panel is not its own colour";
    // Each label and box shows text: dark ink on its field.
    const struct
    {
        QRect where;
        const char* what;
    } texts[] = {
        {QRect(690, 30, 56, 12), "Value"},
        {QRect(643, 200, 101, 16), "Lower Threshold"},
        {QRect(644, 270, 111, 16), "Upper Threshold"},
        {QRect(810, 60, 56, 12), "mm^3"},
        {QRect(750, 190, 111, 31), "lower value box"},
        {QRect(690, 50, 111, 31), "volume box"},
    };
    for (const auto& c : texts) {
        int ink = 0;
        for (int y = c.where.top(); y <= c.where.bottom(); ++y)
            for (int x = c.where.left(); x <= c.where.right(); ++x)
                ink += isInk(shot.pixel(x, y)) ? 1 : 0;
        EXPECT_GT(ink, 10) << c.what;
        EXPECT_LT(ink, c.where.width() * c.where.height() / 2) << c.what << ": a dark block, not text";
    }
    // The preview: the jaw lit on black.
    int lit = 0, dark = 0;
    for (int y = 60; y < 500; y += 4)
        for (int x = 30; x < 620; x += 4)
            (qGray(shot.pixel(x, y)) < 16 ? dark : lit)++;
    EXPECT_GT(lit, 100);
    EXPECT_GT(dark, 100);
    d->hide();
}

TEST_F(SurfaceSampleStudy, ExportTakesTheCurrentPresetsThreshold)
{
    solvaneDialogs::TransferFunctionsDialog* tf = env.viewer->GetTransferFunctionsDialog();
    ASSERT_NE(tf, nullptr);
    QTemporaryDir dir;
    solvane::MarchingCubePoly& poly = solvane::MarchingCubePoly::GetInstance();
    const solvane::SurfaceSource source = solvane::SurfaceSource::FromReader(*DcmtkVolumeReader::GetInstance());
    // Two presets with different thresholds: each export is the surface at
    // its preset's threshold.
    QByteArray files[2];
    int thresholds[2];
    int k = 0;
    for (const int row : {0, 3}) {
        SCOPED_TRACE(row);
        tf->onSelectItem(row, 0);
        thresholds[k] = tf->GetPresetThreshold();
        const QString path = dir.filePath(QStringLiteral("preset%1.stl").arg(row));
        const QString direct = dir.filePath(QStringLiteral("direct%1.stl").arg(row));
        QString why;
        ASSERT_TRUE(poly.ExportVolumeStl(path, 0, nullptr, float(thresholds[k]), &why)) << why.toStdString();
        ASSERT_TRUE(poly.ExportSurfaceStl(source, direct, 0, nullptr, float(thresholds[k]), &why))
            << why.toStdString();
        QFile a(path), b(direct);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        files[k] = a.readAll();
        EXPECT_GT(files[k].size(), 84 + 50 * 1000);
        EXPECT_EQ(files[k], b.readAll());
        ++k;
    }
    ASSERT_NE(thresholds[0], thresholds[1]);
    EXPECT_NE(files[0], files[1]);
}

TEST_F(SurfaceSampleStudy, BoneSurfaceIsClosedAwayFromTheBorder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jaw.stl"));
    QString why;
    // The export dialog's call, at the Bone preset's threshold.
    env.viewer->GetTransferFunctionsDialog()->onSelectItem(3, 0);
    const float bone = float(env.viewer->GetTransferFunctionsDialog()->GetPresetThreshold());
    ASSERT_TRUE(solvane::MarchingCubePoly::GetInstance().ExportVolumeStl(path, 0, nullptr, bone, &why))
        << why.toStdString();
    std::vector<MeshVertex> vertices;
    BoxCorners box;
    ASSERT_TRUE(ReadImplantStl(path, vertices, box));
    ASSERT_EQ(vertices.size() % 3, 0u);
    const std::size_t count = vertices.size() / 3;
    ASSERT_GT(count, 1000u);
    EXPECT_EQ(QFileInfo(path).size(), qint64(84 + 50 * count));
    // The reader centres the mesh: the border is taken from the mesh's box.
    const DcmtkVolumeReader* r = DcmtkVolumeReader::GetInstance();
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f}, margin[3];
    for (const MeshVertex& v : vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    for (int a = 0; a < 3; ++a)
        margin[a] = 2.0f * r->m_fSpacing[a];
    std::map<std::array<float, 3>, int> ids;
    std::map<std::pair<int, int>, int> edges;
    std::map<std::pair<int, int>, bool> nearBorder;
    for (std::size_t k = 0; k < count; ++k) {
        int id[3];
        bool border[3];
        for (int c = 0; c < 3; ++c) {
            const MeshVertex& v = vertices[k * 3 + std::size_t(c)];
            const std::array<float, 3> p = {v.x, v.y, v.z};
            border[c] = false;
            for (int a = 0; a < 3; ++a)
                border[c] |= p[std::size_t(a)] < lo[a] + margin[a] || p[std::size_t(a)] > hi[a] - margin[a];
            id[c] = ids.emplace(p, int(ids.size())).first->second;
        }
        ASSERT_TRUE(id[0] != id[1] && id[1] != id[2] && id[0] != id[2]) << k;
        for (int c = 0; c < 3; ++c) {
            std::pair<int, int> e(std::min(id[c], id[(c + 1) % 3]), std::max(id[c], id[(c + 1) % 3]));
            ++edges[e];
            if (border[c] || border[(c + 1) % 3])
                nearBorder[e] = true;
        }
    }
    int open = 0;
    for (const auto& e : edges)
        if (!nearBorder.count(e.first) && e.second != 2)
            ++open;
    EXPECT_EQ(open, 0);
}
