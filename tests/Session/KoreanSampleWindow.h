#pragma once

#include <memory>

#include "SampleWindow.h"
#include "fixtures/TextLayout.h"

namespace sessiontest {

// A window fixture with the program's Korean translation loaded first.
template <typename Window>
class InKorean : public Window
{
protected:
    void SetUp() override
    {
        korean = std::make_unique<texttest::Korean>();
        ASSERT_TRUE(korean->Loaded());
        Window::SetUp();
    }
    void TearDown() override
    {
        Window::TearDown();
        korean.reset();
    }

    std::unique_ptr<texttest::Korean> korean;
};

// The sample window in Korean.
using KoreanSampleWindow = InKorean<SampleWindow>;

} // namespace sessiontest
