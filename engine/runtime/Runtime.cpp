#include "engine/runtime/Runtime.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <typeinfo>
#include <utility>

namespace engine {

namespace {
Runtime* g_current = nullptr;

// Ticks of one segment of game time whose product with the scale is exact
// in double: 2^53 over the significant bits of the scale (2^52 for 1).
std::int64_t exactTickLimit(float scale) {
    int exponent = 0;
    const double m = std::frexp(static_cast<double>(scale), &exponent);
    auto mantissa = static_cast<std::uint32_t>(std::ldexp(m, 24));
    if (mantissa == 0) return std::int64_t{1} << 52;
    int bits = 0;
    while ((mantissa & 1u) == 0) mantissa >>= 1;
    while (mantissa) {
        ++bits;
        mantissa >>= 1;
    }
    return std::int64_t{1} << (53 - bits);
}
} // namespace

Runtime::Runtime(Clock& clock) : m_clock(clock), m_lastFrame(clock.now()), m_previous(g_current) {
    g_current = this;
    m_exact = clock.ticks(m_lastTicks, m_ticksPerSecond) && m_ticksPerSecond > 0;
    m_timeWritten = Time::state().time;
    m_unscaledWritten = Time::state().unscaledTime;
    m_timeBase = m_timeWritten;
    m_unscaledBase = m_unscaledWritten;
    m_segmentLimit = exactTickLimit(m_segmentScale);
}

Runtime::~Runtime() {
    if (g_current == this) g_current = m_previous;
}

Runtime* Runtime::current() { return g_current; }

int Runtime::addHook(FramePhase phase, Hook hook) {
    int id = ++m_lastHookId;
    m_hooks[static_cast<std::size_t>(phase)].push_back({id, std::move(hook)});
    return id;
}

void Runtime::removeHook(int id) {
    for (auto& list : m_hooks)
        for (auto& h : list)
            if (h.id == id && !h.removed) {
                h.removed = true;
                // A running hook keeps its callable until it returns.
                if (&h != m_runningHook) h.fn = nullptr;
                m_hooksRemoved = true;
                return;
            }
}

void Runtime::runHooks(FramePhase phase) {
    auto& list = m_hooks[static_cast<std::size_t>(phase)];
    // Hooks added by this pass are behind n and wait for the next one.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        HookEntry& h = list[i];
        if (h.removed || !h.fn) continue;
        struct Running {
            Runtime& rt;
            HookEntry& h;
            const HookEntry* outer;
            ~Running() {
                rt.m_runningHook = outer;
                if (h.removed) h.fn = nullptr;
            }
        } running{*this, h, std::exchange(m_runningHook, &h)};
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::exception(typeNameOf(typeid(e)), e.what(), "  at frame hook");
        }
    }
}

void Runtime::sweepHooks() {
    if (!m_hooksRemoved || m_runningHook) return;
    m_hooksRemoved = false;
    for (auto& list : m_hooks)
        list.erase(std::remove_if(list.begin(), list.end(), [](const HookEntry& h) { return h.removed; }), list.end());
}

void Runtime::step() {
    auto& t = Time::state();
    auto& world = World::instance();
    world.setInFrame(true);

    double now = m_clock.now();
    std::int64_t ticks = 0, perSecond = 0;
    if (m_exact && m_clock.ticks(ticks, perSecond) && perSecond == m_ticksPerSecond) {
        advanceExact(ticks);
    } else {
        double raw = std::max(0.0, now - m_lastFrame);
        t.unscaledDeltaTime = static_cast<float>(raw);
        t.deltaTime = static_cast<float>(std::min<double>(raw, t.maximumDeltaTime) * t.timeScale);
        t.unscaledTime += raw;
        t.time += t.deltaTime;
    }
    m_lastFrame = now;
    t.frameCount += 1;
    t.realtimeSinceStartup = now;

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
    sweepHooks();
}

void Runtime::advanceExact(std::int64_t ticks) {
    auto& t = Time::state();
    const std::int64_t rawTicks = std::max<std::int64_t>(0, ticks - m_lastTicks);
    m_lastTicks = ticks;
    const double perSecond = static_cast<double>(m_ticksPerSecond);
    const double raw = static_cast<double>(rawTicks) / perSecond;

    if (t.unscaledTime != m_unscaledWritten) { // set from outside (a reset)
        m_unscaledBase = t.unscaledTime;
        m_unscaledTicks = 0;
    }
    m_unscaledTicks += rawTicks;
    t.unscaledTime = m_unscaledBase + static_cast<double>(m_unscaledTicks) / perSecond;
    m_unscaledWritten = t.unscaledTime;

    const bool clamped = raw > t.maximumDeltaTime;
    // The limit of a segment is worked out once per scale, not per frame.
    if (clamped || t.time != m_timeWritten || t.timeScale != m_segmentScale ||
        m_segmentTicks + rawTicks >= m_segmentLimit) {
        m_timeBase = t.time;
        m_segmentTicks = 0;
        if (t.timeScale != m_segmentScale || m_segmentLimit == 0) m_segmentLimit = exactTickLimit(t.timeScale);
        m_segmentScale = t.timeScale;
    }
    if (clamped) {
        t.time = m_timeBase + static_cast<double>(t.maximumDeltaTime) * t.timeScale;
        m_timeBase = t.time;
    } else {
        m_segmentTicks += rawTicks;
        t.time = m_timeBase + static_cast<double>(m_segmentTicks) * static_cast<double>(t.timeScale) / perSecond;
    }
    m_timeWritten = t.time;

    t.unscaledDeltaTime = static_cast<float>(raw);
    t.deltaTime = static_cast<float>(std::min<double>(raw, t.maximumDeltaTime) * t.timeScale);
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
