#pragma once

#include <vector>

// Which views of the panorama work space render again, and in which order,
// for an event in one of them. Data only; the manager runs the steps.
namespace PanoramaUpdate {

enum Step
{
    Volume,         // the 3D view
    VolumeFast,     // the 3D view with a third of the slices while dragged
    SectionPlane,   // the 3D view's section outline, drawn at its next render
    SectionFrames,  // the axial view's nine cross-section frames
    Axial,
    Panorama,
    SuperPano,
    Tangent,
    Cross0,
    Cross1,
    Cross2,
    HeightRange,
    ImplantAxial,
    ImplantCoronal,
    ImplantSagittal,
    ImplantDensity,
    ImplantModel,
    VolumeWhileInput, // the 3D view while input in another view goes on: fast frames, the full one once it rests
};

enum Event
{
    None = 0,
    Move = 1,
    Wheel = 2,
    PanoramaPress = 4,
    Press = 7,
    Release = 8,
    DoubleClick = 9,
    Key = 10,
    ImplantShown = 11, // the selected implant moved, was let go or another was selected in a view beside the implant views
};

struct Context
{
    bool implantLayout = false; // implant layout rather than the panorama layout
    int fullScreenView = 0;     // 0 none, 1 the 3D view, else another view
    bool section3D = false;     // the panel's 2D/3D button
    bool crossSectionWorkspace = false;
    bool fixtureSelected = false;
};

// The steps for (source, event, value). moveCounter counts the 3D view's
// mouse moves across calls: it renders on every second one. Moves and wheel
// steps of the other views ask the 3D view for VolumeWhileInput.
std::vector<Step> Plan(const Context& ctx, int source, int event, int value, int* moveCounter);

} // namespace PanoramaUpdate
