#pragma once
// Test support: a fresh engine per test on a manual clock, with temporary
// persistent and streaming folders, and log capture.
#include "support/engine/Commands.h"
#include "support/engine/TempDir.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// Resets every engine singleton, then restores a clean state at the end.
void resetEngineState();

// Functions run by resetEngineState (framework layers add their own resets).
void addResetHook(std::function<void()> hook);

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // Advances the manual clock by dt and runs one frame.
    void tick(double dt = 1.0 / 60.0);
    // n frames of dt each.
    void ticks(int n, double dt = 1.0 / 60.0);
    // Frames of at most 0.25 s (the engine clamps longer frames) adding up to seconds.
    void advance(double seconds);

    TempDir m_dir;
    engine::ManualClock m_clock;
    std::unique_ptr<engine::LogCapture> m_log;
    std::unique_ptr<engine::Runtime> m_runtime;
};

} // namespace vesk::testing
