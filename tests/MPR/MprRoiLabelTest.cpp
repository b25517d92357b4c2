// The value label of a rectangle ROI drawn by the axial view with the
// program's own label font, read from the recording device.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTemporaryDir>

#include <vector>

#include "App/StudyFixture.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Font.h"

namespace {

void Click(QWidget* view, QPoint p)
{
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, p, view->mapToGlobal(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
}

// The four statistics lines sit one under the other without overlapping:
// each is one line of the label font below the one before.
TEST(MprRoiLabel, StatisticsLinesStepByTheLabelFontsLineHeight)
{
    studytest::StudyEnv env(gfx::Device::Mode::Recording);
    env.app.m_strEffectFolder = solvane::test::effectDir();
    ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
    QTemporaryDir root;
    solvane::test::PhantomSpec spec;
    spec.cols = spec.rows = 24;
    spec.slices = 8;
    ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("roi"), spec)), 1);
    env.app.m_nWorkspace = 0;
    MPRManager* manager = env.viewer->GetMPRManager();
    manager->GetMPRWidget()->m_bAxisHidden = true;
    MPRAxialView* axial = manager->GetMPRWidget()->GetAxialView();
    axial->resize(300, 300);
    axial->RenderScene();

    const QRect slice = axial->SliceScreenRect();
    ASSERT_FALSE(slice.isEmpty());
    manager->SetToolRect();
    Click(axial, slice.center() - QPoint(slice.width() / 4, slice.height() / 4));
    Click(axial, slice.center() + QPoint(slice.width() / 8, slice.height() / 8));
    ASSERT_EQ(axial->m_vecMeasurements.size(), 1u);

    env.app.m_pDevice->clearRecords();
    axial->RenderScene();
    std::vector<gfx::Record> lines;
    for (const gfx::Record& r : env.app.m_pDevice->records()) {
        if (r.kind != gfx::Record::Kind::Text)
            continue;
        for (const char* head : {"Average", "Minimum", "Maximum", "Std"})
            if (r.text.startsWith(QLatin1String(head)))
                lines.push_back(r);
    }
    ASSERT_EQ(lines.size(), 4u);
    const gfx::Font* font = env.app.m_pResources.font(ResourceTable::LargeFont);
    ASSERT_NE(font, nullptr);
    // The label font is taller than the old fixed step of 12 px.
    EXPECT_GT(font->lineHeight(), 12);
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text.toStdString());
        EXPECT_EQ(lines[i].rect.top - lines[i - 1].rect.top, font->lineHeight());
        EXPECT_GE(lines[i].rect.top, lines[i - 1].rect.bottom);
        EXPECT_EQ(lines[i].rect.left, lines[0].rect.left);
    }
}

} // namespace
