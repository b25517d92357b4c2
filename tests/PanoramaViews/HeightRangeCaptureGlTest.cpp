// Capturing the panorama work space's height-range view: armed, it frames
// itself green; a press writes the picture and disarms both work spaces.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMouseEvent>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "fixtures/GlTestSupport.h"

namespace {

// Side of the square view in pixels; the events go to its centre at 120, 120, and the written
// picture must have the same size.
constexpr int kSize = 240;

TEST(HeightRangeCapture, ArmedViewFramesGreenAndAPressWritesTheJpeg)
{
    // An unset variable gives an empty array, which skips the test just as a missing study does,
    // before any environment is built.
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QString folder = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
    if (binary.isEmpty() || !QFileInfo(folder + "/IM0001").exists())
        GTEST_SKIP() << "sample study not built";
    studytest::StudyEnv env;
    if (!env.deviceValid())
        GTEST_SKIP() << "no GL device";
    env.app.m_strEffectFolder = solvane::test::effectDir();
    ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
    ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);
    env.app.m_nWorkspace = 1;
    PanoramaManager* pano = env.viewer->GetPanoramaManager();
    PanoramaAdjVolumeView* view = pano->GetPanoramaWidget()->GetAdjVolumeView();
    // Without a parent the view is a window of its own, so no layout overrides the size; Qt hides
    // a reparented widget, hence the show() below.
    view->setParent(nullptr);
    view->resize(kSize, kSize);
    view->show();
    QApplication::processEvents();
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, p, view->mapToGlobal(p), b, held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    // Without a swap chain this yields a null image, whose pixel colour is invalid and reads green
    // 0, so the border check fails.
    const auto frame = [&] {
        view->RenderScene();
        return view->SwapChain() ? apptest::readImage(*env.app.m_pDevice, *view->SwapChain()) : QImage();
    };

    // Both flags start true, otherwise the checks that the press cleared them would prove nothing.
    pano->m_bCaptureMode = true;
    env.viewer->GetMPRManager()->m_bCaptureMode = true;
    mouse(QEvent::MouseMove, {kSize / 2, kSize / 2}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->m_bCaptureTarget, 1);
    // One pixel in from the left edge, at mid-height. Red must be 0 because a white pixel has
    // green 255 too.
    const QColor border = frame().pixelColor(1, kSize / 2);
    EXPECT_EQ(border.green(), 255);
    EXPECT_EQ(border.red(), 0);

    // Leaving without a press takes the green frame away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_EQ(view->m_bCaptureTarget, 0);
    // The leave event cleared the target, so the pointer has to enter again before the press.
    mouse(QEvent::MouseMove, {kSize / 2, kSize / 2}, Qt::NoButton, Qt::NoButton);
    frame();

    mouse(QEvent::MouseButtonPress, {kSize / 2, kSize / 2}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {kSize / 2, kSize / 2}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_bCaptureTarget, 0);
    EXPECT_FALSE(pano->m_bCaptureMode);
    EXPECT_FALSE(env.viewer->GetMPRManager()->m_bCaptureMode);
    QStringList jpegs;
    // Searches the whole test folder, hidden entries included, so the test depends on neither the
    // picture's name nor its subfolder.
    QDirIterator it(env.base.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(".jpg"))
            jpegs << f;
    }
    ASSERT_EQ(jpegs.size(), 1);
    // A file that cannot be decoded loads as a null image of size 0 x 0 and fails here.
    EXPECT_EQ(QImage(jpegs.first()).size(), QSize(kSize, kSize));
}

} // namespace
