/*
 * Hosts the cross-section panel and passes commands for the whole work space on to the views
 * inside it. UpdateViews wraps the manager in a PanelTarget and hands it to RunCrossSectionUpdate,
 * which picks the steps; PanelTarget turns each step into a call on the view concerned and skips
 * it when that view or one of its owners is null. The other methods walk the same views to share
 * zoom and pan, clear marks or set up device objects again. A staged manager starts with its panel
 * unplaced, and BuildNextPart has to be called until it returns true before the panel sits in the
 * layout.
 */
#include "Views/CrossSection/CrossSectionManager.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>

#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSectionUpdates.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

// The hot spot counts from the image's top left corner: (0, 20) puts the active point on the left
// edge, 20 pixels down.
QCursor ResourceCursor(const char* name, int hotX, int hotY)
{
    return QCursor(QPixmap(QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/") +
                           QLatin1String(name)),
                   hotX, hotY);
}

// The fan-out's steps over the panel's views.
class PanelTarget : public CrossSectionUpdateTarget
{
public:
    // Holds a reference, so it must not outlive the manager; UpdateViews makes one on the stack
    // for each call.
    explicit PanelTarget(CrossSectionManager& m)
        : m_manager(m)
    {
    }

    void RedrawTransferEditor() override
    {
        solvaneApp* app = GetApp();
        if (app && app->m_bTFDialogOpen && g_pViewer)
            if (solvaneDialogs::TransferFunctionsDialog* editor = g_pViewer->GetTransferFunctionsDialog())
                editor->RenderEditor();
    }
    // A flag value of 1 alone counts as a drag; the next method takes any non-zero value, so 2
    // would be picked but not dragged.
    bool AxialSectionLineDragged() const override { return Axial() && Axial()->m_bSectionLinePicked == 1; }
    bool AxialSectionLinePicked() const override { return Axial() && Axial()->m_bSectionLinePicked != 0; }
    // Goes by the picked flags and compares no positions: a control point that is held counts even
    // before it has changed place.
    bool AnyControlPointMoved() const override
    {
        if (const PanoramaAxialView* a = Axial())
            for (const CurveControlPoint& p : a->m_curve.m_vecControlPoints)
                if (p.m_bPicked)
                    return true;
        return false;
    }
    // A section line held at an end of the curve does not move the sections.
    bool PanoramaDragsSection() const override
    {
        // The edge test belongs to the section line alone. A picked cross-hair answers true even
        // while m_bCSLineAtEdge is set.
        const PanoramaView* p = Panorama();
        return p && ((p->m_bPickCSLine && !p->m_bCSLineAtEdge) || p->m_bPickCSCross);
    }
    // A step of 0 has the section frames recomputed through StepCrossSection. One call on slot 0
    // is enough, because the frames of all slots belong to the reference curve and not to the
    // view.
    void StepSections() override
    {
        if (CrossSectionView* v = m_manager.Section(0))
            v->StepCrossSection(0);
    }
    void ComputeAxialFrames() override
    {
        if (PanoramaAxialView* a = Axial())
            a->ComputeSectionFrames();
    }
    // The volume view lives in the panorama manager's panel, not in this one, so it is reached
    // through g_pViewer.
    void UpdateVolumeSectionPlane() override
    {
        if (PanoramaVolumeView* v = VolumeView())
            v->UpdateSectionPlane(false);
    }
    void RenderAxial() override
    {
        if (PanoramaAxialView* a = Axial())
            a->RenderScene();
    }
    void RenderPanorama() override
    {
        if (PanoramaView* p = Panorama())
            p->RenderScene();
    }
    void RenderSuperPano() override
    {
        CrossSectionWidget* w = m_manager.GetCrossSectionWidget();
        if (PanoramaSuperPano* s = w ? w->GetSuperPano() : nullptr)
            s->RenderScene();
    }
    void RenderVolume() override
    {
        PanoramaManager* pano = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
        PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr;
        if (panel && panel->GetVolumeView())
            panel->GetVolumeView()->RenderScene(false);
    }
    void RenderSection(int slot) override
    {
        if (CrossSectionView* v = m_manager.Section(slot))
            v->RenderScene();
    }

private:
    static PanoramaVolumeView* VolumeView()
    {
        PanoramaManager* pano = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
        PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr;
        return panel ? panel->GetVolumeView() : nullptr;
    }
    PanoramaAxialView* Axial() const
    {
        CrossSectionWidget* w = m_manager.GetCrossSectionWidget();
        return w ? w->GetAxialView() : nullptr;
    }
    PanoramaView* Panorama() const
    {
        CrossSectionWidget* w = m_manager.GetCrossSectionWidget();
        return w ? w->GetPanoramaView() : nullptr;
    }
    CrossSectionManager& m_manager;
};

} // namespace

CrossSectionManager::CrossSectionManager(QWidget* parent, bool staged)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CrossSectionManager"));
    resize(400, 300);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(this);
    // BuildNextPart finds the container again by this object name, so the two strings must stay
    // equal.
    container->setObjectName(QStringLiteral("CrossSectionWidgetContainer"));
    container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    grid->addWidget(container, 0, 0, 1, 1);
    setWindowTitle(tr("PanoramaManager"));

    // Built without a parent on purpose of the staging: BuildNextPart reads a null parentWidget()
    // as "not placed yet". For an unstaged panel, addWidget below supplies the parent at once.
    m_pCrossSectionWidget = new CrossSectionWidget(nullptr, staged);
    auto* box = new QHBoxLayout(container);
    box->setContentsMargins(0, 0, 0, 0);
    // A staged panel goes into its place once whole, as a whole one does.
    if (!staged)
        box->addWidget(m_pCrossSectionWidget);
}

// Returns true once the panel is in its place, and keeps doing so when called again. Each call
// before that passes one step to the panel; the call on which the panel reports itself whole also
// adds it to the layout, which gives it its parent.
bool CrossSectionManager::BuildNextPart()
{
    if (m_pCrossSectionWidget->parentWidget())
        return true;
    if (!m_pCrossSectionWidget->BuildNextPart())
        return false;
    auto* container = findChild<QWidget*>(QStringLiteral("CrossSectionWidgetContainer"), Qt::FindDirectChildrenOnly);
    container->layout()->addWidget(m_pCrossSectionWidget);
    return true;
}

CrossSectionManager::~CrossSectionManager()
{
    // A staged panel that was not placed has no parent to delete it, so it is deleted here. A
    // placed one leaves its parent's child list as it goes, so Qt does not delete it a second
    // time.
    delete m_pCrossSectionWidget;
    m_pCrossSectionWidget = nullptr;
}

// Null without a panel, and possibly for a slot whose view is not built yet, which is why the
// loops over the slots test each result.
CrossSectionView* CrossSectionManager::Section(int slot) const
{
    return m_pCrossSectionWidget ? m_pCrossSectionWidget->Section(slot) : nullptr;
}

void CrossSectionManager::UpdateViews(int source, int event, int value)
{
    (void)value;
    // Example: source 14 with event 8 redraws the transfer editor if it is open, then section 1
    // (14 - 13), and no other view.
    PanelTarget target(*this);
    RunCrossSectionUpdate(target, source, event);
}

// Writes one absolute factor to all nine slots, so a zoom that a section got on its own during a
// Ctrl drag is overwritten. Nothing is rendered here.
void CrossSectionManager::SetCrossSectionZoom(float zoom)
{
    for (int n = 0; n < 9; ++n)
        if (CrossSectionView* v = Section(n))
            v->m_fZoom = zoom;
}

// Adds the step instead of setting a position, so offsets between sections survive: pans of 0 and
// 2 along an axis become 1 and 3 after a step of 1.
void CrossSectionManager::SetCrossSectionPanCenter(const gfx::Vec3& delta)
{
    for (int n = 0; n < 9; ++n)
        if (CrossSectionView* v = Section(n))
            v->m_vPan += delta;
}

void CrossSectionManager::ReinitViewDevices()
{
    CrossSectionWidget* w = m_pCrossSectionWidget;
    if (w && w->GetPanoramaView())
        w->GetPanoramaView()->InitDevice();
    if (w && w->GetAxialView())
        w->GetAxialView()->InitDevice();
    // The super-panorama's device objects were lost with the others.
    if (w && w->GetSuperPano())
        w->GetSuperPano()->InitDevice();
    for (int n = 0; n < 9; ++n)
        if (CrossSectionView* v = Section(n))
            v->InitDevice();
}

// A section calls this before it raises its own flag (CrossSectionView::UpdateHover), which takes
// the hover frame from the view that had it before.
void CrossSectionManager::ClearHoverFlags()
{
    if (CrossSectionWidget* w = m_pCrossSectionWidget) {
        if (w->GetAxialView())
            w->GetAxialView()->m_bHovered = 0;
        if (w->GetPanoramaView())
            w->GetPanoramaView()->m_bHovered = 0;
        if (w->GetSuperPano())
            w->GetSuperPano()->m_bHovered = 0;
    }
    for (int n = 0; n < 9; ++n)
        if (CrossSectionView* v = Section(n))
            v->m_bHovered = 0;
}

void CrossSectionManager::ClearCaptureMarks()
{
    using viewframe::ClearCaptureMark;
    if (CrossSectionWidget* w = m_pCrossSectionWidget) {
        if (PanoramaAxialView* v = w->GetAxialView())
            ClearCaptureMark(v, v->m_bCaptureTarget);
        if (PanoramaView* v = w->GetPanoramaView())
            ClearCaptureMark(v, v->m_bCaptureTarget);
        if (PanoramaSuperPano* v = w->GetSuperPano())
            ClearCaptureMark(v, v->m_bCaptureTarget);
    }
    // The sections keep their mark in m_bCaptureArmed, the three views above in m_bCaptureTarget.
    for (int n = 0; n < 9; ++n)
        if (CrossSectionView* v = Section(n))
            ClearCaptureMark(v, v->m_bCaptureArmed);
}

void CrossSectionManager::ResetViewports()
{
    CrossSectionWidget* w = m_pCrossSectionWidget;
    if (w && w->GetAxialView())
        w->GetAxialView()->ResetCamera();
    if (w && w->GetPanoramaView())
        w->GetPanoramaView()->ResetViewport();
    for (int n = 0; n < 9; ++n)
        if (CrossSectionView* v = Section(n))
            v->ResetCamera();
}

void CrossSectionManager::ClearAnnotations()
{
    CrossSectionWidget* w = m_pCrossSectionWidget;
    if (w && w->GetAxialView())
        w->GetAxialView()->ClearAnnotations();
    if (w && w->GetPanoramaView())
        w->GetPanoramaView()->ClearAnnotations();
    for (int n = 0; n < 9; ++n)
        if (CrossSectionView* v = Section(n))
            v->ClearAnnotations();
    // Set directly, so that a reader of the field sees the cleared state without waiting for the
    // next GetAnnotationCount.
    m_nAnnotationCount = 0;
}

// Counts afresh on each call and leaves the sum in m_nAnnotationCount: 2 in the curve view, 1 in
// the panoramic view and 3 over the sections give 6.
int CrossSectionManager::GetAnnotationCount()
{
    int count = 0;
    // The super-panorama keeps no records of its own.
    if (CrossSectionWidget* w = m_pCrossSectionWidget) {
        if (w->GetAxialView())
            count += w->GetAxialView()->m_measure.CountAnnotations();
        if (w->GetPanoramaView())
            count += w->GetPanoramaView()->Measure().CountAnnotations();
    }
    for (int n = 0; n < 9; ++n)
        if (CrossSectionView* v = Section(n))
            count += v->CountAnnotations();
    m_nAnnotationCount = count;
    return count;
}

void CrossSectionManager::SetAnnotationCursor(QWidget* target)
{
    if (target)
        target->setCursor(ResourceCursor("Mouse_Annotation.png", 0, 20));
}

void CrossSectionManager::SetMeasureCursor(QWidget* target)
{
    if (target)
        target->setCursor(ResourceCursor("Mouse_Measure_.png", 0, 20));
}

void CrossSectionManager::SetZoomCursur(QWidget* target)
{
    if (target)
        target->setCursor(ResourceCursor("Mouse_Enlargement_.png", 0, 0));
}

void CrossSectionManager::SetCaptureCursor(QWidget* target)
{
    if (target)
        target->setCursor(ResourceCursor("Mouse_Capture.png", 0, 0));
}

void CrossSectionManager::ResetCursor(QWidget* target)
{
    if (target)
        target->setCursor(Qt::ArrowCursor);
}
