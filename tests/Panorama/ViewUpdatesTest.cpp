#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaViewUpdates.h"

#include <string>

using namespace PanoramaUpdate;

namespace {

// The renders as the letters of the table: V Vf Q F A P S T 0 1 2 H, implant
// views I, Vi the 3D view while input goes on.
std::string Letters(const std::vector<Step>& steps)
{
    static const char* names[] = {"V", "Vf", "Q", "F", "A", "P", "S", "T", "0", "1", "2", "H", "Ia", "Ic", "Is",
                                  "Id", "Im", "Vi"};
    std::string s;
    for (Step st : steps)
        s += std::string(s.empty() ? "" : " ") + names[st];
    return s;
}

} // namespace

TEST(PanoramaViewUpdates, DispatchTable)
{
    const Context panorama;
    Context implant;
    implant.implantLayout = true;
    Context volumeFull;
    volumeFull.fullScreenView = 1;
    Context otherFull;
    otherFull.fullScreenView = 2;
    Context with3D;
    with3D.section3D = true;
    Context inCrossSection;
    inCrossSection.crossSectionWorkspace = true;
    const std::string general = "V P S A Q T 0 1 2";
    // The same for a move or wheel step in another view: the 3D view's fast frame until the input rests.
    const std::string generalWhileInput = "Vi P S A Q T 0 1 2";
    struct Case { const char* what; Context ctx; int source, event, value; std::string expect; } cases[] = {
        {"plain refresh", panorama, 0, 0, 0, general},
        {"implant layout", implant, 0, 0, 0, "V H P S Ia Ic Is Id Im"},
        {"3D full screen", volumeFull, 0, 0, 0, "V"},
        {"other full screen", otherFull, 0, 0, 0, ""},
        {"axial move", panorama, 2, 1, 0, "F Q T S 0 1 2 A Vi T P"},
        {"axial wheel", panorama, 2, 2, 0, "Vi A S"},
        {"axial release", panorama, 2, 8, 0, "Q P 0 1 2 A 0 T T S"},
        {"axial press is general", panorama, 2, 7, 0, general},
        {"panorama press", panorama, 5, 4, 0, "F Q A 0 1 2 P T 0"},
        {"panorama move", panorama, 5, 1, 0, "F Q A P Vi T 0 1 2 Im"},
        {"super-panorama move", panorama, 3, 1, 1, "F Q A P S Vi T 0 1 2 Im"},
        {"super-panorama release", panorama, 3, 8, 0, "P V"},
        {"tangent release", panorama, 4, 8, 0, "Q T"},
        {"tangent drag", panorama, 4, 1, 1, "Q " + generalWhileInput},
        {"tangent wheel 2D", panorama, 4, 2, 0, "Q T A"},
        {"tangent wheel 3D", with3D, 4, 2, 0, "Q T A Vi"},
        {"tangent press", panorama, 4, 7, 0, "Q " + general},
        {"section 0 move", panorama, 13, 1, 0, "A Vi T S P 0 1 2"},
        {"section 1 move", panorama, 14, 1, 0, "A Vi T P S 0 1 2"},
        {"section 2 move", panorama, 15, 1, 0, "A Vi S T P 0 1 2"},
        {"section drag", panorama, 14, 1, 1, generalWhileInput},
        {"section wheel", panorama, 13, 2, 0, "0 1 2 P A S Q T"},
        {"section wheel 3D", with3D, 13, 2, 0, "0 1 2 P A S Q Vi T"},
        {"section wheel in its work space", inCrossSection, 13, 2, 0, generalWhileInput},
        {"section 1 release", panorama, 14, 8, 0, "1"},
        {"section 2 key", panorama, 15, 10, 0, "2"},
        {"3D release", panorama, 6, 8, 0, "V"},
        {"implant view move", panorama, 8, 1, 0, generalWhileInput},
        {"implant view press", panorama, 8, 7, 0, general},
        {"3D wheel is general", panorama, 6, 2, 0, general},
    };
    for (const Case& c : cases) {
        int counter = 0;
        EXPECT_EQ(Letters(Plan(c.ctx, c.source, c.event, c.value, &counter)), c.expect) << c.what;
    }
}

TEST(PanoramaViewUpdates, VolumeMovesRenderEverySecondTime)
{
    Context ctx;
    int counter = 0;
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 0, &counter)), "V P A T P S 0 1 2");
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 0, &counter)), "");
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 1, &counter)), "Vf");
    EXPECT_EQ(counter, 3);
    ctx.fixtureSelected = true;
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 0, &counter)), "");
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 0, &counter)), "Vf");
}
