// A whole clinical session on the bundled sample study, driven through the
// main window's own widgets as a user drives them: the plan must survive
// saving and reopening, and every view that showed an implant shows it again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "AppMessages.h"
#include "DB/Framework/AddFixtureDialog.h"
#include "DB/Framework/ToothChart.h"
#include "MainTool/MainToolManager.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectLoad.h"
#include "Project/ProjectPlan.h"
#include "Project/ProjectPlanApply.h"
#include "Project/ProjectSaveDlg.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomParser.h"
#include "Utils/VolumeData.h"
#include "Utils/SafeFileName.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSliceCamera.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VoxelLookup.h"
#include "Views/Render/VoxelValue.h"
#include "App/AppTestSupport.h"
#include "SampleWindow.h"
#include "SessionSupport.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

using gfx::Vec3;
using namespace sessiontest;

double MeanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    double diff = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            diff += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return diff / (3.0 * (a.width() / 2) * (a.height() / 2));
}

// Mean brightness step between horizontal neighbours: noise is rough, a
// picture of the jaw mostly smooth.
double Roughness(const QImage& im)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < im.height(); y += 3)
        for (int x = 0; x + 1 < im.width(); x += 3) {
            sum += std::abs(qGray(im.pixel(x, y)) - qGray(im.pixel(x + 1, y)));
            ++n;
        }
    return n ? sum / n : 1e9;
}

// The implant colours of the views: the 3D view's lit metal and the slice
// views' outlines differ from the grey study around them.
bool Coloured(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) > 40;
}

int ColouredAround(const QImage& im, QPoint centre, int radius)
{
    int n = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (im.rect().contains(x, y) && Coloured(im.pixel(x, y)))
                ++n;
    return n;
}

class ClinicalSession : public SampleWindow
{
protected:
    // The session opens the study itself, as its first step.
    void SetUp() override { ShowWindow(); }

    MainToolManager* Tools() const { return window->GetMainToolManager(); }

    // ---- the user's hands ----

    void Click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        Press(w, p, b);
        Release(w, p, b);
    }
    void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        Move(w, p, Qt::NoButton);
        QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), b, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Move(QWidget* w, QPoint p, Qt::MouseButtons held)
    {
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void DoubleClick(QWidget* w, QPoint p)
    {
        Click(w, p);
        QMouseEvent e(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        Release(w, p);
    }
    void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &up);
    }
    void Type(QWidget* w, const QString& text)
    {
        for (const QChar c : text) {
            const bool upper = c.isUpper();
            Key(w, c.toUpper().unicode(), upper ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        }
    }
    void Wheel(QWidget* w, QPoint p, int delta)
    {
        QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    void ClickButton(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
        Settle();
    }
    // A point of the view at fractions of its size.
    static QPoint At(QWidget* w, double fx, double fy)
    {
        return QPoint(int(w->width() * fx), int(w->height() * fy));
    }

    // ---- session steps ----

    void OpenSampleStudy()
    {
        ClickButton(window->GetUi().m_btnMainOpen);
        Settle(300);
        ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
        ASSERT_EQ(app.m_nWorkspace, 1) << "the study opens in the panorama work space";
    }

    // A canal traced on the panorama: the nerve button, four points, the
    // button again to end it.
    void TraceNerve()
    {
        PanoramaView* pano = Panel()->GetPanoramaView();
        // The canal is traced on the single-layer panorama, not the thick slab.
        if (!pano->isVisible())
            ClickButton(Panel()->m_pSuperPanoButton);
        Settle(100);
        ASSERT_TRUE(pano->isVisible());
        ClickButton(Panel()->m_pCreateNerveButton);
        // Along the lower jaw of the image the view shows.
        const QRect image = pano->SliceScreenRect() & pano->rect();
        for (double fx : {0.3, 0.4, 0.5, 0.6})
            Click(pano, QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * 0.7)));
        ClickButton(Panel()->m_pCreateNerveButton);
        ASSERT_EQ(app.m_vecNerves.size(), 1u);
        ASSERT_EQ(app.m_vecNerves[0].m_controlPoints.size(), 4u);
    }

    // The catalogue dialog: a lower premolar, OK; then a double click on the
    // bone of the 3D view places it.
    void AddAndPlaceFixture()
    {
        AnswerCatalogueWithTooth(20);
        ClickButton(Panel()->m_pAddImplantButton);
        ASSERT_EQ(app.m_vecFixtures.size(), 1u) << messages.join(" | ").toStdString();
        ASSERT_TRUE(Manager()->m_bPlacing);

        PanoramaVolumeView* view = Panel()->GetVolumeView();
        QPoint bone(-1, -1);
        for (int r = 0; r < view->width() / 2 && bone.x() < 0; r += 6)
            for (int dx : {-r, r})
                for (int dy : {0, -r / 2, r / 2})
                    if (bone.x() < 0 && view->HitTestBone(float(view->width() / 2 + dx), float(view->height() / 2 + dy)))
                        bone = QPoint(view->width() / 2 + dx, view->height() / 2 + dy);
        ASSERT_GE(bone.x(), 0) << "no bone under the 3D view";
        Move(view, bone, Qt::NoButton);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, bone, view->mapToGlobal(bone), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(view, &dbl);
        Settle();
        ASSERT_EQ(app.m_vecFixtures[0].m_bPlaced, 1);
    }

    // Arrow keys move it, the wheel turns it (5 degrees a notch).
    void MoveAndTurnFixture()
    {
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        // A click on the fixture picks it.
        gfx::Matrix M;
        view->GetFixturePickMatrix(&M, 0);
        float s[2];
        const Vec3 origin(0, 0, 0);
        view->WorldToScreen(&origin, s, &M);
        Click(view, QPoint(int(s[0]), int(s[1])));
        ASSERT_EQ(app.m_vecFixtures[0].m_bHighlighted, 1);
        const Vec3 before = app.m_vecFixtures[0].m_vPosition;
        const Vec3 axisBefore = app.m_vecFixtures[0].m_vAxisX;
        Key(view, Qt::Key_Left);
        Key(view, Qt::Key_Up);
        Wheel(view, At(view, 0.5, 0.5), 120);
        Wheel(view, At(view, 0.5, 0.5), 120);
        Settle();
        EXPECT_GT(gfx::Vec3Length(app.m_vecFixtures[0].m_vPosition - before), 0.1f);
        EXPECT_GT(gfx::Vec3Length(app.m_vecFixtures[0].m_vAxisX - axisBefore), 0.1f);
    }

    // Distance, angle, region statistics and a text note on the panorama.
    void AddMeasurements()
    {
        PanoramaView* pano = Panel()->GetPanoramaView();
        ASSERT_TRUE(pano->isVisible());
        // On the image the view shows, wherever the curve's length puts it.
        const QRect image = pano->SliceScreenRect() & pano->rect();
        const auto At = [&image](double fx, double fy) {
            return QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * fy));
        };
        ClickButton(Tool("Distance"));
        Click(pano, At(0.15, 0.3));
        Click(pano, At(0.3, 0.3));
        ClickButton(Tool("Angle"));
        Click(pano, At(0.6, 0.25));
        Click(pano, At(0.7, 0.4));
        Click(pano, At(0.8, 0.25));
        Click(pano, At(0.8, 0.25));
        ClickButton(Tool("Haundsfield unit"));
        Click(pano, At(0.35, 0.45));
        Click(pano, At(0.45, 0.6));
        ClickButton(Tool("TEXT"));
        Click(pano, At(0.7, 0.8));
        for (int i = 0; i < 4; ++i)
            Key(pano, Qt::Key_Backspace);
        // A space in a note is the note's, not the window's full-screen shortcut.
        ASSERT_EQ(app.m_nFullScreenView, 0);
        Type(pano, QStringLiteral("Mental foramen"));
        Key(pano, Qt::Key_Return);
        Settle();
        EXPECT_EQ(app.m_nFullScreenView, 0) << "the space typed into the note";
        const std::vector<MeasurementRecord>& list = pano->Measure().m_vecMeasurements;
        std::vector<int> kinds;
        for (const MeasurementRecord& r : list)
            kinds.push_back(r.m_nKind);
        ASSERT_EQ(kinds, (std::vector<int>{kMeasureDistance, kMeasureAngle3, kMeasureRect, kMeasureText}));
        EXPECT_EQ(list[3].m_text.m_strText, QStringLiteral("Mental foramen"));
    }

    // A control point dragged on the cross-section work space's curve view;
    // the panorama work space's curve takes the move.
    void EditCurveInCrossSection()
    {
        ClickTab(2);
        ASSERT_EQ(app.m_nWorkspace, 3) << "the cross-section work space";
        PanoramaAxialView* axial = window->GetCrossSectionManager()->GetCrossSectionWidget()->GetAxialView();
        ASSERT_TRUE(axial->isVisible());
        axial->RenderScene();
        const std::vector<CurveControlPoint>& points = axial->m_curve.m_vecControlPoints;
        ASSERT_GE(points.size(), 4u);
        // The inner point farthest from every section line: a line over a
        // point takes the grab.
        const auto fromLine = [](QPointF p, QPointF a, QPointF b) {
            const QPointF d = b - a;
            const double len2 = QPointF::dotProduct(d, d);
            const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
            const QPointF q = a + d * t;
            return std::hypot(p.x() - q.x(), p.y() - q.y());
        };
        size_t k = 1;
        double clearest = -1;
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            const QPointF p = axial->WorldToScreen(points[i].m_vWorld);
            double nearest = 1e9;
            for (const auto& line : axial->m_sectionLines)
                nearest = std::min(nearest, fromLine(p, axial->WorldToScreen(line[0]), axial->WorldToScreen(line[1])));
            if (nearest > clearest) {
                clearest = nearest;
                k = i;
            }
        }
        const Vec3 before = points[k].m_vWorld;
        const QPoint press = axial->WorldToScreen(before).toPoint();
        const QPoint drop = press + QPoint(18, -12);
        ASSERT_TRUE(axial->SliceScreenRect().contains(drop));
        Press(axial, press);
        ASSERT_EQ(points[k].m_bPicked, 1) << "the press grabs control point " << k << ", " << clearest
                                          << " px from the nearest section line";
        Move(axial, press + QPoint(6, -4), Qt::LeftButton);
        Move(axial, drop, Qt::LeftButton);
        Release(axial, drop);
        Settle();
        const Vec3 dropped = axial->ScreenToWorld(float(drop.x()), float(drop.y()));
        ASSERT_GT(gfx::Vec3Length(dropped - before), 0.05f);

        ClickTab(0);
        SelectPanoramaWorkspace();
        const PanoramaCurveState& curve = Panel()->GetAxialView()->m_curve;
        ASSERT_GE(curve.m_vecControlPoints.size(), 4u);
        EXPECT_LT(gfx::Vec3Length(curve.m_vecControlPoints[k].m_vWorld - dropped), 0.01f)
            << "the point dragged in the cross-section work space";
    }

    // Every work space's tab in turn, back to the panorama.
    void SwitchThroughWorkspaces()
    {
        QTabWidget* tabs = window->GetUi().MainTabWidgetContainer;
        for (int i = 0; i < tabs->count(); ++i) {
            ClickTab(i);
            EXPECT_TRUE(messages.filter("finish drawing").isEmpty()) << messages.join(" | ").toStdString();
        }
        ClickTab(0);
        SelectPanoramaWorkspace();
    }

    // The tool panel's full-area capture.
    void Capture()
    {
        const int before = Tools()->m_nCaptureCount;
        ClickButton(Tool("Full area capture"));
        Settle(200);
        EXPECT_GT(Tools()->m_nCaptureCount, before) << messages.join(" | ").toStdString();
    }

    // The save button, a name and a comment, Save; the picture the dialog
    // took and the screen it took it from kept.
    QString SaveProject()
    {
        screenAtSave = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return SampleWindow::SaveProject(QStringLiteral("session"), [this](ProjectSaveDlg* dialog) {
            savedGrab = dialog->m_pixmapScreen.toImage().convertToFormat(QImage::Format_RGB32);
            dialog->m_textComment->setPlainText(QStringLiteral("Lower premolar, canal traced."));
        });
    }

    // A tool panel button, known to the user by its tool tip.
    QPushButton* Tool(const char* tip) const
    {
        for (QPushButton* b : Tools()->findChildren<QPushButton*>())
            if (b->toolTip() == QLatin1String(tip))
                return b;
        return nullptr;
    }

    // ---- what is checked ----

    QByteArray PlanBytes() const
    {
        return solvane::EncodeProjectPlan(
            solvane::GatherProjectPlan(app, solvane::PlanWorkspaces::Of(window.get()), QString()), true);
    }

    // Pixels of implant colour where the fixture stands in the 3D view and
    // the implant axial view; the outline points the panorama draws it from.
    struct Probes
    {
        int volume = 0, panorama = 0, implantAxial = 0, panoramaPixels = 0;
        float bandMin = 0, bandMax = 0, thickness = 0, fromCurve = 0;
    };

    // Implant-coloured pixels on the single-layer panorama where the
    // fixture's outline projects; the layer is first scrolled with the wheel
    // over the image to the depth the fixture stands at, as the user does.
    int ProbePanorama()
    {
        const FixtureObject& f = app.m_vecFixtures[0];
        if (f.m_vecPanoOutline.empty())
            return 0;
        PanoramaView* pano = Panel()->GetPanoramaView();
        if (!pano->isVisible())
            ClickButton(Panel()->m_pSuperPanoButton);
        Settle(100);
        EXPECT_TRUE(pano->isVisible());
        pano->RenderScene();
        const QPoint image = pano->SliceScreenRect().center();
        const float depth = (f.m_fPanoMinY + f.m_fPanoMaxY) / 2;
        const auto layer = [&] { return pano->m_vecImageCorner[0].y; };
        const auto through = [&] { return layer() >= f.m_fPanoMinY && layer() <= f.m_fPanoMaxY; };
        for (int notch = 0; notch < 100 && !through(); ++notch) {
            const float before = std::fabs(layer() - depth);
            Wheel(pano, image, 120);
            pano->RenderScene();
            if (std::fabs(layer() - depth) > before) {
                // That way leads off: back, and the other way from here on.
                for (int back = 0; back < 2; ++back)
                    Wheel(pano, image, -120);
                for (; notch < 100 && !through(); ++notch) {
                    Wheel(pano, image, -120);
                    pano->RenderScene();
                }
            }
        }
        EXPECT_TRUE(through()) << "layer " << layer() << ", fixture " << f.m_fPanoMinY << ".." << f.m_fPanoMaxY;
        pano->RenderScene();
        const QImage im = apptest::readImage(*app.m_pDevice, *pano->SwapChain());
        Vec3 centre;
        for (const Vec3& v : f.m_vecPanoOutline)
            centre += v;
        centre = centre * (1.0f / float(f.m_vecPanoOutline.size()));
        const QPoint at = pano->WorldToScreen(centre).toPoint();
        if (const QString shots = qEnvironmentVariable("SOLVANE_SESSION_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            im.save(QDir(shots).filePath(QStringLiteral("panorama-probe-%1.png").arg(app.m_bStudyLoaded ? ++probes : 0)));
        }
        return ColouredAround(im, at, 12);
    }
    Probes ProbeImplant()
    {
        Probes p;
        EXPECT_FALSE(app.m_vecFixtures.empty() || app.m_vecCrowns.empty());
        if (app.m_vecFixtures.empty() || app.m_vecCrowns.empty())
            return p;
        SelectPanoramaWorkspace();
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        view->RenderScene(false);
        const QImage volume = apptest::readImage(*app.m_pDevice, *view->SwapChain());
        gfx::Matrix M;
        view->GetFixturePickMatrix(&M, 0);
        float s[2];
        const Vec3 origin(0, 0, 0);
        view->WorldToScreen(&origin, s, &M);
        p.volume = ColouredAround(volume, QPoint(int(s[0]), int(s[1])), 12);

        // The panorama draws the implant from its outlines; the single
        // layer shows only the implants it passes through.
        const FixtureObject& f = app.m_vecFixtures[0];
        p.panorama = int(f.m_vecPanoOutline.size() + app.m_vecAbutments[0].m_vecPanoOutline.size()
                         + app.m_vecCrowns[0].m_vecPanoOutline.size());
        // Where across the panorama's band the fixture stands.
        p.bandMin = f.m_fPanoMinY;
        p.bandMax = f.m_fPanoMaxY;
        const PanoramaCurveState& curve = Panel()->GetAxialView()->m_curve;
        p.thickness = curve.m_fThickness;
        p.fromCurve = 1e9f;
        for (const CurveSample& c : curve.m_vecSamples)
            p.fromCurve = std::min(p.fromCurve, std::hypot(c.m_vWorld.x - f.m_vPosition.x, c.m_vWorld.y - f.m_vPosition.y));
        p.panoramaPixels = ProbePanorama();

        SelectImplantWorkspace();
        ImplantAxialView* implant = Panel()->GetImplantAxialView();
        implant->RenderScene();
        const QImage slice = apptest::readImage(*app.m_pDevice, *implant->SwapChain());
        p.implantAxial = ColouredAround(slice, slice.rect().center(), 20);
        SelectPanoramaWorkspace();
        return p;
    }

    QImage savedGrab, screenAtSave;
    int probes = 0;
};

TEST_F(ClinicalSession, ThePlanSurvivesSavingAndReopening)
{
    ASSERT_NO_FATAL_FAILURE(OpenSampleStudy());
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(TraceNerve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceFixture());
    ASSERT_NO_FATAL_FAILURE(MoveAndTurnFixture());
    ASSERT_NO_FATAL_FAILURE(AddMeasurements());
    ASSERT_NO_FATAL_FAILURE(SwitchThroughWorkspaces());
    ASSERT_NO_FATAL_FAILURE(EditCurveInCrossSection());
    ASSERT_NO_FATAL_FAILURE(Capture());

    const Probes shown = ProbeImplant();
    EXPECT_GT(shown.volume, 20) << "the placed fixture in the 3D view";
    // Placed on the bone, it has an outline on the panorama.
    EXPECT_GT(shown.panorama, 0) << "its outline on the panorama";
    EXPECT_GT(shown.implantAxial, 20) << "its section in the implant axial view";
    // The curve runs through the jaw where the fixture went in: the fixture
    // stands inside the panorama's band, and the panorama shows it there.
    EXPECT_LT(shown.fromCurve, shown.thickness / 2) << "the fixture off the band";
    EXPECT_GT(shown.panoramaPixels, 20) << "the fixture on the panorama";
    std::printf("implant before saving: 3D %d px, panorama %d outline points (band %.3f .. %.3f, %.3f from the "
                "curve, band %.3f), %d px, implant axial %d px\n",
                shown.volume, shown.panorama, shown.bandMin, shown.bandMax, shown.fromCurve, shown.thickness,
                shown.panoramaPixels, shown.implantAxial);
    const QByteArray plan = PlanBytes();

    const QString project = SaveProject();
    ASSERT_TRUE(QFileInfo::exists(project)) << project.toStdString() << " " << messages.join(" | ").toStdString();
    ASSERT_TRUE(QFileInfo::exists(solvane::ProjectImagePath(project)));

    // The picture: the window as the screen showed it, not noise.
    ASSERT_EQ(savedGrab.size(), screenAtSave.size());
    const QRect views = QRect(Panel()->GetVolumeView()->mapTo(window.get(), QPoint()), Panel()->GetVolumeView()->size());
    EXPECT_LT(MeanDifference(savedGrab.copy(views), screenAtSave.copy(views)), 10.0);
    EXPECT_LT(Roughness(savedGrab.copy(views)), 15.0);
    const QImage jpeg = QImage(solvane::ProjectImagePath(project)).convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(MeanDifference(jpeg, savedGrab), 6.0);

    app.CloseStudy();
    Settle(100);
    ASSERT_EQ(app.m_bStudyLoaded, 0);
    ASSERT_TRUE(app.m_vecFixtures.empty());
    messages.clear();

    ASSERT_NO_FATAL_FAILURE(ReopenProject(project));
    ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    // Curve, canal, the implant's parts and pose, every measurement.
    EXPECT_EQ(PlanBytes().toStdString(), plan.toStdString());

    // Every view that showed the implant shows it again (no longer picked,
    // so without the manipulators' colours).
    const Probes again = ProbeImplant();
    std::printf("implant after reopening: 3D %d px, panorama %d outline points (band %.3f .. %.3f, %.3f from the "
                "curve, band %.3f), %d px, implant axial %d px\n",
                again.volume, again.panorama, again.bandMin, again.bandMax, again.fromCurve, again.thickness,
                again.panoramaPixels, again.implantAxial);
    EXPECT_GT(again.volume, 20) << "the reopened fixture in the 3D view";
    EXPECT_EQ(again.panorama, shown.panorama) << "its outline on the panorama";
    // The same band as before saving, so the same place across it. The
    // band's width is measured again from the curve the file gave back, in
    // the file's six digits: the same to well under a micrometre.
    EXPECT_NEAR(again.thickness, shown.thickness, 1e-5f);
    EXPECT_FLOAT_EQ(again.bandMin, shown.bandMin);
    EXPECT_FLOAT_EQ(again.bandMax, shown.bandMax);
    EXPECT_GT(again.panoramaPixels, 20) << "the reopened fixture on the panorama";
    EXPECT_GT(again.implantAxial, 20) << "its section in the implant axial view";

    // For a person to look at: the reopened project in every work space.
    if (const QString shots = qEnvironmentVariable("SOLVANE_SESSION_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        const auto shoot = [&](const QString& name) {
            Settle(300);
            window->screen()->grabWindow(window->winId()).save(QDir(shots).filePath(name + ".png"));
        };
        SelectPanoramaWorkspace();
        shoot("1-panorama");
        SelectImplantWorkspace();
        shoot("2-implant");
        QTabWidget* tabs = window->GetUi().MainTabWidgetContainer;
        for (int i = 1; i < tabs->count(); ++i) {
            ClickTab(i);
            shoot(QStringLiteral("%1-%2").arg(i + 2).arg(tabs->tabText(i).simplified().replace(' ', '-')));
        }
        SelectPanoramaWorkspace();
    }

    // No label lies on another: each stands beside its own measurement.
    PanoramaView* panorama = Panel()->GetPanoramaView();
    const std::vector<MeasurementRecord>& list = panorama->Measure().m_vecMeasurements;
    std::vector<QPointF> labels;
    for (const MeasurementRecord& r : list) {
        const Vec3* at = r.m_nKind == kMeasureDistance ? &r.m_distance.m_vLabelPos
                         : r.m_nKind == kMeasureRect   ? &r.m_rect.m_vLabelPos
                         : r.m_nKind == kMeasureAngle3 ? &r.m_angle.m_vLabelPos
                         : r.m_nKind == kMeasureText   ? &r.m_text.m_anchor.m_vPos
                                                       : nullptr;
        if (at)
            labels.push_back(panorama->WorldToScreen(*at));
    }
    ASSERT_EQ(labels.size(), 4u);
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_GT(std::hypot(labels[i].x() - labels[j].x(), labels[i].y() - labels[j].y()), 40.0)
                << "labels " << i << " and " << j;
}

} // namespace


// ---------------------------------------------------------------- later steps of the session

namespace {

class ClinicalSessionSteps : public ClinicalSession
{
protected:
    // A click on fixture k in the 3D view.
    void ClickFixtureIn3D(int k)
    {
        const QPoint at = FixtureIn3D(k);
        Click(Panel()->GetVolumeView(), at);
        Settle();
    }

    // Pixels that differ by more than a few levels in a colour.
    static int Changed(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return 1 << 30;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))})
                     > 6;
            }
        return n;
    }

    QImage Picture(ImplantPerspectiveView* v)
    {
        v->RenderScene();
        return apptest::readImage(*app.m_pDevice, *v->SwapChain());
    }

    void ChoosePreset(const char* name)
    {
        QMenu* menu = Panel()->m_pPresetButton->menu();
        ASSERT_NE(menu, nullptr);
        bool found = false;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String(name)) {
                a->trigger();
                found = true;
            }
        ASSERT_TRUE(found) << name;
        Settle(200);
    }

    // A distance across the middle of an implant view.
    void MeasureIn(ImplantSliceView* v, double fy)
    {
        ASSERT_TRUE(v->isVisible());
        ClickButton(Tool("Distance"));
        Click(v, At(v, 0.25, fy));
        Click(v, At(v, 0.7, fy));
        Settle();
    }
};

// The steps a clinician takes on an implant after placing it: a turn taken
// back, measurements in the implant views, the project saved and opened
// again, and each reopened implant selected to reach its layout.
TEST_F(ClinicalSessionSteps, TurnUndoneMeasuredSavedReopenedAndSelected)
{
    ASSERT_NO_FATAL_FAILURE(OpenSampleStudy());
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(21, 50));
    ASSERT_EQ(app.m_vecFixtures.size(), 2u);

    // A click on the first implant opens its layout.
    ASSERT_NO_FATAL_FAILURE(ClickFixtureIn3D(0));
    ASSERT_EQ(app.m_nWorkspace, 2) << "the implant layout";
    ASSERT_EQ(app.m_nSelectedFixture, 0);

    // A turn on the coronal view's ring, taken back with the main window's
    // undo and made again with its redo: the density around the fixture,
    // its picture and its class follow each pose.
    ImplantModelView* model = Panel()->GetImplantModelView();
    const QImage density = Picture(model);
    const ImplantDensity::Texels texels = model->m_texels;
    const Vec3 axis = app.m_vecFixtures[0].m_vAxisZ;
    const std::vector<Vec3> outline = app.m_vecFixtures[0].m_vecPanoOutline;
    ASSERT_NO_FATAL_FAILURE(TurnByImplantRing(Panel()->GetImplantCoronalView(), 40));
    ASSERT_GT(gfx::Vec3Length(app.m_vecFixtures[0].m_vAxisZ - axis), 0.3f) << "the ring turned the fixture";
    const QImage turned = Picture(model);
    const ImplantDensity::Texels turnedTexels = model->m_texels;
    ASSERT_GT(Changed(turned, density), 300) << "the turn shows in the density picture";
    window->Undo();
    Settle();
    EXPECT_LT(gfx::Vec3Length(app.m_vecFixtures[0].m_vAxisZ - axis), 1e-5f);
    EXPECT_LT(Changed(Picture(model), density), 10) << "the density picture of the pose undone";
    EXPECT_EQ(model->m_texels, texels);
    ASSERT_EQ(app.m_vecFixtures[0].m_vecPanoOutline.size(), outline.size());
    for (size_t i = 0; i < outline.size(); ++i)
        ASSERT_LT(gfx::Vec3Length(app.m_vecFixtures[0].m_vecPanoOutline[i] - outline[i]), 1e-4f) << i;
    window->Redo();
    Settle();
    EXPECT_LT(Changed(Picture(model), turned), 10) << "the density picture of the pose redone";
    EXPECT_EQ(model->m_texels, turnedTexels);
    window->Undo();
    Settle();

    // A distance in the implant axial view and one in the coronal view.
    ImplantAxialView* implantAxial = Panel()->GetImplantAxialView();
    ImplantCoronalView* implantCoronal = Panel()->GetImplantCoronalView();
    ASSERT_NO_FATAL_FAILURE(MeasureIn(implantAxial, 0.8));
    ASSERT_NO_FATAL_FAILURE(MeasureIn(implantCoronal, 0.2));
    const std::vector<MeasurementRecord> axialList = implantAxial->Measure().m_vecMeasurements;
    const std::vector<MeasurementRecord> coronalList = implantCoronal->Measure().m_vecMeasurements;
    ASSERT_EQ(axialList.size(), 1u);
    ASSERT_EQ(coronalList.size(), 1u);
    ASSERT_EQ(axialList[0].m_nKind, kMeasureDistance);
    const QByteArray plan = PlanBytes();

    const QString project = SaveProject();
    ASSERT_TRUE(QFileInfo::exists(project)) << messages.join(" | ").toStdString();
    app.CloseStudy();
    Settle(100);
    EXPECT_TRUE(implantAxial->Measure().m_vecMeasurements.empty()) << "a closed study leaves no measurement behind";
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ReopenProject(project));
    ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(PlanBytes().toStdString(), plan.toStdString());

    // The implant views' measurements are back, at their points.
    const auto samePoints = [](const std::vector<MeasurementRecord>& a, const std::vector<MeasurementRecord>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const solvane::PlanRecord p = solvane::ToPlanRecord(a[i]), q = solvane::ToPlanRecord(b[i]);
            if (p.kind != q.kind || p.points.size() != q.points.size())
                return false;
            for (size_t k = 0; k < p.points.size(); ++k)
                if (gfx::Vec3Length(p.points[k] - q.points[k]) > 1e-4f)
                    return false;
        }
        return true;
    };
    EXPECT_TRUE(samePoints(implantAxial->Measure().m_vecMeasurements, axialList)) << "the implant axial view's distance";
    EXPECT_TRUE(samePoints(implantCoronal->Measure().m_vecMeasurements, coronalList))
        << "the implant coronal view's distance";

    // Each reopened implant is selected by a click in the 3D view, which
    // opens its layout; there the implant axial view picks the other one.
    for (int k : {0, 1}) {
        SelectPanoramaWorkspace();
        ASSERT_EQ(app.m_nWorkspace, 1);
        ASSERT_NO_FATAL_FAILURE(ClickFixtureIn3D(k));
        EXPECT_EQ(app.m_nWorkspace, 2) << "the implant layout of implant " << k;
        EXPECT_EQ(app.m_nSelectedFixture, k);
        EXPECT_EQ(app.m_vecFixtures[size_t(k)].m_bHighlighted, 1);
    }
    // The implant axial view, centred on implant 1, shows implant 0 beside it.
    implantAxial->RenderScene();
    const FixtureObject& other = app.m_vecFixtures[0];
    const gfx::Matrix M = other.GetWorldMatrix();
    const QPoint beside = implantAxial->Camera().WorldToScreen(Vec3(0, 0, -0.3f), &M).toPoint();
    ASSERT_TRUE(implantAxial->rect().contains(beside)) << beside.x() << "," << beside.y();
    Click(implantAxial, beside);
    Settle();
    EXPECT_EQ(app.m_nSelectedFixture, 0) << "the implant axial view picked the other implant";
}

// The placed fixture and the traced canal lie in the jaw. A see-through
// preset shows them in both 3D views, the volume in front dimming them; the
// opaque bone preset hides them. Each view is read with them and again once
// the canal is switched off and the fixture deleted, at the pixels where
// they project.
TEST_F(ClinicalSessionSteps, FixtureAndCanalShowThroughTheXrayInBoth3DViews)
{
    ASSERT_NO_FATAL_FAILURE(OpenSampleStudy());
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(TraceNerve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_EQ(app.m_vecFixtures[0].m_bHighlighted, 0) << "placed, not picked: no manipulator over it";
    PanoramaVolumeView* pano = Panel()->GetVolumeView();
    MPRVolumeView* mpr = window->GetMPRManager()->GetMPRWidget()->GetVolumeView();

    // Where the fixture's body and the canal's middle line project in a view,
    // from the model space every part is drawn in and that view's matrices.
    struct Where
    {
        QRect fixture;
        std::vector<QPoint> canal;
    };
    const auto where = [&](const gfx::Matrix& camera, const gfx::Matrix& view, const gfx::Matrix& proj, QSize size) {
        Where w;
        // Once deleted, the positions read before stand.
        if (app.m_vecFixtures.empty())
            return w;
        const FixtureObject& f = app.m_vecFixtures[0];
        const gfx::Matrix M = f.m_matRotation * gfx::MatrixTranslation(f.m_vPosition.x, f.m_vPosition.y, f.m_vPosition.z);
        const auto project = [&](const Vec3& p, const gfx::Matrix& world) {
            Vec3 s;
            ProjectToScreen(&s, &p, float(size.width()), float(size.height()), &view, &proj, &world);
            return QPointF(s.x, s.y);
        };
        QRectF box;
        for (const MeshVertex& v : f.m_vecMesh) {
            const QPointF s = project(Vec3(v.x, v.y, v.z), M * camera);
            box = box.isNull() ? QRectF(s, QSizeF(1, 1)) : box.united(QRectF(s, QSizeF(1, 1)));
        }
        // The middle of the body: clear of its outline, which blends with what lies beside.
        w.fixture = QRectF(box.center() - QPointF(box.width() / 6, box.height() / 4),
                           QSizeF(box.width() / 3, box.height() / 2)).toRect();
        const std::vector<Vec3>& line = app.m_vecNerves[0].m_samples;
        for (size_t k = line.size() / 4; k < line.size() * 3 / 4; k += std::max<size_t>(1, line.size() / 20))
            w.canal.push_back(project(line[k], camera).toPoint());
        return w;
    };
    const auto panoView = [&] {
        SelectPanoramaWorkspace();
        pano->RenderScene(false);
        const ViewCamera* c = app.m_pCamera[0];
        return std::make_pair(apptest::readImage(*app.m_pDevice, *pano->SwapChain()),
                              where(c->m_matWorld, c->m_matView, pano->m_matProj, pano->size()));
    };
    const auto mprView = [&] {
        ClickTab(1);
        mpr->Render(false);
        const ViewCamera* c = app.m_pCamera[1];
        return std::make_pair(apptest::readImage(*app.m_pDevice, *mpr->SwapChain()),
                              where(c->m_matWorld, c->m_matView, mpr->m_matProj, mpr->size()));
    };

    struct Shown
    {
        QImage pano, mpr;
        Where panoAt, mprAt;
    };
    const auto take = [&](const char* preset) {
        ClickTab(0);
        SelectPanoramaWorkspace();
        ChoosePreset(preset);
        Shown s;
        std::tie(s.pano, s.panoAt) = panoView();
        std::tie(s.mpr, s.mprAt) = mprView();
        ClickTab(0);
        return s;
    };
    const Shown xray = take("Xray");
    const Shown bone = take("Bone ");
    if (const QString shots = qEnvironmentVariable("SOLVANE_SHOTS_DIR"); !shots.isEmpty()) {
        xray.pano.save(QDir(shots).filePath("xray-panorama-3d.png"));
        xray.mpr.save(QDir(shots).filePath("xray-mpr-3d.png"));
        bone.pano.save(QDir(shots).filePath("bone-panorama-3d.png"));
        bone.mpr.save(QDir(shots).filePath("bone-mpr-3d.png"));
    }

    // The canal off with the 3D tools' nerve button, the fixture deleted.
    SelectPanoramaWorkspace();
    if (!Panel()->m_p3DToolBox->isVisible())
        ClickButton(Panel()->m_p3DToolButton);
    ClickButton(Panel()->m_pVisibleNerveButton);
    ASSERT_NO_FATAL_FAILURE(ClickFixtureIn3D(0));
    ASSERT_EQ(app.m_vecFixtures[0].m_bHighlighted, 1);
    Key(pano, Qt::Key_Delete);
    Settle();
    ASSERT_TRUE(app.m_vecFixtures.empty()) << messages.join(" | ").toStdString();
    const Shown xrayWithout = take("Xray");
    const Shown boneWithout = take("Bone ");

    // How far the fixture's body and the canal's line stand out.
    const auto fixtureStep = [](const QImage& with, const QImage& without, const QRect& at) {
        double sum = 0;
        int n = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                if (with.rect().contains(x, y)) {
                    sum += std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y)));
                    ++n;
                }
        return n ? sum / n : 0.0;
    };
    // The canal is red: its pixels gain red over green.
    const auto canalStep = [](const QImage& with, const QImage& without, const std::vector<QPoint>& at) {
        const auto redness = [](QRgb c) { return qRed(c) - qGreen(c); };
        double sum = 0;
        int n = 0;
        for (const QPoint& p : at)
            if (with.rect().contains(p)) {
                sum += redness(with.pixel(p)) - redness(without.pixel(p));
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    const struct
    {
        const char* view;
        const QImage &xray, &xrayWithout, &bone, &boneWithout;
        const Where& at;
    } views[] = {{"panorama 3D view", xray.pano, xrayWithout.pano, bone.pano, boneWithout.pano, xray.panoAt},
                 {"MPR 3D view", xray.mpr, xrayWithout.mpr, bone.mpr, boneWithout.mpr, xray.mprAt}};
    for (const auto& v : views) {
        ASSERT_GT(v.at.fixture.width() * v.at.fixture.height(), 20) << v.view;
        ASSERT_GE(v.at.canal.size(), 5u) << v.view;
        const double fixture = fixtureStep(v.xray, v.xrayWithout, v.at.fixture);
        const double canal = canalStep(v.xray, v.xrayWithout, v.at.canal);
        std::printf("%s: X-ray fixture %.1f, canal %.1f; bone fixture %.1f, canal %.1f\n", v.view, fixture, canal,
                    fixtureStep(v.bone, v.boneWithout, v.at.fixture), canalStep(v.bone, v.boneWithout, v.at.canal));
        EXPECT_GT(fixture, 12.0) << v.view << ": the fixture through the X-ray";
        EXPECT_GT(canal, 30.0) << v.view << ": the canal through the X-ray";
        EXPECT_LT(fixtureStep(v.bone, v.boneWithout, v.at.fixture), 8.0) << v.view << ": bone hides the fixture";
        EXPECT_LT(canalStep(v.bone, v.boneWithout, v.at.canal), 10.0) << v.view << ": bone hides the canal";
    }
}

} // namespace
