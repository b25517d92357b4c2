// The cross-section work space's update fan-out, against stand-in views that record what they are asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Views/Panorama/CrossSection/CrossSectionUpdates.h"

namespace {

class Recorder : public CrossSectionUpdateTarget
{
public:
    bool lineDragged = false; // section-line flag 1
    bool linePicked = false;  // any section-line flag
    bool pointMoved = false;
    bool panoDrags = false;
    std::vector<std::string> calls;

    void RedrawTransferEditor() override { calls.push_back("TF"); }
    bool AxialSectionLineDragged() const override { return lineDragged; }
    bool AxialSectionLinePicked() const override { return linePicked; }
    bool AnyControlPointMoved() const override { return pointMoved; }
    bool PanoramaDragsSection() const override { return panoDrags; }
    void StepSections() override { calls.push_back("step"); }
    void ComputeAxialFrames() override { calls.push_back("frames"); }
    void UpdateVolumeSectionPlane() override { calls.push_back("plane"); }
    void RenderAxial() override { calls.push_back("A"); }
    void RenderPanorama() override { calls.push_back("P"); }
    void RenderSuperPano() override { calls.push_back("S"); }
    void RenderVolume() override { calls.push_back("V"); }
    void RenderSection(int slot) override { calls.push_back("CS" + std::to_string(slot)); }
};

std::string Join(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : " ") + x;
    return s;
}

const char* const kAllSections = "CS0 CS1 CS2 CS3 CS4 CS5 CS6 CS7 CS8";
const std::string kFull = std::string("TF frames plane A P S ") + kAllSections + " A";

} // namespace

TEST(CrossSectionUpdates, DispatchTable)
{
    struct Case
    {
        int source, event;
        bool lineDragged, linePicked, pointMoved, panoDrags;
        std::string expected;
    };
    const std::string all = kAllSections;
    const Case cases[] = {
        // The full update: frames of the panel's curve once, A first and last.
        {0, 0, false, false, false, false, kFull},
        {20, 1, false, false, false, false, kFull},
        {13, 2, false, false, false, false, kFull}, // the wheel: all nine show the new sections
        {14, 1, false, false, false, false, kFull},
        {2, 1, false, false, false, false, kFull},
        {3, 7, false, false, false, false, kFull},
        // Section line held or a moved control point: the reference frames follow first.
        {0, 0, false, true, false, false, "TF step " + kFull.substr(3)},
        {0, 0, false, false, true, false, "TF step " + kFull.substr(3)},
        {0, 0, false, true, true, false, "TF step step " + kFull.substr(3)},
        // The curve view.
        {2, 8, false, false, false, false, "TF plane A P " + all + " A S CS0"},
        {2, 8, true, true, false, false, "TF plane A P step " + all + " A S CS0"},
        {2, 8, false, true, false, false, "TF plane A P " + all + " A S CS0"}, // flag 2 does not step
        {2, 10, false, false, false, false, "TF CS0 A"},
        // The panoramic view and the super-panorama.
        {5, 1, false, false, false, false, "TF A P S " + all + " A"},
        {5, 1, false, false, false, true, "TF step frames plane A P S " + all + " A"},
        {3, 1, false, false, false, false, "TF A P S " + all + " A"},
        {5, 2, false, false, false, false, "TF P A"},
        {3, 4, false, false, false, false, "TF CS0 CS1 CS2 P"},
        {5, 8, false, false, false, false, "TF P V"},
        {5, 9, false, false, false, false, "TF V P S CS0 CS1 CS2 A"},
        {3, 10, false, false, false, false, "TF A"},
        // Sections 0..2 on release and event 10 render only themselves.
        {13, 8, false, false, false, false, "TF CS0"},
        {14, 8, false, false, false, false, "TF CS1"},
        {15, 10, false, false, false, false, "TF CS2"},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.lineDragged = c.lineDragged;
        r.linePicked = c.linePicked;
        r.pointMoved = c.pointMoved;
        r.panoDrags = c.panoDrags;
        RunCrossSectionUpdate(r, c.source, c.event);
        EXPECT_EQ(Join(r.calls), c.expected) << "source " << c.source << " event " << c.event;
    }
}
