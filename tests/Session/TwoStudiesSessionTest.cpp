// Two studies one after the other through the main window, as a clinician
// goes: on the first (the jaw phantom) a 3D distance, a note, a canal moved
// and the move undone and redone, a line profile across a bead and a capture
// armed and let go; then the second study (the rod phantom) opened, which
// shows none of the first's marks. What is checked is what the screen shows
// and what the counts say. SOLVANE_SHOTS_DIR keeps the screens.
#include <gtest/gtest.h>

#include <QCursor>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "App/StudyFixture.h"
#include "Dialogs/LineProfileDialog.h"
#include "PanoramaViews/ArchPhantomFixture.h"
#include "PanoramaViews/RodPhantomFixture.h"
#include "RoundTripSupport.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "fixtures/ScreenInk.h"
#include "platform/gfx/Font.h"

namespace {

using namespace sessiontest;
using solvane::test::FindText;
using solvane::test::Ink;
using solvane::test::InkPixels;
using solvane::test::LabelPixels;

// The notes' red (0xE10000) over the grey of the image.
bool NoteRed(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 70 && qBlue(c) < 70;
}
// The canal's tube: red well above green and blue.
bool CanalRed(QRgb c)
{
    return qRed(c) - std::max(qGreen(c), qBlue(c)) > 60;
}
// The beads are white; so are the canal's point markers, green once picked.
bool MarkerWhite(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}
bool Marker(QRgb c)
{
    return MarkerWhite(c) || (qGreen(c) > 200 && qRed(c) > 120 && qRed(c) < 215 && qBlue(c) < 70);
}

QRect Around(QPoint p, int r)
{
    return QRect(p - QPoint(r, r), QSize(2 * r + 1, 2 * r + 1));
}

class TwoStudies : public StudiesWindow
{
protected:
    // The view's picture once the event loop has drawn what changed.
    QImage Seen(QWidget* v)
    {
        Settle();
        return ShotOf(v);
    }
    void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w, Qt::Key(key), mods);
        Settle();
    }
    void Drag(QWidget* w, QPoint from, QPoint to)
    {
        const auto send = [w](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
            QMouseEvent e(type, p, w->mapToGlobal(p), b, held, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 4; ++k)
            send(QEvent::MouseMove, from + (to - from) * k / 4, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        Settle();
    }
};

} // namespace

TEST_F(TwoStudies, TheSecondStudyShowsNothingOfTheFirst)
{
    using namespace archphantom;
    ASSERT_NO_FATAL_FAILURE(OpenStudy(studytest::WriteSeries(root, QStringLiteral("A"), ArchPhantom())));
    SelectPanoramaWorkspace();
    ASSERT_NO_FATAL_FAILURE(DrawCurveThrough(ArchControlPoints()));
    ShowSingleLayerPanorama();
    PanoramaView* pano = Pano();
    PanoramaVolumeView* volume = Panel()->GetVolumeView();
    ASSERT_TRUE(pano->isVisible() && volume->isVisible());
    const QRect image = pano->SliceScreenRect() & pano->rect();

    // ---- 1. A 3D distance from the leftmost bead to the rightmost in the 3D view.
    const QImage bare3D = Seen(volume);
    // The beads are the lit, warm blobs; the view's letters are grey, the
    // arch's line is pink.
    std::vector<QPoint> lit;
    for (int y = 0; y < bare3D.height(); ++y)
        for (int x = 0; x < bare3D.width(); ++x) {
            const QRgb c = bare3D.pixel(x, y);
            if (qGray(c) > 80 && qRed(c) - qBlue(c) > 25 && qRed(c) - qGreen(c) < 40)
                lit.push_back(QPoint(x, y));
        }
    ASSERT_GE(lit.size(), 20u) << "the beads in the 3D view";
    const auto blobAt = [&](QPoint seed) {
        QPoint sum;
        int n = 0;
        for (const QPoint& q : lit)
            if ((q - seed).manhattanLength() < 12) {
                sum += q;
                ++n;
            }
        return sum / n;
    };
    const auto byX = [](QPoint a, QPoint b) { return a.x() < b.x(); };
    const QPoint left = blobAt(*std::min_element(lit.begin(), lit.end(), byX));
    const QPoint right = blobAt(*std::max_element(lit.begin(), lit.end(), byX));
    if (!Panel()->m_p3DToolBox->isVisible())
        Panel()->m_p3DToolButton->click();
    Settle();
    ASSERT_TRUE(Panel()->m_p3DDistanceButton->isVisible());
    QTest::mouseClick(Panel()->m_p3DDistanceButton, Qt::LeftButton);
    Settle();
    Click(volume, left);
    Click(volume, right);
    const QImage measured3D = Seen(volume);
    ASSERT_EQ(volume->m_vecMeasurements.size(), 1u) << "the clicks hit the beads";
    ASSERT_EQ(volume->m_bMeasuring3D, 0) << "both ends placed";
    EXPECT_EQ(Manager()->GetAnnotationCount(), 1);
    // The label shows the length between the surfaces the clicks hit: the
    // beads' centres less or more a radius at each end.
    const auto& ends = volume->m_vecMeasurements[0].m_distance3D.m_points;
    const float length = gfx::Vec3Length(ends[1].m_vPos - ends[0].m_vPos) * 10;
    const float centres = gfx::Vec3Length(OnArch(kBeadArc[4], kBeadZ) - OnArch(kBeadArc[0], kBeadZ)) * 10;
    EXPECT_NEAR(length, centres, 2 * (kBeadRadius + kVoxel) * 10);
    const QString shownLength = QStringLiteral("Dis : %1 mm").arg(double(length), 5, 'f', 2);
    const auto labelFont = gfx::Font::create(app.m_pDevice.get(), -26, 0, 700, QStringLiteral("Calibri"));
    ASSERT_TRUE(labelFont);
    const Ink labelInk = solvane::test::LabelInk;
    // Where the label stands: the label-coloured pixels the measurement added.
    QRect label3D;
    for (int y = 0; y < measured3D.height(); ++y)
        for (int x = 0; x < measured3D.width(); ++x)
            if (labelInk(measured3D.pixel(x, y)) && !labelInk(bare3D.pixel(x, y)))
                label3D |= QRect(x, y, 1, 1);
    ASSERT_FALSE(label3D.isEmpty()) << "no label";
    // Read by the label's hue: the screen holds its edges as drawn, dimmed
    // over the dark view behind them.
    const Ink labelHue = [](QRgb c) {
        return qGreen(c) > 110 && qRed(c) * 100 > qGreen(c) * 55 && qRed(c) * 100 < qGreen(c) * 85
               && qBlue(c) * 4 < qGreen(c);
    };
    EXPECT_GE(FindText(measured3D, label3D.adjusted(-20, -20, 20, 20), shownLength, labelFont->qfont(), labelHue).found, 0.9)
        << "the label reads " << shownLength.toStdString();
    Shot("two-studies-1-distance");

    // ---- 2. A note with a space in it, near the top of the panorama.
    const QPoint noteAt = OnImage(pano, 0.5, 0.1);
    Buttons().m_pBtnText->click();
    Settle();
    Click(pano, noteAt);
    const QString note = QStringLiteral("Mental foramen");
    const QSize panoSize = pano->size();
    // The new note's word erased first: what is typed goes after it.
    for (int i = 0; i < 4; ++i)
        Key(pano, Qt::Key_Backspace);
    QTest::keyClicks(pano, note);
    Key(pano, Qt::Key_Return);
    // Full screen would give the panorama the whole work space.
    EXPECT_EQ(pano->size(), panoSize) << "the space went to the note";
    EXPECT_TRUE(volume->isVisible());
    const gfx::Font* noteFont = app.m_pResources.font(ResourceTable::SmallFont);
    ASSERT_TRUE(noteFont);
    // Around where the note was put, as wide as the text.
    const int noteWidth = QFontMetrics(noteFont->qfont()).horizontalAdvance(note);
    const QRect noteArea = Around(noteAt, 25).adjusted(-noteWidth / 2, 0, noteWidth / 2, 0);
    const Ink red = NoteRed;
    const solvane::test::Match shownNote = FindText(Seen(pano), noteArea, note, noteFont->qfont(), red);
    EXPECT_GE(shownNote.found, 0.9) << "the note shows what was typed";
    EXPECT_EQ(Manager()->GetAnnotationCount(), 2);
    Shot("two-studies-2-note");

    // ---- The beads and the canal where the panorama shows them. Its image
    // runs along the arch from the left, as long as the arch.
    const QImage panoShot = Seen(pano);
    const QRect whole = pano->SliceScreenRect();
    const double pxPerCm = whole.width() / double(kArchLength);
    const auto screenX = [&](double arc) { return whole.left() + arc * pxPerCm; };
    const auto arcAt = [&](double x) { return (x - whole.left()) / pxPerCm; };
    // The beads: white blobs in the upper half, column runs of white.
    std::vector<QPointF> beads;
    {
        double sx = 0, sy = 0;
        int n = 0;
        for (int x = image.left(); x <= image.right() + 1; ++x) {
            int column = 0;
            double cy = 0;
            for (int y = image.top(); x <= image.right() && y < image.top() + image.height() / 2; ++y)
                if (MarkerWhite(panoShot.pixel(x, y))) {
                    ++column;
                    cy += y;
                }
            // The view's frame lights a pixel or two of every column.
            if (column >= 4) {
                sx += double(x) * column;
                sy += cy;
                n += column;
            } else if (n) {
                if (n >= 200)
                    beads.push_back(QPointF(sx / n, sy / n));
                sx = sy = n = 0;
            }
        }
    }
    ASSERT_GE(beads.size(), 2u) << "the beads on the panorama";
    // Each at its bead's place along the arch.
    for (const QPointF& b : beads) {
        double nearest = 1e9;
        for (float arc : kBeadArc)
            nearest = std::min(nearest, std::fabs(b.x() - screenX(arc)));
        EXPECT_LT(nearest, kVoxel / 2 * pxPerCm + 1) << "a bead at " << b.x();
    }
    // The canal: the darkest row of the lower half, between the first two beads.
    int canalY = -1;
    {
        double darkest = 1e9;
        const int x = int(beads[0].x() + beads[1].x()) / 2;
        for (int y = image.top() + image.height() / 2; y < image.bottom() - 2; ++y) {
            double grey = 0;
            for (int dx = -10; dx <= 10; ++dx)
                grey += qGray(panoShot.pixel(x + dx, y));
            if (grey < darkest) {
                darkest = grey;
                canalY = y;
            }
        }
    }
    ASSERT_GT(canalY, 0);

    // ---- 3. The canal traced along it; its second point, between the first
    // two beads, dragged up and the drag undone and redone.
    const std::vector<QPoint> canal = {
        QPoint(int(std::max(beads[0].x() - 0.3 * pxPerCm, image.left() + 0.04 * image.width())), canalY),
        QPoint(int(beads[0].x() + beads[1].x()) / 2, canalY), QPoint(int(beads[1].x()), canalY),
        QPoint(int(std::min(beads[1].x() + 0.4 * pxPerCm, image.left() + 0.9 * image.width())), canalY)};
    QPushButton* nerve = Panel()->m_pCreateNerveButton;
    nerve->click();
    Settle();
    for (const QPoint& p : canal)
        Click(pano, p);
    nerve->click();
    Settle();
    ASSERT_EQ(app.m_vecNerves.size(), 1u);
    ASSERT_EQ(app.m_vecNerves[0].m_panoControlPoints.size(), canal.size());
    // A point's marker is a ring of 1 mm, 1.5 mm once picked.
    const int ring = int(0.15 * pxPerCm) + 6;
    const QPoint from = canal[1], to = from - QPoint(0, 3 * ring);
    ASSERT_GT(to.y(), image.top() + ring);
    const auto markerAt = [&](const QImage& shot, QPoint p) { return InkPixels(shot, Marker, Around(p, ring)); };
    const QImage traced = Seen(pano);
    ASSERT_GT(markerAt(traced, from), ring) << "the point's marker";
    ASSERT_LT(markerAt(traced, to), 3);
    Drag(pano, from, to);
    struct Step
    {
        const char* what;
        int key;
        QPoint at, notAt;
    } steps[] = {{"dragged", 0, to, from}, {"undone", Qt::Key_Z, from, to}, {"redone", Qt::Key_Y, to, from}};
    for (const Step& step : steps) {
        if (step.key)
            Key(pano, step.key, Qt::ControlModifier);
        const QImage shot = Seen(pano);
        EXPECT_GT(markerAt(shot, step.at), ring) << step.what;
        EXPECT_LT(markerAt(shot, step.notAt), 3) << step.what;
        // The tube runs through the point.
        EXPECT_GT(InkPixels(shot, CanalRed, Around(step.at, ring)), ring) << step.what;
    }
    Shot("two-studies-3-canal");

    // ---- 4. A line profile across the second bead: its peak is the bead's
    // value, where the bead lies along the line.
    const QPoint profileFrom(int(beads[1].x() - 0.35 * pxPerCm), int(beads[1].y()));
    const QPoint profileTo(int(beads[1].x() + 0.35 * pxPerCm), int(beads[1].y()));
    std::vector<float> values;
    float profileLength = -1;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<solvaneDialogs::LineProfileDialog*>(modal);
        if (dialog) {
            values.assign(std::begin(dialog->m_fValues), std::end(dialog->m_fValues));
            profileLength = dialog->m_fDistance;
            if (const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR"); !dir.isEmpty())
                dialog->screen()->grabWindow(0).save(QDir(dir).filePath("two-studies-4-profile.png"));
        }
        modal->close();
    });
    Buttons().m_pBtnLineProfile->click();
    Settle();
    Click(pano, profileFrom);
    Click(pano, profileTo);
    Settle();
    ASSERT_EQ(values.size(), size_t(solvaneDialogs::LineProfileDialog::kSamples)) << "the profile's window opened";
    const double arcFrom = arcAt(profileFrom.x() + 0.5), arcTo = arcAt(profileTo.x() + 0.5);
    const double pixel = 1 / pxPerCm;
    EXPECT_NEAR(profileLength, arcTo - arcFrom, 2 * pixel);
    const auto peak = std::max_element(values.begin(), values.end());
    EXPECT_NEAR(*peak, kBeadHu, 1.0f) << "the bead's value";
    // The middle of the samples above half the bead's value.
    std::vector<size_t> high;
    for (size_t k = 0; k < values.size(); ++k)
        if (values[k] > kBeadHu / 2)
            high.push_back(k);
    ASSERT_FALSE(high.empty());
    const double step = (arcTo - arcFrom) / double(values.size() - 1);
    const double along = double(high.front() + high.back()) / 2 * step;
    float bead = kBeadArc[0];
    for (float arc : kBeadArc)
        if (std::fabs(arc - arcAt(beads[1].x())) < std::fabs(bead - arcAt(beads[1].x())))
            bead = arc;
    EXPECT_NEAR(along, bead - arcFrom, kVoxel / 2 + step + pixel) << "where the peak lies along the line";
    EXPECT_NEAR(values.front(), 0.0f, 1.0f) << "water at the ends";
    EXPECT_NEAR(values.back(), 0.0f, 1.0f);
    EXPECT_FALSE(Buttons().m_pBtnLineProfile->isChecked()) << "the tool ends with its window";

    // ---- 5. The frame capture armed, then let go by Escape over a view:
    // a click there captures nothing. Each view that takes the keys, in the
    // panorama and the MPR work spaces.
    QTabBar* tabs = window->GetUi().MainTabWidgetContainer->tabBar();
    MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
    const struct
    {
        const char* name;
        int tab;
        QWidget* view;
    } armed[] = {{"panorama", 0, pano},
                 {"3D view", 0, volume},
                 {"cross-section", 0, Panel()->GetCrossSection0View()},
                 {"MPR axial view", 1, mpr->GetAxialView()},
                 {"MPR 3D view", 1, mpr->GetVolumeView()}};
    const int captures = window->GetMainToolManager()->m_nCaptureCount;
    for (const auto& v : armed) {
        SCOPED_TRACE(v.name);
        if (tabs->currentIndex() != v.tab) {
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(v.tab).center());
            Settle(200);
        }
        ASSERT_TRUE(v.view->isVisible());
        Buttons().m_pBtnFrameCapture->click();
        Settle();
        ASSERT_TRUE(Buttons().m_pBtnFrameCapture->isChecked());
        const QPoint at = At(v.view, 0.6, 0.6);
        QMouseEvent over(QEvent::MouseMove, at, v.view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v.view, &over);
        Key(v.view, Qt::Key_Escape);
        EXPECT_FALSE(Buttons().m_pBtnFrameCapture->isChecked());
        Click(v.view, at);
        Settle(100);
        EXPECT_EQ(Captures(), 0);
        EXPECT_EQ(window->GetMainToolManager()->m_nCaptureCount, captures);
    }
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    Settle(200);
    ShowSingleLayerPanorama();

    // What study A shows now, where its marks are.
    const QImage lastOfA = Seen(pano);
    const QRect canalBand = QRect(canal.front(), canal.back()).adjusted(0, -ring, 0, ring) | Around(to, ring);
    const int canalInk = InkPixels(lastOfA, CanalRed, canalBand);
    ASSERT_GT(canalInk, 1000);
    ASSERT_GE(FindText(lastOfA, noteArea, note, noteFont->qfont(), red).found, 0.9);
    ASSERT_GT(LabelPixels(Seen(volume), label3D), 20);
    Shot("two-studies-5-study-A");

    // ---- Study B, another phantom, opened over it.
    ASSERT_NO_FATAL_FAILURE(OpenStudy(studytest::WriteSeries(root, QStringLiteral("B"), rodphantom::RodPhantom())));
    ShowSingleLayerPanorama();
    const auto nothingOfA = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Manager()->GetAnnotationCount(), 0);
        EXPECT_TRUE(volume->m_vecMeasurements.empty());
        EXPECT_TRUE(pano->Measure().m_vecMeasurements.empty());
        EXPECT_TRUE(app.m_vecNerves.empty());
        EXPECT_TRUE(app.m_curNerve.m_controlPoints.empty());
        EXPECT_EQ(Captures(), 0);
        const QImage shown3D = Seen(volume), shownPano = Seen(pano);
        EXPECT_LE(LabelPixels(shown3D, label3D), 2) << "the 3D distance's label";
        EXPECT_LT(FindText(shownPano, noteArea, note, noteFont->qfont(), red).found, 0.3) << "the note";
        EXPECT_LT(InkPixels(shownPano, CanalRed, canalBand), canalInk / 20) << "the canal";
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<solvaneDialogs::LineProfileDialog*>(w) && w->isVisible()) << "the profile";
    };
    nothingOfA("opened");
    Shot("two-studies-6-study-B");
    // Nor does undo or redo bring any of it back.
    Key(pano, Qt::Key_Z, Qt::ControlModifier);
    Key(pano, Qt::Key_Y, Qt::ControlModifier);
    nothingOfA("after undo and redo");
}

// A session with implants, one turned in its layout and the MPR work space
// left last, then the next study opened: every work space shows what a fresh
// start shows with that study. The implant tab showed the first study's
// implant layout, on empty views.
TEST_F(TwoStudies, AfterImplantsTheNextStudyShowsEveryWorkSpaceAsAFreshStart)
{
    const QString rods = studytest::WriteSeries(root, QStringLiteral("B"), rodphantom::RodPhantom());
    const struct
    {
        const char* name;
        int tab;
    } spaces[] = {{"IMPLANT", 0}, {"MPR", 1}, {"Cross", 2}};
    const auto screenOf = [this](int tab) {
        ClickTab(tab);
        RestOnDemand(200);
        return Screen();
    };
    ASSERT_NO_FATAL_FAILURE(OpenStudy(rods));
    std::vector<QImage> fresh;
    for (const auto& s : spaces)
        fresh.push_back(screenOf(s.tab));

    ASSERT_NO_FATAL_FAILURE(OpenStudy(BuiltData() + "/SampleStudy/IM0001"));
    ClickTab(0);
    SelectPanoramaWorkspace();
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(21, 60));
    Click(Panel()->GetVolumeView(), FixtureIn3D(1));
    Settle();
    ASSERT_EQ(app.m_nWorkspace, 2) << "the implant layout";
    ASSERT_NO_FATAL_FAILURE(TurnByImplantRing(Panel()->GetImplantCoronalView(), 40));
    Shot("next-study-1-implants");
    ClickTab(1);

    ASSERT_NO_FATAL_FAILURE(OpenStudy(rods));
    // The 3D view was pointed at before the implant views took the pointer:
    // its hover frame, one pixel inside its edge, went out with that.
    {
        ClickTab(0);
        QCursor::setPos(window->mapToGlobal(QPoint(2, window->height() - 2)));
        RestOnDemand(200);
        PanoramaVolumeView* volume = Panel()->GetVolumeView();
        ASSERT_TRUE(volume->isVisible());
        const QImage shot = ShotOf(volume);
        int lit = 0, along = 0;
        const auto white = [&](int x, int y) { return (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; };
        for (int x = 2; x < shot.width() - 2; ++x, along += 2)
            lit += white(x, 1) + white(x, shot.height() - 2);
        for (int y = 2; y < shot.height() - 2; ++y, along += 2)
            lit += white(1, y) + white(shot.width() - 2, y);
        EXPECT_LT(lit, along / 10) << lit << " of the " << along << " pixels of the 3D view's frame lit";
    }
    for (size_t i = 0; i < std::size(spaces); ++i) {
        SCOPED_TRACE(spaces[i].name);
        // A few pixels may differ: the frame of the view last pointed at.
        const int allowed = fresh[i].width() * fresh[i].height() / 500;
        QImage now;
        const bool same = WaitUntil([&] {
            now = screenOf(spaces[i].tab);
            return DifferingPixels(now, fresh[i]) <= allowed;
        }, 20000);
        EXPECT_TRUE(same) << DifferingPixels(now, fresh[i]) << " pixels differ from a fresh start";
        if (const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR"); !dir.isEmpty()) {
            fresh[i].save(QDir(dir).filePath(QStringLiteral("next-study-%1-fresh.png").arg(spaces[i].name)));
            now.save(QDir(dir).filePath(QStringLiteral("next-study-%1-after-implants.png").arg(spaces[i].name)));
        }
    }
}
