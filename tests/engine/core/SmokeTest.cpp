/*
 * Passes whenever it runs, so it merely proves that the build works.
 */
#include "support/EngineFixture.h"
#include "engine/core/SceneObject.h"
TEST(Smoke, Builds) { SUCCEED(); }
