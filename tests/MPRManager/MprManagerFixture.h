#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Volume/MPRVolumeView.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace solvane::test {

// A work-space manager whose renders are recorded instead of drawn.
class RecordingMprManager : public MPRManager
{
public:
    std::vector<MprDraw> drawn;

protected:
    void DrawMprView(MprDraw draw) override { drawn.push_back(draw); }
};

// An application object and a recording manager, as the main window has them.
struct MprManagerFixture : ::testing::Test
{
    TempBase base;
    solvaneApp app;
    std::unique_ptr<RecordingMprManager> manager;

    void SetUp() override
    {
        SetApp(&app);
        manager = std::make_unique<RecordingMprManager>();
    }
    void TearDown() override
    {
        manager.reset();
        SetApp(nullptr);
    }
    MPRWidget* panel() const { return manager->GetMPRWidget(); }
};

} // namespace solvane::test
