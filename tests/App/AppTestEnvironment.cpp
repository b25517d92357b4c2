#include <gtest/gtest.h>

#include "fixtures/TempBase.h"

namespace {

// The settings groups are process-wide singletons that fix their folders on
// first use: give this test program one private base folder for its whole
// run, so nothing lands in the build tree and parallel test programs never
// share files.
class AppTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_base = std::make_unique<solvane::test::TempBase>(); }
    void TearDown() override { m_base.reset(); }

private:
    std::unique_ptr<solvane::test::TempBase> m_base;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

} // namespace
