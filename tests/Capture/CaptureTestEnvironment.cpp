#include <gtest/gtest.h>

#include <memory>

#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace {

// One private base folder (settings, captures, the host's exchange folder)
// and one application object for the whole test program.
class CaptureTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_base = std::make_unique<solvane::test::TempBase>();
        m_app = std::make_unique<solvaneApp>();
        SetApp(m_app.get());
    }
    void TearDown() override
    {
        SetApp(nullptr);
        m_app.reset();
        m_base.reset();
    }

private:
    std::unique_ptr<solvane::test::TempBase> m_base;
    std::unique_ptr<solvaneApp> m_app;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CaptureTestEnvironment);

} // namespace
