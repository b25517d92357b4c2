// A project opened, like a study, starts every history afresh: an edit
// undone before the open study's own project is opened again does not come
// back with Ctrl+Y after it, on the screen or in the plan then saved. An
// implant placed and undone came back so, and so did a canal point. A canal
// being drawn ends when a project or the study is opened.
// SOLVANE_SHOTS_DIR keeps the screens.
#include "RoundTripSupport.h"

#include "Project/ProjectFiles.h"
#include "Project/ProjectPlan.h"
#include "Views/Common/ModeHint.h"

#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace sessiontest;

class ProjectLoadHistory : public RoundTripWindow
{
protected:
    // The plan a saved project file holds.
    static solvane::ProjectPlan PlanIn(const QString& project)
    {
        QByteArray bytes;
        QString reason;
        solvane::ProjectPlan plan;
        EXPECT_TRUE(solvane::ReadProjectBytes(project, bytes, reason) && solvane::DecodeProjectPlan(bytes, plan, reason))
            << reason.toStdString();
        return plan;
    }

    // The pointer resting on the view, whose history the keys then step.
    void RestOn(QWidget* view)
    {
        Mouse(view, QEvent::MouseMove, view->rect().center());
        Settle(80);
    }

    // A point of the single-layer panorama's image.
    QPoint OnPano(double fx, double fy) const
    {
        const QRect image = Pano()->SliceScreenRect() & Pano()->rect();
        return QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * fy));
    }
};

bool SamePoints(const std::vector<gfx::Vec3>& a, const std::vector<gfx::Vec3>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (gfx::Vec3Length(a[i] - b[i]) > 1e-4f)
            return false;
    return true;
}

} // namespace

TEST_F(ProjectLoadHistory, CtrlYAfterOpeningTheProjectBringsBackNothingUndoneBefore)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ShowSingleLayerPanorama();
    const QString project = SaveProject(QStringLiteral("plan"));
    ASSERT_TRUE(QFileInfo::exists(project)) << messages.join(" | ").toStdString();
    const solvane::ProjectPlan saved = PlanIn(project);
    ASSERT_TRUE(saved.fixtures.empty() && saved.nerves.empty());
    ASSERT_GE(saved.curvePoints.size(), 4u);
    PanoramaAxialView* axial = Panel()->GetAxialView();

    const struct
    {
        const char* name;
        std::function<QWidget*()> view; // where the edit is made, undone and redone
        std::function<void()> edit;
        std::function<bool()> done; // the edit shows in the study
    } cases[] = {
        {"an implant placed", [this] { return Panel()->GetVolumeView(); },
         [this] { ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0)); },
         [this] { return !app.m_vecFixtures.empty(); }},
        {"a curve point moved", [axial] { return axial; },
         [axial] {
             const size_t n = axial->m_curve.m_vecControlPoints.size();
             const QPoint from = axial->WorldToScreen(axial->m_curve.m_vecControlPoints[n / 2].m_vWorld).toPoint();
             Drag(axial, from, from + QPoint(0, 14));
         },
         [&] {
             std::vector<gfx::Vec3> now;
             for (const CurveControlPoint& p : axial->m_curve.m_vecControlPoints)
                 now.push_back(p.m_vWorld);
             return !SamePoints(now, saved.curvePoints);
         }},
        {"a canal point drawn", [this] { return static_cast<QWidget*>(Pano()); },
         [this] {
             ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pCreateNerveButton, QStringLiteral("Create Nerve")));
             for (double fx : {0.3, 0.4, 0.5}) {
                 Click(Pano(), OnPano(fx, 0.7));
                 Settle(80);
             }
         },
         [this] { return app.m_curNerve.m_panoControlPoints.size() == 3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("project-history-%1").arg(QLatin1String(c.name)).replace(' ', '-');
        ASSERT_NO_FATAL_FAILURE(c.edit());
        ASSERT_TRUE(c.done()) << "the edit shows nowhere";
        RestOn(c.view());
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        Keep(name + "-undone");

        messages.clear();
        ReopenProject(project);
        ASSERT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        ShowSingleLayerPanorama();
        RestOn(c.view());
        // The views that show each of the edits: an implant inside the
        // bone shows on the panorama and the axial view, not the 3D view.
        const std::vector<QWidget*> views = {Pano(), axial, Panel()->GetVolumeView()};
        const char* const viewNames[] = {"panorama", "axial view", "3D view"};
        const QImage loaded = Seen();
        std::vector<QImage> loadedViews;
        for (QWidget* v : views)
            loadedViews.push_back(ShotOf(v));
        Keep(name + "-loaded");
        PressKey(Qt::Key_Y, Qt::ControlModifier);
        const QImage after = Seen();
        Keep(name + "-after-ctrl-y");
        // A few pixels may differ: the frame of the view last pointed at.
        EXPECT_LE(DifferingPixels(after, loaded), after.width() * after.height() / 500) << "Ctrl+Y changed the screen";
        for (size_t i = 0; i < views.size(); ++i)
            EXPECT_LE(DifferingPixels(ShotOf(views[i]), loadedViews[i], 2), 20)
                << "Ctrl+Y changed the " << viewNames[i];
        EXPECT_TRUE(app.m_vecFixtures.empty());
        EXPECT_TRUE(app.m_curNerve.m_panoControlPoints.empty()) << "a canal point came back";

        // The plan saved now is the one opened.
        const QString again = SaveProject(QStringLiteral("after"));
        const solvane::ProjectPlan now = PlanIn(again);
        EXPECT_TRUE(now.fixtures.empty()) << "an implant came back";
        EXPECT_TRUE(now.nerves.empty());
        EXPECT_TRUE(SamePoints(now.curvePoints, saved.curvePoints)) << "the curve moved";
        // The project folder lists the one project again.
        ASSERT_TRUE(QFile::remove(again) && QFile::remove(solvane::ProjectImagePath(again)));
    }
}

// A project opened, or the study opened again, while a canal is being drawn
// ends the drawing with the plan it belonged to: the canal's hint goes, the
// Create Nerve button shows off again, the other tabs open, and the next
// press on the panorama draws no canal point. The mode stayed on with its
// hint for a canal that was gone.
TEST_F(ProjectLoadHistory, OpeningAProjectOrAStudyEndsTheCanalBeingDrawn)
{
    Enter(Panorama);
    ShowSingleLayerPanorama();
    const QString project = SaveProject(QStringLiteral("plan"));
    ASSERT_TRUE(QFileInfo::exists(project)) << messages.join(" | ").toStdString();
    // The study opened again builds the panel's controls afresh.
    const auto nerve = [this] { return Panel()->m_pCreateNerveButton; };
    const auto hint = [this] { return Panel()->m_pNerveHint; };
    QTabWidget* tabs = window->GetUi().MainTabWidgetContainer;
    const auto pointerAway = [this] {
        QCursor::setPos(window->mapToGlobal(QPoint(2, window->height() - 2)));
        Settle(120);
    };
    pointerAway();
    const QImage buttonOff = ShotOf(nerve());

    const struct
    {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"a project opened", [&] { ReopenProject(project); }},
        {"the study opened again",
         [&] {
             window->GetUi().m_btnMainOpen->click();
             Settle(400);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("canal-drawn-then-%1").arg(QLatin1String(c.name)).replace(' ', '-');
        ASSERT_NO_FATAL_FAILURE(Press(nerve(), QStringLiteral("Create Nerve")));
        for (double fx : {0.3, 0.45}) {
            Click(Pano(), OnPano(fx, 0.7));
            Settle(80);
        }
        ASSERT_EQ(app.m_curNerve.m_panoControlPoints.size(), 2u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hint()->isVisible(); }, 30000));
        ASSERT_FALSE(tabs->isTabEnabled(1)) << "drawing a canal holds the other tabs";
        Keep(name + "-before");

        messages.clear();
        c.open();
        ASSERT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        ASSERT_EQ(app.m_bStudyLoaded, 1);
        ShowSingleLayerPanorama();
        pointerAway();
        Keep(name + "-after");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !hint()->isVisible(); }, 30000)) << "the canal's hint stays up";
        EXPECT_LE(DifferingPixels(ShotOf(nerve()), buttonOff), 2) << "the Create Nerve button shows on";
        EXPECT_TRUE(tabs->isTabEnabled(1) && tabs->isTabEnabled(2));

        // A press away from the section lines, where a next point would go.
        RestOn(Pano());
        const QImage before = ShotOf(Pano());
        Click(Pano(), OnPano(0.2, 0.7));
        Settle(80);
        RestOn(Pano());
        EXPECT_LE(DifferingPixels(ShotOf(Pano()), before, 2), 20) << "the press drew on the panorama";
        EXPECT_TRUE(app.m_curNerve.m_panoControlPoints.empty()) << "the press began a canal";
        EXPECT_TRUE(app.m_vecNerves.empty());
    }
}
