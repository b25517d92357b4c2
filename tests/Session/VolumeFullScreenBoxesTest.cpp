// The 3D view of the panorama and implant work spaces taken full screen by
// the Space key and brought back by a second Space: the tool boxes over it
// come back as the user left them, open or closed, with every button of the
// strip, and the view shows what it showed.
// SOLVANE_SHOTS_DIR keeps the screens that differ.
#include <QLabel>
#include <QSlider>

#include "RoundTripSupport.h"

namespace {

using namespace sessiontest;

class VolumeFullScreenBoxes : public RoundTripWindow
{
protected:
    // Every widget shown over the 3D view's cell, by the name a user would
    // give it, with its place on the screen. The boxes are built anew by
    // both switches, so the widgets are found afresh each time.
    QStringList ShownOverTheView() const
    {
        PanoramaWidget* p = Panel();
        const std::vector<std::pair<const char*, QWidget*>> named = {
            {"strip header", p->m_p3DToolFullHeader},
            {"strip background", p->m_p3DToolFullBackground},
            {"strip open arrow", p->m_p3DToolFullOpenButton},
            {"strip close arrow", p->m_p3DToolFullCloseButton},
            {"3D Tools box", p->m_p3DToolBox},
            {"3D Tools button", p->m_p3DToolButton},
            {"3D Tools close arrow", p->m_p3DToolCloseButton},
            {"preset button", p->m_pPresetButton},
            {"viewport button", p->m_pViewportButton},
            {"3D Control box", p->m_p3DControlBox},
            {"3D Control button", p->m_p3DControlButton},
            {"3D Control close arrow", p->m_p3DControlCloseButton},
            {"transfer-function button", p->m_pTFButton},
            {"opacity slider", p->m_pOpacitySlider},
            {"Clipping box", p->m_pClippingBox},
            {"Clipping button", p->m_p3DClippingButton},
            {"Clipping close arrow", p->m_pClippingCloseButton},
            {"flip button", p->m_pFlipButton},
            {"Implant Info title", p->m_pFixtureInfoTitleButton},
            {"Implant Info panel", p->m_pFixtureInfoPanel},
        };
        QWidget* cell = p->GetVolumeView()->parentWidget();
        QStringList shown;
        for (QWidget* w : cell->findChildren<QWidget*>()) {
            if (!w->isVisible() || w == p->GetVolumeView() || p->GetVolumeView()->isAncestorOf(w))
                continue;
            QString name = QString::fromLatin1(w->metaObject()->className());
            for (const auto& n : named)
                if (n.second == w)
                    name = QString::fromLatin1(n.first);
            const QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
            shown << QStringLiteral("%1 at %2,%3 %4x%5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        shown.sort();
        return shown;
    }

    bool VolumeFullScreen() const
    {
        QWidget* view = Panel()->GetVolumeView();
        const QSize page = Page()->size();
        return view->isVisible() && view->width() * view->height() > page.width() * page.height() * 6 / 10;
    }

    // Space over the 3D view, and Space again; the screen, the view and
    // what lies over it compared with before.
    void SpaceTwiceOverTheView(const QString& what)
    {
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        ASSERT_FALSE(VolumeFullScreen()) << what.toStdString();
        // The user points at the view first, clear of its boxes in the right corner.
        Click(view, QPoint(view->width() / 12, view->height() / 12));
        const QImage before = Seen();
        const QImage viewBefore = ShotOf(view);
        const QStringList shownBefore = ShownOverTheView();

        PressKey(Qt::Key_Space);
        ASSERT_TRUE(WaitUntil([this] { return VolumeFullScreen(); })) << what.toStdString() << ": not full screen";
        Keep(QStringLiteral("full-screen-") + QString(what).replace(' ', '-'));
        PressKey(Qt::Key_Space);
        ASSERT_TRUE(WaitUntil([this] { return !VolumeFullScreen(); })) << what.toStdString() << ": still full screen";

        EXPECT_TRUE(ComesBackTo(before, what));
        const QStringList shownAfter = ShownOverTheView();
        QStringList gone, come;
        for (const QString& s : shownBefore)
            if (!shownAfter.contains(s))
                gone << s;
        for (const QString& s : shownAfter)
            if (!shownBefore.contains(s))
                come << s;
        EXPECT_TRUE(gone.isEmpty() && come.isEmpty())
            << what.toStdString() << "\n  gone: " << gone.join("; ").toStdString()
            << "\n  new: " << come.join("; ").toStdString();
        const QImage viewAfter = ShotOf(view);
        EXPECT_LE(DifferingPixels(viewAfter, viewBefore, 2), viewBefore.width() * viewBefore.height() / 500)
            << what.toStdString() << ": the 3D view does not show what it showed";
    }
};

} // namespace

// With the 3D Tools box open the view came back with the Clipping box only:
// the 3D Tools and 3D Control boxes were gone, and the strip had lost its
// 3D Tools button.
TEST_F(VolumeFullScreenBoxes, SpaceTwiceOverThe3DViewLeavesItsBoxesAsTheyWere)
{
    struct BoxCase
    {
        const char* name;
        std::function<void()> open;
    };
    PanoramaWidget* p = Panel();
    const std::vector<BoxCase> cases = {
        {"boxes closed", [] {}},
        {"3D Tools open", [this, p] { Press(p->m_p3DToolButton, "3D Tools"); }},
        {"3D Control and Clipping open",
         [this, p] {
             Press(p->m_p3DControlButton, "3D Control");
             Press(p->m_p3DClippingButton, "Clipping");
         }},
        {"every box open from the strip", [this, p] { Press(p->m_p3DToolFullOpenButton, "strip open arrow"); }},
    };
    for (Space space : {Panorama, Implant})
        for (const BoxCase& c : cases) {
            // Each case starts from the boxes of a study just opened.
            OpenStudy(sample);
            Enter(space);
            ASSERT_NO_FATAL_FAILURE(c.open());
            SpaceTwiceOverTheView(QStringLiteral("%1, %2").arg(SpaceName(space), c.name));
        }
}
