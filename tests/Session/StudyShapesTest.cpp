// Studies of every shape open with the whole volume in sight in every view
// of every work space: phantoms wider than tall, taller than wide, flat,
// deeper than wide with slices thicker than their pixels, each filled with
// water and edged with bone rods, opened through the main window. What is
// read is the screen: where the water's grey and the rods' bone lie in each
// view. SOLVANE_SHOTS_DIR keeps the screens.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

#include "App/StudyFixture.h"
#include "SampleWindow.h"
#include "Views/Common/ModeHint.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSection3View.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSection5View.h"
#include "Views/CrossSection/CrossSection6View.h"
#include "Views/CrossSection/CrossSection7View.h"
#include "Views/CrossSection/CrossSection8View.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Volume/MPRVolumeView.h"

namespace {

using namespace sessiontest;
using solvane::test::PhantomSpec;

struct Shape
{
    const char* name;
    int cols, rows, slices;
    double pixel, slice; // mm
    double Width() const { return cols * pixel; }
    double Depth() const { return rows * pixel; }
    double Height() const { return slices * slice; }
};

// Water in a box whose twelve edges are bone rods two voxels thick.
PhantomSpec ShapePhantom(const Shape& s)
{
    PhantomSpec spec;
    spec.cols = s.cols;
    spec.rows = s.rows;
    spec.slices = s.slices;
    spec.spacing[0] = spec.spacing[1] = s.pixel;
    spec.spacing[2] = s.slice;
    spec.intercept = -1024;
    spec.patientName = s.name;
    const int cols = s.cols, rows = s.rows, slices = s.slices;
    spec.hu = [cols, rows, slices](int x, int y, int z) {
        const auto edge = [](int i, int n) { return i < 2 || i >= n - 2; };
        const int on = int(edge(x, cols)) + int(edge(y, rows)) + int(edge(z, slices));
        return on >= 2 ? 1500.0 : 0.0;
    };
    return spec;
}

// Water under the default window: an even mid grey.
bool Water(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return std::abs(r - g) <= 6 && std::abs(g - b) <= 6 && r >= 55 && r <= 140;
}
// Bone in the 3D views' colours: a warm light tone.
bool Bone(QRgb c)
{
    return qRed(c) > 110 && qRed(c) - qBlue(c) > 25 && qGreen(c) > 70;
}

// Where a view's picture lies: the rows and columns of which at least
// 15 % of the pixels are of it (texts and lines over it are thinner).
QRect PictureBox(const QImage& im, const std::function<bool(QRgb)>& of, double share = 0.15)
{
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < im.width(); ++x) {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            n += of(im.pixel(x, y));
        if (n >= share * im.height()) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    for (int y = 0; y < im.height(); ++y) {
        int n = 0;
        for (int x = 0; x < im.width(); ++x)
            n += of(im.pixel(x, y));
        if (n >= share * im.width()) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return left < 0 || top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Pixels of the picture in the outermost two rows or columns of one side.
int AtEdge(const QImage& im, const std::function<bool(QRgb)>& of, int side)
{
    int n = 0;
    for (int k = 0; k < 2; ++k) {
        const int across = side < 2 ? im.height() : im.width();
        for (int i = 0; i < across; ++i) {
            const int x = side == 0 ? k : side == 1 ? im.width() - 1 - k : i;
            const int y = side < 2 ? i : side == 2 ? k : im.height() - 1 - k;
            n += of(im.pixel(x, y));
        }
    }
    return n;
}

std::string Describe(const QRect& r, const QImage& im)
{
    return QString("picture %1,%2 %3x%4 in %5x%6")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(im.width())
        .arg(im.height())
        .toStdString();
}

class StudyShapes : public StudiesWindow
{
protected:
    // The pointer off every view, so that no hover frame is drawn, and the
    // screen at rest.
    QImage Look(QWidget* v)
    {
        QCursor::setPos(window->mapToGlobal(QPoint(window->width() - 2, window->height() - 2)));
        EXPECT_TRUE(RestOnDemand(80));
        QImage im = ShotOf(v);
        // The tool panels floating over the view are not its picture.
        QPainter p(&im);
        for (const QRect& r : ModeHint::FloatingPanels(v))
            p.fillRect(r, Qt::black);
        p.end();
        return im;
    }

    // A slice of a known shape: whole, with room round it on every side,
    // and as wide against its height as the volume's section is.
    void SliceWhole(const char* name, QWidget* v, double aspect)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(v->isVisible());
        const QImage im = Look(v);
        const QRect box = PictureBox(im, Water);
        ASSERT_FALSE(box.isEmpty()) << "no slice in sight";
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(AtEdge(im, Water, side), 0) << "the slice runs to edge " << side << ": " << Describe(box, im);
        EXPECT_NEAR(double(box.width()) / box.height(), aspect, 0.05 * aspect) << Describe(box, im);
    }

    // An image that fills the view's height at its first zoom (panorama,
    // sections, the curve's axial slice): whole, so room is left on one axis
    // at least, and as wide against its height as it is (where that is known).
    void ImageWhole(const char* name, QWidget* v, double aspect = 0)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(v->isVisible());
        const QImage im = Look(v);
        const QRect box = PictureBox(im, Water);
        ASSERT_FALSE(box.isEmpty()) << "no image in sight";
        const bool across = AtEdge(im, Water, 0) == 0 && AtEdge(im, Water, 1) == 0;
        const bool upDown = AtEdge(im, Water, 2) == 0 && AtEdge(im, Water, 3) == 0;
        EXPECT_TRUE(across || upDown) << "cut at two sides: " << Describe(box, im);
        EXPECT_GT(std::max(double(box.width()) / im.width(), double(box.height()) / im.height()), 0.9)
            << "the image fills neither the width nor the height: " << Describe(box, im);
        if (aspect > 0) {
            EXPECT_NEAR(double(box.width()) / box.height(), aspect, 0.05 * aspect) << Describe(box, im);
        }
    }

    // The box of rods in a 3D view: no rod at the view's edges, and the box
    // large in the view.
    void VolumeWhole(const char* name, QWidget* v)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(v->isVisible());
        const QImage im = Look(v);
        const QRect box = PictureBox(im, Bone, 0.01);
        ASSERT_FALSE(box.isEmpty()) << "no volume in sight";
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(AtEdge(im, Bone, side), 0) << "the volume runs to edge " << side << ": " << Describe(box, im);
        EXPECT_GT(std::max(double(box.width()) / im.width(), double(box.height()) / im.height()), 0.6)
            << Describe(box, im);
    }
};

} // namespace

TEST_F(StudyShapes, EveryViewOpensWithTheWholeVolumeInSight)
{
    const Shape shapes[] = {
        {"SHORT", 84, 84, 36, 1.0, 1.0},  // most dental scans: wider than tall
        {"TALL", 50, 50, 90, 1.0, 1.0},   // taller than the panorama's slab
        {"FLAT", 70, 70, 12, 1.0, 1.0},   // lower than a section is wide
        {"THICK", 100, 140, 20, 0.5, 2.0}, // deeper than wide, slices 4 pixels thick
    };
    MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
    CrossSectionWidget* cross = window->GetCrossSectionManager()->GetCrossSectionWidget();
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        ASSERT_NO_FATAL_FAILURE(OpenStudy(studytest::WriteSeries(root, QString::fromLatin1(s.name), ShapePhantom(s))));
        const QString tag = QString::fromLatin1(s.name).toLower();
        const double X = s.Width(), Y = s.Depth(), Z = s.Height();

        ClickTab(1);
        Shot(tag + "-mpr");
        SliceWhole("MPR axial", mpr->GetAxialView(), X / Y);
        SliceWhole("MPR coronal", mpr->GetCoronalView(), X / Z);
        SliceWhole("MPR sagittal", mpr->GetSagittalView(), Y / Z);
        VolumeWhole("MPR 3D", mpr->GetVolumeView());

        ClickTab(0);
        SelectPanoramaWorkspace();
        Shot(tag + "-panorama");
        // Sections are 20 mm wide; a study taller than 80 mm shows its middle 80.
        const double section = 20 / std::min(Z, 80.0);
        ImageWhole("panorama axial", Panel()->GetAxialView(), X / Y);
        ImageWhole("panorama", Panel()->GetPanoramaView()->isVisible() ? static_cast<QWidget*>(Panel()->GetPanoramaView())
                                                                        : Panel()->GetSuperPano());
        ImageWhole("tangent", Panel()->GetTangentView());
        ImageWhole("section 0", Panel()->GetCrossSection0View(), section);
        VolumeWhole("panorama 3D", Panel()->GetVolumeView());

        ClickTab(2);
        Shot(tag + "-cross");
        ImageWhole("cross-section axial", cross->GetAxialView(), X / Y);
        ImageWhole("cross-section panorama", cross->GetPanoramaView()->isVisible()
                                                 ? static_cast<QWidget*>(cross->GetPanoramaView())
                                                 : cross->GetSuperPano());
        ImageWhole("section 4", cross->GetCrossSection4View(), section);
        ClickTab(0);
        SelectPanoramaWorkspace();
    }
}
