#pragma once

#include <memory>

#include "SampleWindow.h"
#include "fixtures/TextLayout.h"

namespace sessiontest {

// The sample window with the program's Korean translation loaded first.
class KoreanSampleWindow : public SampleWindow
{
protected:
    void SetUp() override
    {
        korean = std::make_unique<texttest::Korean>();
        ASSERT_TRUE(korean->Loaded());
        SampleWindow::SetUp();
    }
    void TearDown() override
    {
        SampleWindow::TearDown();
        korean.reset();
    }

    std::unique_ptr<texttest::Korean> korean;
};

} // namespace sessiontest
