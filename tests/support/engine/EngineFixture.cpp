/*
 * Gives each test a reset engine driven by a clock that moves only by hand. The constructor starts
 * log capture, resets the shared state, prepares the data folders and then builds the runtime; the
 * destructor resets once more before dropping the runtime. Frames go through tick(), which the
 * longer advances repeat.
 */
#include "support/engine/EngineFixture.h"

#include "engine/async/Scheduler.h"
#include "engine/physics2d/ContactWorld.h"
#include "engine/resources/Resources.h"
#include "engine/tween/TweenEngine.h"

#include <filesystem>

namespace vesk::testing {

namespace {
// Built on first use, so hooks can be added during static initialisation, whatever the order of
// the source files.
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
} // namespace

void addResetHook(std::function<void()> hook) { hooks().push_back(std::move(hook)); }

void resetEngineState() {
    // Hooks run in the order they were added, before the engine's own resets. They stay registered
    // for later tests.
    for (auto& h : hooks()) h();
    engine::tween::TweenEngine::instance().reset();
    engine::async::Scheduler::instance().reset();
    engine::World::instance().reset();
    engine::physics2d::ContactWorld::instance().reset();
    engine::SceneManager::reset();
    engine::Time::reset();
    engine::Application::reset();
    engine::Screen::reset();
    engine::Prefs::reset();
    engine::Resources::reset();
}

EngineTest::EngineTest() {
    m_log = std::make_unique<engine::LogCapture>();
    resetEngineState();
    engine::Application::setPersistentDataPath(m_dir.file("persistent"));
    engine::Application::setStreamingAssetsPath(m_dir.file("streaming"));
    std::filesystem::create_directories(m_dir.file("persistent"));
    std::filesystem::create_directories(m_dir.file("streaming"));
    m_runtime = std::make_unique<engine::Runtime>(m_clock);
}

EngineTest::~EngineTest() {
    resetEngineState();
    m_runtime.reset();
}

void EngineTest::tick(double dt) {
    // The clock moves first, so the frame sees the new time.
    m_clock.advance(dt);
    m_runtime->step();
}

void EngineTest::ticks(int n, double dt) {
    for (int i = 0; i < n; ++i) tick(dt);
}

void EngineTest::advance(double seconds) {
    // 0.6 s becomes frames of 0.25, 0.25 and about 0.1. The small threshold keeps a rounding
    // remainder from adding one more frame.
    while (seconds > 1e-9) {
        const double dt = seconds < 0.25 ? seconds : 0.25;
        tick(dt);
        seconds -= dt;
    }
}

} // namespace vesk::testing
