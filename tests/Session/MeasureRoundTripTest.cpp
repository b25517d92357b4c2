// A distance measured on every 2D view a clinician measures on, through the
// tool panel as the user arms it: the screen shows its line and its length,
// keeps it when the work space is left and entered again, and shows the view
// as before once the measurement is deleted; a second study shows none.
// SOLVANE_SHOTS_DIR keeps the screens of each step.
#include <QCoreApplication>

#include "MainTool/MainToolManager.h"
#include "platform/gfx/Font.h"
#include "RoundTripSupport.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "fixtures/ScreenInk.h"

namespace {

using namespace sessiontest;

class MeasureRoundTrip : public RoundTripWindow
{
protected:
    enum class Removal { DeleteKey, ResetAnnotation };

    struct MeasureCase
    {
        Space space;
        const char* name;
        std::function<QWidget*()> widget;
        std::function<MeasureViewHost*()> host;
        // The two clicks as fractions of the image the view shows.
        QPointF from, to;
        // What the image is known to show of the study: its width spans the
        // study along axis 0 or 1, its height along 2 (the height); -1: the
        // implant views' square of the camera's zoom in their height.
        int spans;
        Removal removal = Removal::DeleteKey;
        // Brings the view on the screen in its work space.
        std::function<void()> show = {};
    };

    static QRect Image(MeasureViewHost* h, QWidget* w) { return h->SliceScreenRect() & w->rect(); }
    static QPoint OnImageAt(MeasureViewHost* h, QWidget* w, QPointF f)
    {
        const QRect r = Image(h, w);
        return QPoint(r.left() + int(r.width() * f.x()), r.top() + int(r.height() * f.y()));
    }

    // Millimetres a screen pixel spans in the view, from what its picture
    // is known to show.
    double MmPerPixel(const MeasureCase& c) const
    {
        QWidget* w = c.widget();
        // The whole image, also where the view cuts it.
        const QRect image = c.host()->SliceScreenRect();
        if (c.spans < 0)
            return double(static_cast<ImplantSliceView*>(w)->Camera().m_fZoom) * 10.0 / w->height();
        const double mm = double(app.m_volumeInfo.extent[c.spans]) * 10.0;
        return c.spans == 2 ? mm / image.height() : mm / image.width();
    }

    template <class View>
    static MeasureCase Case(Space s, const char* name, std::function<View*()> view, QPointF a, QPointF b, int spans,
                            Removal removal = Removal::DeleteKey, std::function<void()> show = {})
    {
        return {s, name, [view] { return static_cast<QWidget*>(view()); },
                [view] { return static_cast<MeasureViewHost*>(view()); }, a, b, spans, removal, show};
    }

    std::vector<MeasureCase> Cases()
    {
        MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
        CrossSectionWidget* cross = window->GetCrossSectionManager()->GetCrossSectionWidget();
        PanoramaWidget* p = Panel();
        const QPointF left(0.25, 0.3), right(0.6, 0.3), top(0.3, 0.3), bottom(0.3, 0.7);
        const QPointF lowLeft(0.2, 0.85), lowRight(0.6, 0.85);
        using Slice = std::function<MPRSliceView*()>;
        using Measuring = std::function<PanoramaMeasuringView*()>;
        using Section = std::function<CrossSectionView*()>;
        using ImplantSlice = std::function<ImplantSliceView*()>;
        // The Delete key in the implant views asks about the implant: the
        // tool panel's annotation reset takes the measurement away there.
        const Removal reset = Removal::ResetAnnotation;
        // Clicks on the other views let the implant go: it is picked again.
        const auto picked = [this] { PickImplant(); };
        // The panorama work space opens on the thick slab, which has no
        // measurement tools: its button shows the single layer.
        const auto singleLayer = [this] {
            if (!Pano()->isVisible())
                Press(Panel()->m_pSuperPanoButton, QStringLiteral("Super Pano"));
            Settle(100);
        };
        // Inside the arch, clear of the Curve Info panel and the patient's data.
        const QPointF inArchLeft(0.3, 0.72), inArchRight(0.62, 0.72);
        return {
            Case(Mpr, "MPR axial", Slice([mpr] { return mpr->GetAxialView(); }), left, right, 0),
            Case(Mpr, "MPR coronal", Slice([mpr] { return mpr->GetCoronalView(); }), left, right, 0),
            Case(Mpr, "MPR sagittal", Slice([mpr] { return mpr->GetSagittalView(); }), left, right, 1),
            Case(Panorama, "panorama axial", std::function<PanoramaAxialView*()>([p] { return p->GetAxialView(); }),
                 inArchLeft, inArchRight, 0),
            Case(Panorama, "panorama cross-section", Section([p] { return p->GetCrossSection0View(); }), top, bottom,
                 2),
            Case(Panorama, "tangent", Measuring([p] { return p->GetTangentView(); }), top, bottom, 2),
            Case(Panorama, "panorama", Measuring([p] { return p->GetPanoramaView(); }), top, bottom, 2,
                 Removal::DeleteKey, singleLayer),
            Case(Cross, "cross-section 1", Section([cross] { return cross->Section(0); }), top, bottom, 2),
            Case(Cross, "cross-section 2", Section([cross] { return cross->Section(1); }), top, bottom, 2),
            Case(Cross, "cross-section axial", std::function<PanoramaAxialView*()>([cross] { return cross->GetAxialView(); }),
                 QPointF(0.4, 0.55), QPointF(0.6, 0.55), 0),
            Case(Cross, "cross-section panorama", Measuring([cross] { return cross->GetPanoramaView(); }), top, bottom,
                 2, Removal::DeleteKey, [cross] {
                     if (!cross->GetPanoramaView()->isVisible())
                         cross->m_pSuperPanoButton->click();
                     Settle(100);
                 }),
            Case(Implant, "implant axial", ImplantSlice([p] { return p->GetImplantAxialView(); }), lowLeft, lowRight,
                 -1, reset, picked),
            Case(Implant, "implant coronal", ImplantSlice([p] { return p->GetImplantCoronalView(); }), lowLeft,
                 lowRight, -1, reset, picked),
            Case(Implant, "implant sagittal", ImplantSlice([p] { return p->GetImplantSagitalView(); }), lowLeft,
                 lowRight, -1, reset, picked),
        };
    }

    // The pointer rests in a corner of the view: hovered as while measuring,
    // over nothing it could pick.
    void RestOn(QWidget* w)
    {
        Mouse(w, QEvent::MouseMove, QPoint(w->width() - 6, 6));
        Settle(120);
    }
    QImage SeenOf(QWidget* w)
    {
        RestOn(w);
        return ShotOf(w);
    }

    // The distance tool armed on the tool panel, then a click on each end.
    void MeasureOn(const MeasureCase& c, QPoint a, QPoint b)
    {
        ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
        ASSERT_NO_FATAL_FAILURE(Press(Buttons().m_pBtnDistance, QStringLiteral("Distance")));
        ASSERT_TRUE(Buttons().m_pBtnDistance->isChecked());
        QWidget* w = c.widget();
        Click(w, a);
        Settle(80);
        Click(w, b);
        Settle(120);
    }

    // The length the view's label shows, read off the shot to a tenth of a
    // millimetre near the given value: the label's words are found first,
    // then the value that matches best where they stand. Negative when no
    // label is seen.
    double ShownLength(const QImage& shot, QPoint near, double expected, double* found)
    {
        const gfx::Font* font = app.m_pResources.font(ResourceTable::LargeFont);
        if (!font)
            return -1;
        const solvane::test::Ink green = [](QRgb c) { return qGreen(c) - std::max(qRed(c), qBlue(c)) > 110; };
        const QString format = QCoreApplication::translate("MeasureDrawer", "Dis : %1 mm");
        const QString words = format.left(format.indexOf(QLatin1String("%1")));
        const QRect around = QRect(near - QPoint(220, 60), QSize(480, 120)) & shot.rect();
        const solvane::test::Match label = solvane::test::FindText(shot, around, words, font->qfont(), green);
        *found = label.found;
        if (label.found < 0.85)
            return -1;
        double best = -1, bestFound = 0;
        for (int tenths = int(std::floor((expected - 3) * 10)); tenths <= int(std::ceil((expected + 3) * 10));
             ++tenths) {
            if (tenths < 0)
                continue;
            const QString value = QString::number(tenths / 10.0, 'f', 1);
            const QString text = format.left(format.indexOf(QLatin1String("%1"))) + value;
            // Where the words stand, give or take two pixels.
            const QRect box = QFontMetrics(font->qfont()).boundingRect(text).adjusted(-2, -2, 2, 2);
            const QRect at = QRect(label.at - QPoint(2, 2), box.size() + QSize(4, 4)) & shot.rect();
            const solvane::test::Match m = solvane::test::FindText(shot, at, text, font->qfont(), green);
            if (m.found > bestFound) {
                bestFound = m.found;
                best = tenths / 10.0;
            }
        }
        *found = bestFound;
        // The label's second decimal is cut off here: its value lies in the tenth.
        return best < 0 ? -1 : best + 0.05;
    }

    // Pixels of the measurements' pure green.
    static int MeasureGreen(const QImage& im)
    {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const QRgb c = im.pixel(x, y);
                n += qGreen(c) > 200 && qRed(c) < 90 && qBlue(c) < 90;
            }
        return n;
    }

    void Remove(const MeasureCase& c, QPoint end)
    {
        QWidget* w = c.widget();
        if (c.removal == Removal::DeleteKey) {
            // A click on its end picks it.
            Click(w, end);
            Settle(80);
            QTest::keyClick(w, Qt::Key_Delete);
            Settle(120);
            return;
        }
        Press(window->GetMainToolManager()->m_ui.Button_AnnotationReset, QStringLiteral("Annotation All Reset"));
        Settle(120);
    }

    // The curve drawn and an implant placed and picked: every view a
    // clinician measures on shows its picture.
    void PrepareStudy()
    {
        Enter(Panorama);
        ASSERT_NO_FATAL_FAILURE(DrawCurve());
        ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
        ASSERT_NO_FATAL_FAILURE(PickImplant());
    }

    // A click on the implant where the 3D view shows it: it is picked, its
    // manipulator on, the implant layout shown.
    void PickImplant()
    {
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        gfx::Matrix M;
        view->GetFixturePickMatrix(&M, 0);
        float s[2];
        const gfx::Vec3 origin(0, 0, 0);
        view->WorldToScreen(&origin, s, &M);
        Click(view, QPoint(int(s[0]), int(s[1])));
        Settle(200);
        ASSERT_EQ(app.m_nSelectedFixture, 0) << "the click picked the implant";
    }
};

} // namespace

TEST_F(MeasureRoundTrip, ADistanceOnEvery2DViewShowsStaysAndGoesAndASecondStudyShowsNone)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    const std::vector<MeasureCase> cases = Cases();
    std::vector<QImage> unmeasured;
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("measure-%1").arg(QString::fromLatin1(c.name).replace(' ', '-'));
        Enter(c.space);
        if (c.show)
            c.show();
        QWidget* w = c.widget();
        ASSERT_TRUE(w->isVisible());
        ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
        const QImage before = SeenOf(w);
        unmeasured.push_back(before);
        const QPoint a = OnImageAt(c.host(), w, c.from), b = OnImageAt(c.host(), w, c.to);
        ASSERT_NO_FATAL_FAILURE(MeasureOn(c, a, b));
        EXPECT_FALSE(Buttons().m_pBtnDistance->isChecked()) << "the tool lets go once the distance is made";
        const QImage measured = SeenOf(w);
        Keep(name + "-made");
        EXPECT_GT(DrawnAlong(before, measured, a, b), 0.8) << "the line between the two clicks";
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y()) * MmPerPixel(c);
        double found = 0;
        const double shown = ShownLength(measured, b, length, &found);
        EXPECT_GE(found, 0.9) << "a length label near the distance";
        EXPECT_NEAR(shown, length, std::max(0.6, length * 0.04)) << "the label's length against the study";

        // Another work space and back: the measurement is as it was.
        Enter(c.space == Mpr ? Panorama : Mpr);
        Enter(c.space);
        EXPECT_LE(DifferingPixels(SeenOf(w), measured), 40) << "the view after leaving its work space and coming back";

        Remove(c, b);
        const QImage removed = SeenOf(w);
        Keep(name + "-removed");
        EXPECT_LE(DifferingPixels(removed, before), 40) << "the view once the measurement is removed";
    }

    // The thick slab has no measurement tools: the distance armed, two
    // clicks there draw none of its green.
    {
        Enter(Panorama);
        if (Pano()->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pSuperPanoButton, QStringLiteral("Super Pano")));
        }
        QWidget* thick = Panel()->GetSuperPano();
        ASSERT_TRUE(thick->isVisible());
        const QImage before = SeenOf(thick);
        ASSERT_NO_FATAL_FAILURE(Press(Buttons().m_pBtnDistance, QStringLiteral("Distance")));
        Click(thick, At(thick, 0.3, 0.3));
        Settle(80);
        Click(thick, At(thick, 0.6, 0.3));
        Settle(120);
        EXPECT_LE(MeasureGreen(SeenOf(thick)), MeasureGreen(before) + 10) << "a distance on the thick slab";
        if (Buttons().m_pBtnDistance->isChecked()) {
            ASSERT_NO_FATAL_FAILURE(Press(Buttons().m_pBtnDistance, QStringLiteral("Distance")));
        }
    }

    // Measured again everywhere, then the same study opened again and made
    // ready as before: no view shows a measurement of the first.
    for (const MeasureCase& c : cases) {
        Enter(c.space);
        if (c.show)
            c.show();
        QWidget* w = c.widget();
        ASSERT_NO_FATAL_FAILURE(MeasureOn(c, OnImageAt(c.host(), w, c.from), OnImageAt(c.host(), w, c.to)));
    }
    messages.clear();
    window->GetUi().m_btnMainOpen->click();
    Settle(400);
    ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    for (size_t i = 0; i < cases.size(); ++i) {
        const MeasureCase& c = cases[i];
        SCOPED_TRACE(c.name);
        Enter(c.space);
        if (c.show)
            c.show();
        ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
        const QImage again = SeenOf(c.widget());
        Keep(QStringLiteral("measure-second-study-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        EXPECT_LE(DifferingPixels(again, unmeasured[i]), 40) << "the second study's view";
    }
}
