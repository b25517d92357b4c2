/*
 * Turns an event in one view of the work space into the ordered list of views to render again.
 * Plan answers ImplantShown itself, then asks Fixed for a row that matches the source and event,
 * and falls back on General where there is none. Fixed passes the events the two panorama sources
 * share on to PanoramaFamily. Last, Plan swaps the full 3D render for the fast one while moves or
 * wheel steps come from another view. Nothing is rendered here, and the one state that lasts
 * between calls is the caller's move counter.
 */
#include "Views/Panorama/PanoramaViewUpdates.h"

namespace PanoramaUpdate {

namespace {

using List = std::vector<Step>;

// The fallback list. With the 3D view maximised it alone is drawn; with another view maximised the
// fallback draws nothing. Fixed looks at fullScreenView only where it calls this function, so its
// own rows hold in full screen too.
List General(const Context& ctx)
{
    if (ctx.fullScreenView == 1)
        return {Volume};
    if (ctx.fullScreenView != 0)
        return {};
    if (ctx.implantLayout)
        return {Volume, HeightRange, Panorama, SuperPano, ImplantAxial, ImplantCoronal, ImplantSagittal,
                ImplantDensity, ImplantModel};
    return {Volume, Panorama, SuperPano, Axial, SectionPlane, Tangent, Cross0, Cross1, Cross2};
}

// Super-panorama and panorama events share these.
bool PanoramaFamily(int event, List* out)
{
    switch (event) {
    case Wheel: *out = {Panorama, Axial}; return true;
    case PanoramaPress:
        *out = {SectionFrames, SectionPlane, Axial, Cross0, Cross1, Cross2, Panorama, Tangent, Cross0};
        return true;
    case Release: *out = {Panorama, Volume}; return true;
    case DoubleClick: *out = {Volume, Panorama, Cross0, Cross1, Cross2, Axial, Tangent}; return true;
    case Key: *out = {Axial}; return true;
    default: return false;
    }
}

// True means the pair has a row, even an empty one: an empty list with true draws nothing, while
// false sends Plan to General. The order inside a row is the render order, and a view may stand in
// it twice.
bool Fixed(const Context& ctx, int source, int event, int value, int* counter, List* out)
{
    switch (source) {
    case 2:
        switch (event) {
        case Move:
            *out = {SectionFrames, SectionPlane, Tangent, SuperPano, Cross0, Cross1, Cross2, Axial, Volume, Tangent,
                    Panorama};
            return true;
        case Wheel: *out = {Volume, Axial, SuperPano}; return true;
        case Release:
            *out = {SectionPlane, Panorama, Cross0, Cross1, Cross2, Axial, Cross0, Tangent, Tangent, SuperPano};
            return true;
        case DoubleClick:
            *out = {SectionPlane, Panorama, Cross0, Cross1, Cross2, Axial, Tangent, Tangent};
            return true;
        case Key: *out = {Axial}; return true;
        default: return false;
        }
    case 3:
        if (event == Move) {
            *out = {SectionFrames, SectionPlane, Axial, Panorama, SuperPano, Volume, Tangent, Cross0, Cross1, Cross2,
                    ImplantModel};
            return true;
        }
        return PanoramaFamily(event, out);
    case 5:
        if (event == Move) {
            *out = {SectionFrames, SectionPlane, Axial, Panorama, Volume, Tangent, Cross0, Cross1, Cross2,
                    ImplantModel};
            return true;
        }
        return PanoramaFamily(event, out);
    case 4: {
        // The section plane is prepared first for every tangent event.
        List rest;
        // A move with a positive value, or an event without a branch here, takes General's list
        // after the section plane.
        if (event == Move && value <= 0)
            rest = {Axial, Volume, Tangent, SuperPano, Panorama, Cross0, Cross1, Cross2};
        else if (event == Wheel) {
            rest = {Tangent, Axial};
            if (ctx.section3D)
                rest.push_back(Volume);
        } else if (event == Release || event == DoubleClick || event == Key)
            rest = {Tangent};
        else
            rest = General(ctx);
        *out = {SectionPlane};
        out->insert(out->end(), rest.begin(), rest.end());
        return true;
    }
    case 6:
        if (event == Move) {
            // Read before it is raised, so counts 0, 2, 4 render and 1, 3, 5 return an empty list.
            const bool even = (*counter % 2) == 0;
            ++*counter;
            if (!even)
                *out = {};
            else if (ctx.fixtureSelected || value > 0)
                *out = {VolumeFast};
            else
                *out = {Volume, Panorama, Axial, Tangent, Panorama, SuperPano, Cross0, Cross1, Cross2};
            return true;
        }
        if (event == Release || event == DoubleClick || event == Key) {
            *out = {Volume};
            return true;
        }
        return false;
    case 13:
    case 14:
    case 15:
        // The three rows differ only in where Tangent, SuperPano and Panorama stand. A move with a
        // positive value has no row and ends in General.
        if (event == Move && value <= 0) {
            if (source == 13)
                *out = {Axial, Volume, Tangent, SuperPano, Panorama, Cross0, Cross1, Cross2};
            else if (source == 14)
                *out = {Axial, Volume, Tangent, Panorama, SuperPano, Cross0, Cross1, Cross2};
            else
                *out = {Axial, Volume, SuperPano, Tangent, Panorama, Cross0, Cross1, Cross2};
            return true;
        }
        // In the cross-section work space a wheel step has no row here, so General decides.
        if (event == Wheel && !ctx.crossSectionWorkspace) {
            *out = {Cross0, Cross1, Cross2, Panorama, Axial, SuperPano, SectionPlane};
            if (ctx.section3D)
                out->push_back(Volume);
            out->push_back(Tangent);
            return true;
        }
        if (event == Release || event == Key) {
            *out = {source == 13 ? Cross0 : source == 14 ? Cross1 : Cross2};
            return true;
        }
        return false;
    default: return false;
    }
}

} // namespace

std::vector<Step> Plan(const Context& ctx, int source, int event, int value, int* moveCounter)
{
    // The views that draw the implant besides the one that moved it; the
    // source's own event renders the others.
    if (event == ImplantShown)
        return ctx.implantLayout && ctx.fullScreenView == 0
                   ? List{ImplantAxial, ImplantCoronal, ImplantSagittal, ImplantDensity, ImplantModel}
                   : List{};
    int spare = 0;
    List out;
    // A caller without a counter gets a new zero at each call, so its 3D moves all count as even
    // and render.
    if (!Fixed(ctx, source, event, value, moveCounter ? moveCounter : &spare, &out))
        out = General(ctx);
    // Moves and wheel steps come one after another; the 3D view keeps to its
    // fast frame until they rest (its own input has its own rows).
    if (source != 0 && source != 6 && (event == Move || event == Wheel))
        for (Step& s : out)
            if (s == Volume)
                s = VolumeWhileInput;
    return out;
}

} // namespace PanoramaUpdate
