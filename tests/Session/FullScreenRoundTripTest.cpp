// Every view of every work space goes full screen and comes back, by the
// full-screen key and by a double click, and the work space looks as it did.
// SOLVANE_SHOTS_DIR keeps a screen of each view at full size.
#include "RoundTripSupport.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSection3View.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSection5View.h"
#include "Views/CrossSection/CrossSection6View.h"
#include "Views/CrossSection/CrossSection7View.h"
#include "Views/CrossSection/CrossSection8View.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Volume/MPRVolumeView.h"

namespace {

using namespace sessiontest;

class FullScreenRoundTrip : public RoundTripWindow
{
protected:
    struct ViewCase
    {
        Space space;
        const char* name;
        std::function<QWidget*()> view;
        // Also by a double click: one view of each kind in each work space.
        bool doubleClick = false;
    };

    std::vector<ViewCase> Cases()
    {
        MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
        CrossSectionWidget* cross = window->GetCrossSectionManager()->GetCrossSectionWidget();
        PanoramaWidget* pano = Panel();
        // The panorama cell shows the thick slab or the single layer, as chosen.
        const auto panoramaOf = [](QWidget* thin, QWidget* thick) {
            return [thin, thick]() -> QWidget* { return thick->isVisible() ? thick : thin; };
        };
        return {
            {Mpr, "axial", [mpr] { return mpr->GetAxialView(); }, true},
            {Mpr, "coronal", [mpr] { return mpr->GetCoronalView(); }},
            {Mpr, "sagittal", [mpr] { return mpr->GetSagittalView(); }},
            {Mpr, "3D", [mpr] { return mpr->GetVolumeView(); }, true},
            {Panorama, "3D", [pano] { return pano->GetVolumeView(); }, true},
            {Panorama, "axial", [pano] { return pano->GetAxialView(); }, true},
            {Panorama, "tangent", [pano] { return pano->GetTangentView(); }},
            {Panorama, "panorama", panoramaOf(pano->GetPanoramaView(), pano->GetSuperPano())},
            {Panorama, "section 0", [pano] { return pano->GetCrossSection0View(); }, true},
            {Panorama, "section 1", [pano] { return pano->GetCrossSection1View(); }},
            {Panorama, "section 2", [pano] { return pano->GetCrossSection2View(); }},
            {Implant, "3D", [pano] { return pano->GetVolumeView(); }},
            {Implant, "implant axial", [pano] { return pano->GetImplantAxialView(); }, true},
            {Implant, "implant coronal", [pano] { return pano->GetImplantCoronalView(); }},
            {Implant, "implant sagittal", [pano] { return pano->GetImplantSagitalView(); }},
            {Implant, "density", [pano] { return pano->GetImplantDensityView(); }},
            {Implant, "panorama", panoramaOf(pano->GetPanoramaView(), pano->GetSuperPano())},
            {Cross, "axial", [cross] { return cross->GetAxialView(); }, true},
            {Cross, "panorama", panoramaOf(cross->GetPanoramaView(), cross->GetSuperPano())},
            {Cross, "section 0", [cross] { return cross->GetCrossSection0View(); }},
            {Cross, "section 1", [cross] { return cross->GetCrossSection1View(); }},
            {Cross, "section 2", [cross] { return cross->GetCrossSection2View(); }},
            {Cross, "section 3", [cross] { return cross->GetCrossSection3View(); }},
            {Cross, "section 4", [cross] { return cross->GetCrossSection4View(); }, true},
            {Cross, "section 5", [cross] { return cross->GetCrossSection5View(); }},
            {Cross, "section 6", [cross] { return cross->GetCrossSection6View(); }},
            {Cross, "section 7", [cross] { return cross->GetCrossSection7View(); }},
            {Cross, "section 8", [cross] { return cross->GetCrossSection8View(); }},
        };
    }

    // The view fills most of its work space.
    bool Maximised(QWidget* view) const
    {
        const QSize page = Page()->size();
        return view->isVisible() && view->width() * view->height() > page.width() * page.height() * 6 / 10;
    }

    // A spot of the view near its top left corner, clear of the image's
    // middle where a press would pick or move what it shows.
    static QPoint Spot(QWidget* view) { return QPoint(view->width() / 12, view->height() / 12); }
};

} // namespace

// The MPR axial view went full screen, but the second Space left the work
// space empty: the four views came back under an empty full-screen frame.
TEST_F(FullScreenRoundTrip, EveryViewGoesFullScreenAndBackByKeyAndByDoubleClick)
{
    for (const ViewCase& c : Cases()) {
        Enter(c.space);
        QWidget* view = c.view();
        const QString name = QStringLiteral("%1 %2").arg(SpaceName(c.space), c.name);
        ASSERT_TRUE(view && view->isVisible()) << name.toStdString();
        ASSERT_FALSE(Maximised(view)) << name.toStdString();
        // The user points at the view first: it becomes the active one.
        Click(view, Spot(view));
        const QImage before = Seen();
        for (bool byKey : {true, false}) {
            if (!byKey && !c.doubleClick)
                continue;
            const QString what = name + (byKey ? " by key" : " by double click");
            if (byKey)
                PressKey(Qt::Key_Space);
            else
                DoubleClick(view, Spot(view));
            EXPECT_TRUE(WaitUntil([&] { return Maximised(c.view()); })) << what.toStdString() << ": not full screen";
            if (byKey)
                Keep(QStringLiteral("fullscreen-%1").arg(name).replace(' ', '-'));
            if (byKey)
                PressKey(Qt::Key_Space);
            else
                DoubleClick(c.view(), Spot(c.view()));
            EXPECT_TRUE(ComesBackTo(before, what));
        }
    }
}
