/*
 * Decides which views redraw, and in what order, for one (source, event) pair, and acts only
 * through CrossSectionUpdateTarget. The special pairs are tested first and return; any other pair
 * falls through to FullUpdate, so an event without a rule of its own still redraws all nine
 * sections. Where a path steps the sections, it does so before they render, because they draw from
 * the stepped frames.
 */
#include "Views/CrossSection/CrossSectionUpdates.h"

namespace {

void RenderSections(CrossSectionUpdateTarget& t, int count)
{
    for (int n = 0; n < count; ++n)
        t.RenderSection(n);
}

void FullUpdate(CrossSectionUpdateTarget& t)
{
    if (t.AxialSectionLinePicked())
        t.StepSections();
    if (t.AnyControlPointMoved())
        t.StepSections();
    t.ComputeAxialFrames();
    t.UpdateVolumeSectionPlane();
    t.RenderAxial();
    t.RenderPanorama();
    t.RenderSuperPano();
    RenderSections(t, 9);
    t.RenderAxial();
}

} // namespace

void RunCrossSectionUpdate(CrossSectionUpdateTarget& t, int source, int event)
{
    t.RedrawTransferEditor();
    if (source == 2 && event == 8) {
        t.UpdateVolumeSectionPlane();
        t.RenderAxial();
        t.RenderPanorama();
        if (t.AxialSectionLineDragged())
            t.StepSections();
        RenderSections(t, 9);
        t.RenderAxial();
        t.RenderSuperPano();
        t.RenderSection(0);
        return;
    }
    if (source == 2 && event == 10) {
        t.RenderSection(0);
        t.RenderAxial();
        return;
    }
    if (source == 3 || source == 5) {
        switch (event) {
        case 1:
            if (t.PanoramaDragsSection()) {
                t.StepSections();
                t.ComputeAxialFrames();
                t.UpdateVolumeSectionPlane();
            }
            t.RenderAxial();
            t.RenderPanorama();
            t.RenderSuperPano();
            RenderSections(t, 9);
            t.RenderAxial();
            return;
        case 2:
            t.RenderPanorama();
            t.RenderAxial();
            return;
        case 4:
            RenderSections(t, 3);
            t.RenderPanorama();
            return;
        case 8:
            t.RenderPanorama();
            t.RenderVolume();
            return;
        case 9:
            t.RenderVolume();
            t.RenderPanorama();
            t.RenderSuperPano();
            RenderSections(t, 3);
            t.RenderAxial();
            return;
        case 10:
            t.RenderAxial();
            return;
        // Events without a case, such as 3 or 7, leave the switch and end in FullUpdate.
        default:
            break;
        }
    }
    // Sources 13 to 15 stand for sections 0 to 2, so source 15 redraws section 2. Their other
    // events, a move (1) for instance, take the full update.
    if (source >= 13 && source <= 15 && (event == 8 || event == 10)) {
        t.RenderSection(source - 13);
        return;
    }
    FullUpdate(t);
}
