// 3D Tools -> STL Export in the panorama work space writes the surface to
// its file and leaves the 3D view as it was: the fixture, the canal and the
// volume drawn as before, no surface of the export in the view.
#include <gtest/gtest.h>

#include "Dialogs/StlExport.h"
#include "SampleWindow.h"
#include "Views/Common/RenderScheduler.h"

namespace {

using namespace sessiontest;

class StlExportLeaves3D : public SampleWindow
{
protected:
    void SetUp() override
    {
        SampleWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(DrawCurve());
        ShowSingleLayerPanorama();
    }

    void TraceCanal()
    {
        Panel()->m_pCreateNerveButton->click();
        Settle();
        const QRect image = Pano()->SliceScreenRect() & Pano()->rect();
        for (double fx : {0.3, 0.4, 0.5, 0.6})
            Click(Pano(), QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * 0.7)));
        Panel()->m_pCreateNerveButton->click();
        Settle();
        ASSERT_EQ(app.m_vecNerves.size(), 1u);
    }
};

TEST_F(StlExportLeaves3D, TheExportLeavesThe3DViewAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(TraceCanal());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    Panel()->m_p3DToolButton->click();
    Settle(200);
    const QImage before = VolumeViewDrawnAnew();

    QTemporaryDir out;
    bool answered = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<StlExport*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->SetFolderChooser([&](QWidget*) { return out.path(); });
        dialog->SetFolderOpener([](const QString&) {});
        dialog->line_filename->setText(QStringLiteral("jaw"));
        answered = true;
        dialog->btn_OK->click();
    });
    ASSERT_TRUE(Panel()->m_pStlExportButton->isVisible());
    Panel()->m_pStlExportButton->click();
    Settle(200);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(QFileInfo(out.path() + QStringLiteral("/jaw.stl")).size() > 84) << messages.join(" | ").toStdString();

    const QImage after = VolumeViewDrawnAnew();
    Shot(QStringLiteral("stl-export-after"));
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb u = before.pixel(x, y), v = after.pixel(x, y);
            changed += std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                 std::abs(qBlue(u) - qBlue(v))})
                       > 24;
        }
    EXPECT_LT(changed, after.width() * after.height() / 500) << "pixels of the 3D view the export changed";
}

} // namespace

namespace {

using namespace sessiontest;

// The volume measure window's view draws without the depth test. The 3D view
// drawn after it keeps its own: the curve, the canal and the implants drawn
// ahead of the volume stay in front of the bone, not under it.
TEST_F(StlExportLeaves3D, The3DViewKeepsItsDepthAfterTheVolumeMeasureWindow)
{
    ASSERT_NO_FATAL_FAILURE(TraceCanal());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    Panel()->m_p3DToolButton->click();
    Settle(200);
    const QImage before = VolumeViewDrawnAnew();
    Shot(QStringLiteral("vm-before"));

    ASSERT_TRUE(Panel()->m_pVolumeMeasureButton->isVisible());
    Panel()->m_pVolumeMeasureButton->click();
    Settle(200);
    QWidget* measure = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QStringLiteral("VolumeMeasureDialog"))
            measure = w;
    ASSERT_TRUE(measure);
    // The window's view draws first, then the panorama views a change asks for.
    RenderScheduler::Instance().FlushPendingRenders();
    Settle(100);
    Manager()->UpdateViews(0, 0, 0);
    Settle();
    RenderScheduler::Instance().FlushPendingRenders();
    Settle(100);
    Shot(QStringLiteral("vm-open"));
    // Closed: the 3D view shows the frame it drew meanwhile.
    measure->close();
    Settle(300);
    const QImage after = ShotOf(Panel()->GetVolumeView());
    Shot(QStringLiteral("vm-after"));
    // The arch curve's red line runs in front of the bone.
    const auto redLine = [](const QImage& shot) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                n += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
            }
        return n;
    };
    const int red = redLine(before);
    ASSERT_GT(red, 100) << "no red curve in front of the bone to judge by";
    EXPECT_GT(redLine(after), red * 9 / 10) << "the bone covers the curve drawn in front of it";
}

} // namespace
