/*
 * Gives the fixture's shared static pointers storage, null until suite setup.
 */
#include "GlFixture.h"

namespace gfxtest {
gfx::Device* GlTest::s_device = nullptr;
gfx::Effect* GlTest::s_effect = nullptr;
} // namespace gfxtest
