// The nine section views as slot data of one base: codes, frame colours,
// glyph, the updates each event sends, and the base behaviour every slot
// shares (wheel, shared zoom, releases, grabs, notes, drawing ownership).
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWheelEvent>

#include <cmath>
#include <vector>

#include "CrossSectionPanelFixture.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/Panorama/PanoramaView.h"
#include "solvaneViewer.h"
#include "Views/Render/SliceQuads.h"
#include "Views/Render/Volume.h"

using gfx::Vec3;
using namespace cstest;

namespace {

// Marks the case in which no frame is drawn at all. It is compared by name before the real
// colours, which are written alpha first, then red, green and blue.
constexpr gfx::Color kNone = 0;
constexpr gfx::Color kWhite = 0xFFFFFFFF;
constexpr gfx::Color kGreen = 0xFF00FF00;
constexpr gfx::Color kRed = 0xFFFF0000;
constexpr gfx::Color kYellow = 0xFFFFE400;

// Keeps a copy of each update instead of passing it on, in the order sent, so a test can check
// both how many there were and what they held.
class RecordingSink : public SectionUpdateSink
{
public:
    void Send(const SectionUpdate& u) override { sent.push_back(u); }
    std::vector<SectionUpdate> sent;
};

class SectionSlots : public CrossSectionPanel
{
protected:
    // The sink is shared by all section views, and a test's own sink is a local that is gone by
    // now. Without this reset the views would go on sending to a destroyed object.
    void TearDown() override { CrossSectionView::SetUpdateSink(nullptr); }

    // Gives one of the panorama panel's three section views a known size and renders it. It is
    // taken out of its parent first so that no layout of the panel can change that size. The
    // render also sets the projected rectangle that Inside reads.
    CrossSectionView* PanoShown(int slot)
    {
        PanoramaWidget* w = Pano()->GetPanoramaWidget();
        CrossSectionView* views[3] = {w->GetCrossSection0View(), w->GetCrossSection1View(),
                                      w->GetCrossSection2View()};
        CrossSectionView* v = views[slot];
        v->setParent(nullptr);
        v->resize(400, 300);
        v->RenderScene();
        return v;
    }
    // Turns fractions of the section's projected rectangle into a pixel: (0, 0) is corner 0, (1,
    // 1) is corner 2 and (0.5, 0.5) the middle. The rectangle is the one of the last render, so
    // the view must have been rendered at its present size.
    static QPoint Inside(const CrossSectionView* v, float u, float w)
    {
        const float* rc = v->m_rcSection;
        return QPoint(int(rc[0] + (rc[2] - rc[0]) * u), int(rc[1] + (rc[3] - rc[1]) * w));
    }
    // The frame colours drawn by one render; empty: no frame.
    std::vector<gfx::Color> Frames(CrossSectionView* v)
    {
        // Records are cleared first so that only this one render is counted. Each line record
        // counts as a frame, whatever drew it.
        gfx::Device& dev = *env.app.m_pDevice;
        dev.clearRecords();
        v->RenderScene();
        std::vector<gfx::Color> out;
        for (const gfx::Record& r : dev.records())
            if (r.kind == gfx::Record::Kind::Line)
                out.push_back(r.color);
        return out;
    }
    // The delta goes in as the angle; 120 is one notch of a common wheel. sendEvent delivers at
    // once, so the effects can be checked as soon as the call returns.
    void Wheel(QWidget* v, int delta)
    {
        QWheelEvent e(QPointF(50, 50), v->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v, &e);
    }
    // Sent straight to the widget, so the key arrives whether or not the view has the keyboard
    // focus.
    void Key(QWidget* v, QEvent::Type type, int key)
    {
        QKeyEvent e(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
    // Sends the double-click event alone, without the press and release that come around it in
    // real use. A test that needs those sends them itself.
    void DoubleClick(QWidget* v, QPoint p)
    {
        QMouseEvent e(QEvent::MouseButtonDblClick, p, v->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
    // Puts a finished measurement straight into the view without using the tool, so no drawing is
    // in progress and nothing is claimed. The pixels are turned into volume points with the view's
    // present camera. The returned reference holds only until the list grows again.
    MeasurementRecord& AddDistance(CrossSectionView* v, QPoint a, QPoint b)
    {
        MeasurementRecord r;
        r.m_nKind = kMeasureDistance;
        r.m_distance.m_points = {MeasurePoint{v->ScreenToWorld(float(a.x()), float(a.y()))},
                                 MeasurePoint{v->ScreenToWorld(float(b.x()), float(b.y()))}};
        r.m_distance.m_vLabelPos = r.m_distance.m_points[1].m_vPos;
        v->m_vecMeasurements.push_back(r);
        return v->m_vecMeasurements.back();
    }
    // The same short cut for a text note, which has a single anchor point. Here too the reference
    // is lost when the list grows.
    MeasurementRecord& AddNote(CrossSectionView* v, QPoint at)
    {
        MeasurementRecord r;
        r.m_nKind = kMeasureText;
        r.m_text.m_anchor.m_vPos = v->ScreenToWorld(float(at.x()), float(at.y()));
        r.m_text.m_strText = QStringLiteral("root");
        v->m_vecMeasurements.push_back(r);
        return v->m_vecMeasurements.back();
    }
};

// Compares axis by axis; a tolerance of 0 asks for equal values, which suits data that should have
// been copied.
void ExpectNear(const Vec3& a, const Vec3& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST_F(SectionSlots, CodesOfTheNineSlots)
{
    struct Case
    {
        int slot, renderer, active, fullScreen;
    };
    // Three numberings run in step with the slot: 13 + slot for the renderer, 12 + slot for the
    // active view and 18 + slot for full screen. They overlap, for example 13 is the renderer of
    // slot 0 but the active view of slot 1, so they must not be mixed.
    const Case cases[] = {{0, 13, 12, 18}, {1, 14, 13, 19}, {2, 15, 14, 20}, {3, 16, 15, 21}, {4, 17, 16, 22},
                          {5, 18, 17, 23}, {6, 19, 18, 24}, {7, 20, 19, 25}, {8, 21, 20, 26}};
    solvane::Volume& volume = *env.app.m_pVolume[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        CrossSectionView* v = Shown(c.slot);
        EXPECT_EQ(v->focusPolicy(), Qt::WheelFocus);
        // The frame entry the view copies is the slot's, drawn through the
        // renderer's quad of the slot's code.
        const CrossSectionFrame& f = Reference()->m_sectionFrames[c.slot];
        // The quad is looked up by renderer code and not by slot. A wrong code would show another
        // section's corners.
        const SliceVertex* quad = volume.m_sliceQuads[SliceSlot(SliceRenderer::CrossSection, c.renderer)];
        for (int i = 0; i < 4; ++i) {
            ExpectNear(v->m_vCorner[i], f.corners[i], 0.0f);
            ExpectNear(quad[i].m_vPos, f.corners[i], 0.0f);
        }
        // Active kind on a move, full-screen id on a double click and back.
        Send(v, QEvent::MouseMove, Inside(v, 0.5f, 0.5f), Qt::NoButton);
        EXPECT_EQ(env.app.m_nActiveView, c.active);
        DoubleClick(v, Inside(v, 0.5f, 0.5f));
        EXPECT_EQ(env.app.m_nFullScreenView, c.fullScreen);
        // The second double click has to bring the id back to 0, or the next slot would start in
        // full screen.
        DoubleClick(v, Inside(v, 0.5f, 0.5f));
        EXPECT_EQ(env.app.m_nFullScreenView, 0);
        // Drawing owner: a press with a tool armed claims the slot's code.
        v->resize(400, 300);
        // Inside depends on the rectangle of the last render, so the size is set and the scene
        // rendered again after the change to full screen and back.
        v->RenderScene();
        Pano()->SetToolDistance();
        Send(v, QEvent::MouseButtonPress, Inside(v, 0.4f, 0.5f), Qt::LeftButton);
        EXPECT_EQ(Pano()->m_nAnnotationView, c.renderer);
        // The same code is held in two places, by the panorama manager as owner of the drawing and
        // by the view's own measuring part.
        EXPECT_EQ(v->m_measure.ViewCode(), c.renderer);
        Send(v, QEvent::MouseButtonRelease, Inside(v, 0.4f, 0.5f), Qt::LeftButton);
        v->m_measure.ClearAnnotations();
        // The press left a drawing in progress that belongs to this slot. Unless it is ended here
        // and the tool put down, the next slot's press couldn't claim it.
        Pano()->m_bAnnotationMode = Pano()->m_bAnnotationInProgress = false;
        env.app.m_bToolActive = 0;
    }
    PanoramaWidget* pw = Pano()->GetPanoramaWidget();
    for (CrossSectionView* v : {static_cast<CrossSectionView*>(pw->GetCrossSection0View()),
                                static_cast<CrossSectionView*>(pw->GetCrossSection1View()),
                                static_cast<CrossSectionView*>(pw->GetCrossSection2View())})
        EXPECT_EQ(v->focusPolicy(), Qt::WheelFocus);
}

TEST_F(SectionSlots, UpdatesSentPerEventAndVariant)
{
    RecordingSink sink;
    CrossSectionView::SetUpdateSink(&sink);
    using M = SectionUpdate::Manager;
    // The values are also the order in which run sends the events. DragMove needs the Press before
    // it and Release ends that drag, so they can't be reordered freely. EventCount gives the size
    // of the tables.
    enum Ev
    {
        Hover,
        Press,
        DragMove,
        Release,
        WheelStep,
        Double,
        KeyDown,
        KeyUp,
        EventCount
    };
    // When sent is false, u is not looked at; the test then asks that nothing was sent.
    struct Expect
    {
        bool sent;
        SectionUpdate u;
    };
    // Slots 0..2: their own source 13 + n, to the work space's manager; the
    // press of slots 0 and 2 to the panorama manager in both, slot 1's press
    // to none. Slots 3..8: the cross-section manager, no source of their own,
    // nothing on a press.
    const auto full = [](int n, bool cross) {
        // For slot 2 the source is 13 + 2 = 15. In the cross-section work space its hover is
        // {CrossSection, 15, 1, 0}, while its press is {Panorama, 15, 7, 0} in both.
        const M m = cross ? M::CrossSection : M::Panorama;
        const int s = 13 + n;
        std::vector<Expect> e(EventCount);
        e[Hover] = {true, {m, s, 1, 0}};
        e[Press] = n == 1 ? Expect{false, {}} : Expect{true, {M::Panorama, s, 7, 0}};
        // Differs from the hover only in the last value, which is 1 while the button is held.
        e[DragMove] = {true, {m, s, 1, 1}};
        e[Release] = {true, {m, s, 8, 0}};
        e[WheelStep] = {true, {m, s, 2, 0}};
        // Ending a double click is the one event whose content depends on the work space: all
        // zeros in one, the slot's source with event 9 in the other.
        e[Double] = cross ? Expect{true, {m, 0, 0, 0}} : Expect{true, {m, s, 9, 0}};
        // Key presses carry the fixed source 5 in each slot, so the receiver can't tell from them
        // which view had the key.
        e[KeyDown] = {true, {m, 5, 1, 0}};
        e[KeyUp] = {true, {m, 0, 0, 0}};
        return e;
    };
    const auto reduced = [] {
        // Starts with the same plain update for each event and then replaces the two that differ.
        std::vector<Expect> e(EventCount, Expect{true, {M::CrossSection, 0, 0, 0}});
        e[Press] = {false, {}};
        e[KeyDown] = {true, {M::CrossSection, 5, 1, 0}};
        return e;
    };
    const auto run = [&](CrossSectionView* v, const std::vector<Expect>& want, const char* what) {
        // The two points lie apart, so that the move with the button held really covers a
        // distance.
        const QPoint a = Inside(v, 0.5f, 0.5f), b = Inside(v, 0.55f, 0.6f);
        env.app.m_bToolActive = 1; // the double click then toggles no full screen
        for (int e = 0; e < EventCount; ++e) {
            // Emptied before each event, so the count below belongs to that event alone.
            sink.sent.clear();
            switch (e) {
            case Hover: Send(v, QEvent::MouseMove, a, Qt::NoButton); break;
            case Press: Send(v, QEvent::MouseButtonPress, a, Qt::LeftButton); break;
            case DragMove: Send(v, QEvent::MouseMove, b, Qt::LeftButton); break;
            case Release: Send(v, QEvent::MouseButtonRelease, b, Qt::LeftButton); break;
            case WheelStep: Wheel(v, 120); break;
            case Double: DoubleClick(v, b); break;
            case KeyDown: Key(v, QEvent::KeyPress, Qt::Key_A); break;
            case KeyUp: Key(v, QEvent::KeyRelease, Qt::Key_A); break;
            }
            SCOPED_TRACE(testing::Message() << what << " slot " << v->Slot().slot << " event " << e);
            // Checked before the first entry is read, as the list may be empty. A failure leaves
            // only this lambda, so the remaining slots are still tried.
            ASSERT_EQ(sink.sent.size(), want[size_t(e)].sent ? 1u : 0u);
            if (want[size_t(e)].sent) {
                const SectionUpdate& got = sink.sent[0];
                const SectionUpdate& exp = want[size_t(e)].u;
                EXPECT_EQ(int(got.manager), int(exp.manager));
                EXPECT_EQ(got.source, exp.source);
                EXPECT_EQ(got.event, exp.event);
                EXPECT_EQ(got.value, exp.value);
            }
        }
        env.app.m_bToolActive = 0;
    };
    for (int n = 0; n < 9; ++n)
        run(Shown(n), n <= 2 ? full(n, true) : reduced(), "cross-section panel");
    // The work space is switched before the panorama panel's views are rendered and sent events,
    // because it decides which manager they send to.
    env.app.m_nWorkspace = 1;
    for (int n = 0; n < 3; ++n)
        run(PanoShown(n), full(n, false), "panorama panel");
}

TEST_F(SectionSlots, FrameColourBySlotHoverCaptureAndGrid)
{
    // Neither hovered nor the capture target: the first section along the
    // curve yellow, the last red; slot 5 is the last one the eight-section grid shows.
    const gfx::Color idleNine[9] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kRed, kYellow};
    const gfx::Color idleEight[9] = {kNone, kNone, kNone, kNone, kNone, kRed, kNone, kRed, kYellow};
    for (int n = 0; n < 9; ++n) {
        CrossSectionView* v = Shown(n);
        for (int eight = 0; eight < 2; ++eight) {
            // The layout flag is reversed against the loop: eight = 0 means nine sections.
            Panel()->m_bNineSectionLayout = eight ? 0 : 1;
            for (int hovered = 0; hovered < 2; ++hovered)
                for (int capture = 0; capture < 2; ++capture) {
                    // Both flags are set by hand and no mouse event is sent, so every combination
                    // can be tried, even one that the mouse wouldn't easily bring about.
                    v->m_bHovered = hovered;
                    v->m_bCaptureArmed = capture;
                    // The order decides: being the capture target beats hovering, and hovering
                    // beats the idle colour. Slot 7, red when idle, turns white when hovered and
                    // green once capture is armed.
                    const gfx::Color want = capture ? kGreen : hovered ? kWhite : (eight ? idleEight : idleNine)[n];
                    const std::vector<gfx::Color> got = Frames(v);
                    SCOPED_TRACE(testing::Message()
                                 << "slot " << n << " eight " << eight << " hovered " << hovered << " capture " << capture);
                    if (want == kNone) {
                        EXPECT_TRUE(got.empty());
                    } else {
                        ASSERT_EQ(got.size(), 1u);
                        EXPECT_EQ(got[0], want);
                    }
                }
        }
        // Cleared so that the view doesn't stay hovered or armed after its own turn.
        v->m_bHovered = v->m_bCaptureArmed = 0;
    }
    Panel()->m_bNineSectionLayout = 1;
}

TEST_F(SectionSlots, GlyphBySlotAndWorkSpaceAndReducedViewsOnlyInTheirOwn)
{
    gfx::Device& dev = *env.app.m_pDevice;
    // What one render drew: glyph draws, letters with their boxes, and the number of records of
    // any kind.
    struct Seen
    {
        int glyphDraws = 0, letters = 0, records = 0;
        std::vector<QRect> boxes;
        // Compares each pair of boxes once. With no letters or a single one there is nothing to
        // compare and the answer is true.
        bool LettersApart() const
        {
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j)
                    if (boxes[i].intersects(boxes[j]))
                        return false;
            return true;
        }
    };
    const auto render = [&](CrossSectionView* v) {
        dev.clearRecords();
        v->RenderScene();
        Seen s;
        for (const gfx::Record& r : dev.records()) {
            ++s.records;
            if (r.kind == gfx::Record::Kind::Draw && r.technique == "MiniAxis")
                ++s.glyphDraws;
            // The length is checked as well because contains also accepts an empty string or a run
            // of several letters such as "PA".
            if (r.kind == gfx::Record::Kind::Text && r.text.size() == 1 && QStringLiteral("PALRHF").contains(r.text)) {
                ++s.letters;
                // The recorded right and bottom lie one past the box, while a QRect built from two
                // points includes both. Without the -1, boxes that only touch would count as
                // overlapping.
                s.boxes.push_back(QRect(QPoint(r.rect.left, r.rect.top), QPoint(r.rect.right - 1, r.rect.bottom - 1)));
            }
        }
        return s;
    };
    // Cross-section work space: only slot 6.
    for (int n = 0; n < 9; ++n) {
        // Shown also lays out and renders the view, and render clears those records before it
        // counts its own.
        const Seen s = render(Shown(n));
        EXPECT_EQ(s.glyphDraws > 0, n == 6) << n;
        // The letter pointing away is left out, and one landing on another's box.
        EXPECT_TRUE(n == 6 ? s.letters >= 4 && s.letters <= 5 : s.letters == 0) << n << " " << s.letters;
        EXPECT_TRUE(s.LettersApart()) << n;
    }
    // Panorama work space: only slot 0; slots 3..8 draw nothing there at all.
    env.app.m_nWorkspace = 1;
    for (int n = 0; n < 3; ++n) {
        // The same three slots are tested in the other panel, where the glyph moves to slot 0.
        const Seen s = render(PanoShown(n));
        EXPECT_EQ(s.glyphDraws > 0, n == 0) << n;
        EXPECT_TRUE(n == 0 ? s.letters >= 4 && s.letters <= 5 : s.letters == 0) << n << " " << s.letters;
        EXPECT_TRUE(s.LettersApart()) << n;
    }
    for (int n = 3; n < 9; ++n)
        EXPECT_EQ(render(Panel()->Section(n)).records, 0) << n;
    // A third work space, to show that the reduced views stay blank outside their own and not just
    // in the panorama's.
    env.app.m_nWorkspace = 4;
    for (int n = 3; n < 9; ++n)
        EXPECT_EQ(render(Panel()->Section(n)).records, 0) << n;
}

TEST_F(SectionSlots, ADrawingBegunInViewFourIsNotExtendedInViewFive)
{
    CrossSectionView* v4 = Shown(4);
    CrossSectionView* v5 = Shown(5);
    // The tool is armed once on the manager and applies to each view, so only the recorded owner
    // keeps view 5 out of the drawing.
    Pano()->SetToolDistance();
    Click(v4, Inside(v4, 0.3f, 0.4f));
    ASSERT_EQ(v4->m_vecMeasurements.size(), 1u);
    ASSERT_TRUE(Pano()->m_bAnnotationInProgress);
    EXPECT_EQ(Pano()->m_nAnnotationView, 17);
    // A copy of the points and not a reference, so it still holds the old positions after the
    // events sent to view 5.
    const std::vector<MeasurePoint> before = v4->m_vecMeasurements[0].m_distance.m_points;

    Click(v5, Inside(v5, 0.7f, 0.6f));
    Send(v5, QEvent::MouseMove, Inside(v5, 0.2f, 0.2f), Qt::NoButton);
    // View 5 must neither extend the open drawing nor begin one of its own.
    EXPECT_TRUE(v5->m_vecMeasurements.empty());
    EXPECT_EQ(Pano()->m_nAnnotationView, 17);
    const std::vector<MeasurePoint>& after = v4->m_vecMeasurements[0].m_distance.m_points;
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        ExpectNear(after[i].m_vPos, before[i].m_vPos, 0.0f);

    // View 4 finishes it.
    Click(v4, Inside(v4, 0.6f, 0.4f));
    EXPECT_FALSE(Pano()->m_bAnnotationInProgress);
    EXPECT_EQ(v4->m_vecMeasurements.size(), 1u);
}

TEST_F(SectionSlots, NervePointAddedInViewSevenIsUndoneThroughThePanoramaManager)
{
    CrossSectionView* v7 = Shown(7);
    // The state of drawing a nerve is set directly on the manager, without the panel's button.
    Pano()->m_bCreateNerve = true;
    Pano()->m_nNerveSize = 3;
    const QPoint at = Inside(v7, 0.5f, 0.5f);
    Click(v7, at);
    // While a nerve is being drawn its points go into the current nerve. The list of stored nerves
    // gets it only when it is ended.
    ASSERT_EQ(env.app.m_curNerve.m_controlPoints.size(), 1u);
    const Vec3 placed = env.app.m_curNerve.m_controlPoints[0].m_vPos;
    EXPECT_EQ(Pano()->m_nerveHistory.Size(), 1);

    // The point was placed in view 7, yet the undo is asked for with another view active. It works
    // because the step was recorded in the manager's history and not in the view.
    env.app.m_nActiveView = 3; // undo from the panorama view
    Pano()->Undo();
    EXPECT_TRUE(env.app.m_curNerve.m_controlPoints.empty());
    Pano()->Redo();
    ASSERT_EQ(env.app.m_curNerve.m_controlPoints.size(), 1u);
    // Redo has to bring back the position as well as the point, within rounding.
    ExpectNear(env.app.m_curNerve.m_controlPoints[0].m_vPos, placed, 1e-6f);
}

TEST_F(SectionSlots, ADoubleClickEndingANerveFreesTheTabs)
{
    env.app.m_nWorkspace = 1;
    PanoramaWidget* panel = Pano()->GetPanoramaWidget();
    PanoramaView* pano = panel->GetPanoramaView();
    // Taken out of the panel for a fixed size, as PanoShown does for the sections.
    pano->setParent(nullptr);
    pano->resize(400, 300);
    pano->RenderScene();
    // Reads the image rectangle when called, so the panorama must have been rendered before.
    const auto middleOfPano = [pano] {
        const float* rc = pano->m_rcImage;
        return QPoint(int((rc[0] + rc[2]) / 2), int(rc[1] + (rc[3] - rc[1]) * 0.6f));
    };
    // Four views can end a nerve. PanoShown is called twice for each section, and the second call
    // only repeats the same size and render.
    const struct
    {
        QWidget* view;
        QPoint at;
        const char* what;
    } cases[] = {
        {PanoShown(0), Inside(PanoShown(0), 0.5f, 0.5f), "section 0"},
        {PanoShown(1), Inside(PanoShown(1), 0.4f, 0.6f), "section 1"},
        {PanoShown(2), Inside(PanoShown(2), 0.6f, 0.4f), "section 2"},
        {pano, middleOfPano(), "panorama"},
    };
    QTabWidget* tabs = env.viewer->GetUi().MainTabWidgetContainer;
    // Counts on from whatever is stored at the start; each case must add exactly one nerve.
    size_t stored = env.app.m_vecNerves.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The button sets the drawing state in the manager and locks the other tabs. The double
        // click has to undo both, and clear the panel's own flag too.
        panel->OnBnClickedCreateNerveButton(); // the panel's new-nerve button
        ASSERT_TRUE(Pano()->m_bCreateNerve);
        EXPECT_FALSE(tabs->isTabEnabled(1));
        Click(c.view, c.at);
        ASSERT_EQ(env.app.m_curNerve.m_controlPoints.size(), 1u);
        DoubleClick(c.view, c.at);
        EXPECT_FALSE(Pano()->m_bCreateNerve);
        EXPECT_FALSE(panel->m_bCreateNerve) << "the panel still thinks a nerve is drawn";
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(tabs->isTabEnabled(i)) << "tab " << i;
        ASSERT_EQ(env.app.m_vecNerves.size(), ++stored);
        EXPECT_EQ(env.app.m_vecNerves.back().m_bSelected, 1);
        // An emptied current nerve is what lets the next case count one point after its first
        // click.
        EXPECT_TRUE(env.app.m_curNerve.m_controlPoints.empty());
    }
}

TEST_F(SectionSlots, ADraggedNoteMovesOncePerMove)
{
    CrossSectionView* v = Shown(3);
    // The offset differs in x and y, so swapped axes would show.
    const QPoint a = Inside(v, 0.5f, 0.5f), b = a + QPoint(12, 5);
    AddNote(v, a);
    const Vec3 start = v->m_vecMeasurements[0].m_text.m_anchor.m_vPos;
    Send(v, QEvent::MouseMove, a, Qt::NoButton);
    Send(v, QEvent::MouseButtonPress, a, Qt::LeftButton);
    // Makes sure the press took hold of the note; otherwise the move below would test something
    // else.
    ASSERT_EQ(v->m_vecMeasurements[0].m_text.m_anchor.m_bDragging, 1);
    Send(v, QEvent::MouseMove, b, Qt::LeftButton);
    // The expected step is the difference between the two pixels in the volume. A move applied
    // twice would leave the note at start + 2 * step.
    const Vec3 step = v->ScreenToWorld(float(b.x()), float(b.y())) - v->ScreenToWorld(float(a.x()), float(a.y()));
    ExpectNear(v->m_vecMeasurements[0].m_text.m_anchor.m_vPos, start + step, 1e-5f);
    Send(v, QEvent::MouseButtonRelease, b, Qt::LeftButton);
}

TEST_F(SectionSlots, WheelDeltaZeroKeepsTheSectionAndTheEndsHold)
{
    CrossSectionView* v = Shown(5);
    const int count = int(Reference()->m_curve.m_vecSamples.size());
    ASSERT_GT(count, 10);
    // A want of -1 asks only that the index grew, since the size of the step depends on the curve
    // and the interval.
    struct Case
    {
        int start, delta, want; // want -1: moved forward
    };
    const Case cases[] = {{count / 2, 0, count / 2}, {count - 1, 120, count - 1}, {0, -120, 0}, {count / 2, 120, -1}};
    for (const Case& c : cases) {
        Reference()->m_nSectionIndex = c.start;
        Reference()->ComputeSectionFrames(); // the frames of the starting section
        // A copy, taken before the loop below wipes the corners in place.
        const CrossSectionFrame kept = Reference()->m_sectionFrames[0];
        // With all corners at zero the top edge has no length, so the check after the wheel passes
        // only if the frames were really computed again.
        for (Vec3& corner : Reference()->m_sectionFrames[0].corners)
            corner = Vec3(0, 0, 0);
        Wheel(v, c.delta);
        SCOPED_TRACE(testing::Message() << c.start << " " << c.delta);
        if (c.want >= 0)
            EXPECT_EQ(Reference()->m_nSectionIndex, c.want);
        else
            EXPECT_GT(Reference()->m_nSectionIndex, c.start);
        // The frames are laid again in every case.
        EXPECT_GT(gfx::Vec3Length(Reference()->m_sectionFrames[0].corners[1] - Reference()->m_sectionFrames[0].corners[0]),
                  0.0f);
        // With no change of section the new frame must match the one kept from before.
        if (c.delta == 0)
            ExpectNear(Reference()->m_sectionFrames[0].corners[0], kept.corners[0], 1e-6f);
    }
}

TEST_F(SectionSlots, SharedZoomIsTheClampedOne)
{
    CrossSectionView* v = Shown(8);
    // With a height of 300 the divisor is 299, so a full drag is worth 8: 28 + 8 = 36 is held at
    // 29, 2 - 8 = -6 is held at 1, and 10 + 8 = 18 passes unchanged.
    struct Case
    {
        float start;
        int fromY, toY;
        float want;
    };
    // 299 px on a 300 px view is 8 units.
    const Case cases[] = {{28.0f, 0, 299, 29.0f}, {2.0f, 299, 0, 1.0f}, {10.0f, 0, 299, 18.0f}};
    for (const Case& c : cases) {
        for (int n = 0; n < 9; ++n)
            Panel()->Section(n)->m_fZoom = c.start;
        // Set by hand, because no move without a button comes before the press.
        v->m_bHovered = 1;
        Send(v, QEvent::MouseButtonPress, QPoint(100, c.fromY), Qt::RightButton);
        Send(v, QEvent::MouseMove, QPoint(100, c.toY), Qt::RightButton);
        Send(v, QEvent::MouseButtonRelease, QPoint(100, c.toY), Qt::RightButton);
        // The drag took place in slot 8 alone, but all nine must show the limited value and not
        // the raw 36 or -6.
        for (int n = 0; n < 9; ++n)
            EXPECT_NEAR(Panel()->Section(n)->m_fZoom, c.want, 1e-4) << c.start << " slot " << n;
    }
}

TEST_F(SectionSlots, AReleaseAfterAPointPickDragsNothing)
{
    CrossSectionView* v = Shown(4);
    // Both control-point lists of a canal let go on the release.
    NerveCanal canal;
    // The points are marked as picked directly, with no press before, so the release alone has to
    // clear them.
    canal.m_controlPoints = {NervePoint{v->m_vCorner[0], 1}};
    canal.m_panoControlPoints = {NervePoint{Vec3(0, 0, 0), 1}};
    env.app.m_vecNerves = {canal};
    Send(v, QEvent::MouseButtonRelease, Inside(v, 0.5f, 0.5f), Qt::LeftButton);
    EXPECT_EQ(env.app.m_vecNerves[0].m_controlPoints[0].m_bPicked, 0);
    EXPECT_EQ(env.app.m_vecNerves[0].m_panoControlPoints[0].m_bPicked, 0);
    // Removes the canal so that it can't take the press in the second half.
    env.app.m_vecNerves.clear();

    // A measurement end picked and released stays where it is on the next moves.
    const QPoint a = Inside(v, 0.3f, 0.5f), b = Inside(v, 0.7f, 0.5f);
    AddDistance(v, a, b);
    const Vec3 end = v->m_vecMeasurements[0].m_distance.m_points[0].m_vPos;
    Send(v, QEvent::MouseMove, a, Qt::NoButton);
    Send(v, QEvent::MouseButtonPress, a, Qt::LeftButton);
    // Press and release fall on the same pixel: the end is picked but not moved.
    Send(v, QEvent::MouseButtonRelease, a, Qt::LeftButton);
    // A move with no button held. If the release had left the end held, it would follow the mouse
    // here.
    Send(v, QEvent::MouseMove, Inside(v, 0.4f, 0.7f), Qt::NoButton);
    ExpectNear(v->m_vecMeasurements[0].m_distance.m_points[0].m_vPos, end, 0.0f);
}

TEST_F(SectionSlots, ALeftDragAfterAMeasurementPickChangesWindowAndLevel)
{
    CrossSectionView* v = Shown(7);
    const QPoint a = Inside(v, 0.3f, 0.5f), b = Inside(v, 0.7f, 0.5f);
    AddDistance(v, a, b);
    Send(v, QEvent::MouseMove, a, Qt::NoButton);
    Send(v, QEvent::MouseButtonPress, a, Qt::LeftButton);
    // Delete acts on the selected measurement, so the pick has to have worked before the key is
    // sent.
    ASSERT_EQ(v->m_vecMeasurements[0].m_bSelected, 1);
    Send(v, QEvent::MouseButtonRelease, a, Qt::LeftButton);
    Key(v, QEvent::KeyPress, Qt::Key_Delete);
    Key(v, QEvent::KeyRelease, Qt::Key_Delete);
    ASSERT_TRUE(v->m_vecMeasurements.empty());

    // Both values are kept because the drag below goes 5 px along each axis and must change both.
    // A hold left over from the deleted measurement would take the drag instead.
    const float brightness = env.app.m_fBrightness, contrast = env.app.m_fContrast;
    const QPoint c = Inside(v, 0.5f, 0.5f);
    Send(v, QEvent::MouseMove, c, Qt::NoButton);
    Send(v, QEvent::MouseButtonPress, c, Qt::LeftButton);
    Send(v, QEvent::MouseMove, c + QPoint(5, -5), Qt::LeftButton);
    Send(v, QEvent::MouseButtonRelease, c + QPoint(5, -5), Qt::LeftButton);
    EXPECT_NE(env.app.m_fBrightness, brightness);
    EXPECT_NE(env.app.m_fContrast, contrast);
}

TEST_F(SectionSlots, APressThatMissesANoteLetsItsSelectionGo)
{
    CrossSectionView* v = Shown(2);
    const QPoint at = Inside(v, 0.5f, 0.5f);
    AddNote(v, at);
    Click(v, at);
    ASSERT_EQ(v->m_vecMeasurements[0].m_bSelected, 1);
    // Far from the note in the lower left of the section, so the press hits nothing.
    Click(v, Inside(v, 0.1f, 0.9f));
    EXPECT_EQ(v->m_vecMeasurements[0].m_bSelected, 0);
    Key(v, QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_EQ(v->m_vecMeasurements.size(), 1u); // Delete removes no old note
}

TEST_F(SectionSlots, ASectionWithoutAreaOnScreenTakesNoPoints)
{
    CrossSectionView* v = Shown(6);
    // Worked out before the rectangle is flattened; afterwards Inside would give another pixel.
    const QPoint at = Inside(v, 0.5f, 0.5f);
    // Corners 0 and 2 projected to one column: no pixel maps to the section.
    v->m_rcSection[2] = v->m_rcSection[0];
    Pano()->m_bCreateNerve = true;
    Send(v, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(v, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    // The press came while a nerve was being drawn, so an empty list means the point was refused
    // and not put at some made-up position.
    EXPECT_TRUE(env.app.m_curNerve.m_controlPoints.empty());
    Pano()->m_bCreateNerve = false;

    // Now the height is gone as well as the width, and the measuring tool must refuse the press
    // just as the nerve did.
    v->m_rcSection[3] = v->m_rcSection[1];
    Pano()->SetToolDistance();
    Send(v, QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_TRUE(v->m_vecMeasurements.empty());
    // The corners must stay finite too, so no infinity from the flat rectangle has reached the
    // section's own data.
    for (const Vec3& c : v->m_vCorner)
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
}
