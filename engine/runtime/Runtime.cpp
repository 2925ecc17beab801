#include "engine/runtime/Runtime.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace engine {

namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(Clock& clock) : m_clock(clock), m_lastFrame(clock.now()), m_previous(g_current) { g_current = this; }

Runtime::~Runtime() {
    if (g_current == this) g_current = m_previous;
}

Runtime* Runtime::current() { return g_current; }

int Runtime::addHook(FramePhase phase, Hook hook) {
    int id = ++m_lastHookId;
    m_hooks.push_back({id, phase, std::move(hook)});
    return id;
}

void Runtime::removeHook(int id) {
    for (auto& h : m_hooks)
        if (h.id == id) h.fn = nullptr;
}

void Runtime::runHooks(FramePhase phase) {
    std::size_t n = m_hooks.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (m_hooks[i].phase != phase || !m_hooks[i].fn) continue;
        auto fn = m_hooks[i].fn; // the hook may add hooks
        try {
            fn();
        } catch (const std::exception& e) {
            Log::exception(typeNameOf(typeid(e)), e.what(), "  at frame hook");
        }
    }
}

void Runtime::step() {
    auto& t = Time::state();
    auto& world = World::instance();
    world.setInFrame(true);

    double now = m_clock.now();
    double raw = std::max(0.0, now - m_lastFrame);
    m_lastFrame = now;
    t.frameCount += 1;
    t.unscaledDeltaTime = static_cast<float>(raw);
    t.deltaTime = static_cast<float>(std::min<double>(raw, t.maximumDeltaTime) * t.timeScale);
    t.realtimeSinceStartup = now;
    t.unscaledTime += raw;
    t.time += t.deltaTime;

    runHooks(FramePhase::FrameStart);

    if (t.fixedDeltaTime > 0 && t.timeScale > 0) {
        m_fixedAccumulator += t.deltaTime;
        // A tiny tolerance keeps float sums like 0.02 + 0.02 from losing a step.
        const double eps = 1e-7;
        while (m_fixedAccumulator + eps >= t.fixedDeltaTime) {
            m_fixedAccumulator -= t.fixedDeltaTime;
            t.fixedTime += t.fixedDeltaTime;
            t.inFixedTimeStep = true;
            world.runFixedUpdate();
            runHooks(FramePhase::AfterFixedUpdate);
            t.inFixedTimeStep = false;
        }
        if (m_fixedAccumulator < 0) m_fixedAccumulator = 0;
    }

    world.runUpdate();
    runHooks(FramePhase::AfterUpdate);
    world.runLateUpdate();
    runHooks(FramePhase::AfterLateUpdate);
    runHooks(FramePhase::EndOfFrame);
    world.endOfFrame();
    world.setInFrame(false);
    m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(), [](const HookEntry& h) { return !h.fn; }),
                  m_hooks.end());
}

long Runtime::run(long maxFrames) {
    long frames = 0;
    while (!Application::quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
        double start = m_clock.now();
        step();
        ++frames;
        int fps = Application::targetFrameRate();
        if (fps > 0) m_clock.waitUntil(start + 1.0 / fps);
    }
    if (Application::quitRequested()) Application::quitting().emit();
    return frames;
}

} // namespace engine
