// What the 3D views show once the clinician's hand rests: the full frame, not
// the coarse one drawn while the pointer passed or input went on. The screen
// is read where each view lies, then again after the window was made larger
// and back, which draws every view anew in full; the two must match.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SampleWindow.h"
#include "SessionSupport.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "solvaneViewer.h"

namespace {

using namespace sessiontest;

// Pixels of two pictures of one view that differ by more than a few
// levels, outside the controls that lie over the view.
int Differing(const QImage& a, const QImage& b, const QRegion& controls)
{
    if (a.size() != b.size() || a.isNull())
        return 1 << 30;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (controls.contains(QPoint(x, y)))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))})
                 > 24;
        }
    return n;
}

// The share of the picture's middle that is lit: the jaw, not the dark
// ground around it.
double LitShare(const QImage& im)
{
    const QRect middle(im.width() / 4, im.height() / 4, im.width() / 2, im.height() / 2);
    int lit = 0, n = 0;
    for (int y = middle.top(); y <= middle.bottom(); y += 2)
        for (int x = middle.left(); x <= middle.right(); x += 2) {
            lit += qGray(im.pixel(x, y)) > 40;
            ++n;
        }
    return n ? double(lit) / n : 0.0;
}

class FullFrameAtRest : public SampleWindow
{
protected:
    // Every view at rest before the test begins.
    void SetUp() override
    {
        SampleWindow::SetUp();
        Rest();
    }

    static void Rest()
    {
        EXPECT_TRUE(RestOnDemand(4 * RenderScheduler::kSettleMs + 200)) << "the views did not come to rest";
    }

    // The pointer, as the hand moves it, through points of a view (given as
    // fractions of its size).
    static void PassOver(QWidget* view, std::initializer_list<QPointF> through)
    {
        for (const QPointF& f : through) {
            QTest::mouseMove(view, QPoint(int(view->width() * f.x()), int(view->height() * f.y())));
            Settle(30);
        }
    }

    // The pointer comes to rest on the tab bar, away from every view.
    void RestOnTheTabBar()
    {
        QTabBar* tabs = window->GetUi().MainTabWidgetContainer->tabBar();
        QTest::mouseMove(tabs, tabs->rect().bottomRight() - QPoint(4, 4));
        Rest();
    }

    // What the screen shows where the view lies.
    QImage OnScreen(QWidget* view) const
    {
        const QPoint at = view->mapTo(window.get(), QPoint());
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), view->width(), view->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Where the shown controls of the panel (tool boxes, buttons) lie over
    // the view, in its own coordinates: they are not its picture.
    QRegion ControlsOver(QWidget* view) const
    {
        const QRect area(view->mapTo(window.get(), QPoint()), view->size());
        QRegion over;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w == view || !w->isVisible() || w->isAncestorOf(view))
                continue;
            const QRect at(w->mapTo(window.get(), QPoint()), w->size());
            if (at.intersects(area) && !at.contains(area))
                over += at.translated(-area.topLeft());
        }
        return over;
    }

    // The window made wider and back: every view draws its full frame anew
    // at the size it had.
    void ResizeForthAndBack()
    {
        const QSize size = window->size();
        window->resize(size.width() + 64, size.height());
        Rest();
        window->resize(size);
        Rest();
    }

    // The view's picture at rest matches its full frame drawn anew, and it
    // shows the jaw.
    void ExpectFullFrame(QWidget* view, const char* what, QImage* atRest = nullptr)
    {
        const QImage before = OnScreen(view);
        QRegion controls = ControlsOver(view);
        const QSize size = view->size();
        ResizeForthAndBack();
        ASSERT_EQ(view->size(), size);
        const QImage full = OnScreen(view);
        controls += ControlsOver(view);
        const QString name = QStringLiteral("%1-%2").arg(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()),
            QString::fromLatin1(what).replace(' ', '-'));
        Shot(name);
        if (const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR"); !dir.isEmpty()) {
            before.save(QDir(dir).filePath(name + "-at-rest.png"));
            full.save(QDir(dir).filePath(name + "-full.png"));
        }
        const int differ = Differing(before, full, controls);
        EXPECT_LT(differ, full.width() * full.height() / 2000)
            << what << ": the picture left on screen is not the full frame (" << differ << " pixels differ)";
        EXPECT_GT(LitShare(full), 0.2) << what << ": no jaw shown";
        if (atRest)
            *atRest = before;
    }

    MPRWidget* Mpr() const { return window->GetMPRManager()->GetMPRWidget(); }
};

// A colour preset chosen in each work space, the pointer passing over the 3D
// view on its way to the control: in the panorama work space from the 3D
// tools' preset menu, a placed implant still selected (so the passing
// pointer draws fast frames); in the MPR work space from the
// transfer-function editor.
TEST_F(FullFrameAtRest, Both3DViewsAfterAPresetChange)
{
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    PanoramaVolumeView* pano = Panel()->GetVolumeView();
    if (!Panel()->m_p3DToolBox->isVisible())
        QTest::mouseClick(Panel()->m_p3DToolButton, Qt::LeftButton);
    Rest();
    QPushButton* presetButton = Panel()->m_pPresetButton;
    ASSERT_TRUE(presetButton->isVisible()) << "the 3D tools' preset button";

    PassOver(pano, {{0.2, 0.7}, {0.4, 0.6}, {0.6, 0.4}, {0.8, 0.2}});
    QTest::mouseMove(presetButton, presetButton->rect().center());
    Settle(30);
    bool chosen = false;
    WhenPopup([&chosen](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        if (!menu) {
            popup->close();
            return;
        }
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Xray")) {
                const QPoint at = menu->actionGeometry(a).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
                chosen = true;
                return;
            }
        menu->close();
    });
    QTest::mouseClick(presetButton, Qt::LeftButton, Qt::NoModifier, presetButton->rect().center());
    Settle(100);
    ASSERT_TRUE(chosen) << "the preset menu's X-ray entry";
    ASSERT_EQ(app.m_nTFPreset, 5);
    PassOver(pano, {{0.8, 0.3}, {0.5, 0.5}, {0.2, 0.7}});
    RestOnTheTabBar();
    ExpectFullFrame(pano, "panorama 3D view");

    ClickTab(1);
    Rest();
    ASSERT_EQ(app.m_nWorkspace, 0) << "the MPR work space";
    MPRVolumeView* volume = Mpr()->GetVolumeView();
    QPushButton* editorButton = Mpr()->m_pTFButton;
    ASSERT_TRUE(editorButton && editorButton->isVisible());
    PassOver(volume, {{0.1, 0.6}, {0.4, 0.5}, {0.7, 0.3}, {0.9, 0.2}});
    QTest::mouseMove(editorButton, editorButton->rect().center());
    QTest::mouseClick(editorButton, Qt::LeftButton, Qt::NoModifier, editorButton->rect().center());
    Settle(200);
    auto* editor = window->GetTransferFunctionsDialog();
    ASSERT_TRUE(editor && editor->isVisible()) << "the transfer-function editor";
    auto* presets = editor->findChild<QTableWidget*>(QStringLiteral("PresetList"));
    ASSERT_NE(presets, nullptr);
    const int boneDensity = 7;
    ASSERT_EQ(presets->item(boneDensity, 0)->text(), QStringLiteral("Bone density"));
    const QRect row = presets->visualItemRect(presets->item(boneDensity, 0));
    QTest::mouseMove(presets->viewport(), row.center());
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    Settle(100);
    ASSERT_EQ(app.m_nTFPreset, boneDensity);
    auto* ok = editor->findChild<QPushButton*>(QStringLiteral("okButton"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseMove(ok, ok->rect().center());
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    Settle(100);
    ASSERT_FALSE(editor->isVisible());
    PassOver(volume, {{0.8, 0.3}, {0.5, 0.5}, {0.2, 0.6}});
    RestOnTheTabBar();
    ExpectFullFrame(volume, "MPR 3D view");
}

// A project with an arch and an implant, saved and opened again: the
// pointer passes over the panorama work space's 3D view, then the clinician
// goes on to the MPR work space. Both 3D views settle to their full frame,
// and the arch shows whole in the panorama's.
TEST_F(FullFrameAtRest, Both3DViewsAfterAProjectLoad)
{
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    Rest();
    const QString project = SaveProject(QStringLiteral("at rest"));
    ASSERT_TRUE(QFileInfo::exists(project)) << messages.join(" | ").toStdString();
    app.CloseStudy();
    Settle(100);
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ReopenProject(project));
    ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
    ASSERT_EQ(app.m_vecFixtures.size(), 1u);
    ASSERT_EQ(app.m_nWorkspace, 1) << "the panorama work space";
    Rest();

    PanoramaVolumeView* pano = Panel()->GetVolumeView();
    PassOver(pano, {{0.1, 0.2}, {0.3, 0.3}, {0.5, 0.4}, {0.7, 0.5}, {0.9, 0.6}});
    RestOnTheTabBar();
    QImage shown;
    ASSERT_NO_FATAL_FAILURE(ExpectFullFrame(pano, "panorama 3D view", &shown));
    // The arch at the axial slice's level, the band's front edge (towards
    // +y), where it lies over the jaw: its pink all along, not the dark
    // steps a coarse frame leaves of it.
    const ViewCamera* camera = app.m_pCamera[0];
    const std::vector<CurveSample>& arch = Panel()->GetAxialView()->m_curve.m_vecOffsetCurve2;
    ASSERT_GE(arch.size(), 20u);
    const float level = app.m_mprPlaneQuads[1][0].z;
    const auto pink = [](QRgb c) { return qRed(c) > 150 && qRed(c) - qGreen(c) > 40 && qRed(c) - qBlue(c) > 40; };
    int whole = 0, probed = 0;
    for (size_t i = arch.size() / 10; i < arch.size() * 9 / 10; i += std::max<size_t>(1, arch.size() / 60)) {
        const gfx::Vec3 p(arch[i].m_vWorld.x, arch[i].m_vWorld.y, level);
        float s[2];
        pano->WorldToScreen(&p, s, &camera->m_matWorld);
        const QPoint at(int(std::lround(s[0])), int(std::lround(s[1])));
        bool coloured = false, dark = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint q = at + QPoint(dx, dy);
                if (!shown.rect().contains(q))
                    continue;
                coloured = coloured || pink(shown.pixel(q));
                dark = dark || (std::abs(dx) <= 1 && std::abs(dy) <= 1 && qGray(shown.pixel(q)) < 70);
            }
        whole += coloured && !dark;
        ++probed;
    }
    EXPECT_GE(whole, probed * 9 / 10) << "the arch in the panorama 3D view is broken: " << probed - whole << " of "
                                      << probed << " points along it are not its pink";

    ClickTab(1);
    Rest();
    ASSERT_EQ(app.m_nWorkspace, 0) << "the MPR work space";
    ExpectFullFrame(Mpr()->GetVolumeView(), "MPR 3D view after the load");
}

} // namespace
