#pragma once

// What the cross-section work space's update fan-out does to its views. The
// manager implements it over the real views; tests record the calls.
class CrossSectionUpdateTarget
{
public:
    virtual ~CrossSectionUpdateTarget() = default;

    virtual void RedrawTransferEditor() = 0;      // only while the editor is open
    virtual bool AxialSectionLineDragged() const = 0; // the curve view drags a section line (flag 1)
    virtual bool AxialSectionLinePicked() const = 0;  // the curve view holds a section line (any flag)
    virtual bool AnyControlPointMoved() const = 0;
    // The panoramic view drags its section line off the curve's ends, or its cross-hair.
    virtual bool PanoramaDragsSection() const = 0;
    virtual void StepSections() = 0;        // CS0 StepCrossSection(0): the reference frames
    virtual void ComputeAxialFrames() = 0;  // the panel's own curve view
    virtual void UpdateVolumeSectionPlane() = 0;
    virtual void RenderAxial() = 0;
    virtual void RenderPanorama() = 0;
    virtual void RenderSuperPano() = 0;
    virtual void RenderVolume() = 0;
    virtual void RenderSection(int slot) = 0;
};

// The fan-out for one (source, event) pair; see CrossSectionManager::UpdateViews.
void RunCrossSectionUpdate(CrossSectionUpdateTarget& t, int source, int event);
