/*
 * Opens a sample study through the application, turns three panorama views into separate windows
 * and keeps them rendering for about twelve seconds. Environment variables steer the run: one
 * gives the study's base directory, one replays clicks as a nerve trace, and one ends the run
 * after the points are printed. Its assertions cover only device setup and loading.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QThread>
#include <QElapsedTimer>
#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
TEST(ZzShot, Hold)
{
    studytest::StudyEnv env;
    const QString folder = QDir(QFile::decodeName(qgetenv("SOLVANE_BINARY_DIR"))).filePath("Data/SampleStudy");
    env.app.m_strEffectFolder = solvane::test::effectDir();
    ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
    ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);
    env.app.m_nWorkspace = 1;
    auto* panel = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
    auto* view = panel->GetPanoramaView();
    auto* tan = panel->GetTangentView();
    auto* sp = panel->GetSuperPano();
    // QWidget's setParent hides the widget, so show() has to come after it.
    view->setParent(nullptr); view->setGeometry(0, 0, 1300, 480); view->show();
    tan->setParent(nullptr); tan->setGeometry(1310, 0, 480, 480); tan->show();
    sp->setParent(nullptr); sp->setGeometry(0, 520, 1300, 480); sp->show();
    tan->m_fZoom = 8;
    view->RenderScene();
    auto* m = env.viewer->GetPanoramaManager();
    // Holds "x,y" pixel pairs in the panorama view, parted by semicolons: "300,150;600,150" clicks
    // at (300, 150), then at (600, 150). Each pair needs both numbers, as both are indexed.
    if (qEnvironmentVariableIsSet("SHOT_NERVE")) {
        m->m_bCreateNerve = true;
        for (QString s : qEnvironmentVariable("SHOT_NERVE").split(';')) {
            QStringList xy = s.split(',');
            QPoint p(xy[0].toInt(), xy[1].toInt());
            QMouseEvent e(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &e);
            QMouseEvent r(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &r);
        }
    }
    printf("points %zu pano %zu rect %f %f %f %f\n", env.app.m_curNerve.m_controlPoints.size(), env.app.m_curNerve.m_panoControlPoints.size(), view->m_rcImage[0], view->m_rcImage[1], view->m_rcImage[2], view->m_rcImage[3]);
    for (auto& p : env.app.m_curNerve.m_panoControlPoints) { auto s = view->ToScreen(p.m_vPos); printf("  %f %f  (%f %f %f)\n", s.x, s.y, p.m_vPos.x, p.m_vPos.y, p.m_vPos.z); }
    // Only presence counts, so even a value of "0" skips the loop below.
    if (qEnvironmentVariableIsSet("SHOT_QUICK")) return;
    QElapsedTimer t; t.start();
    // The 200 ms sleep limits this to about 60 passes, and events are handled once per pass.
    while (t.elapsed() < 12000) {
        view->RenderScene(); tan->RenderScene(); sp->RenderScene();
        QCoreApplication::processEvents(); QThread::msleep(200);
    }
}
