#include "engine/runtime/Time.h"

#include "engine/runtime/Runtime.h"

#include <chrono>

namespace engine {

namespace {
TimeState g_time;
std::function<double()> g_unixSource;
}

TimeState& Time::state() { return g_time; }
void Time::reset() {
    g_time = TimeState{};
    g_unixSource = nullptr;
}

double Time::unixTime() {
    if (g_unixSource) return g_unixSource();
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}
void Time::setUnixTimeSource(std::function<double()> source) { g_unixSource = std::move(source); }

float Time::deltaTime() { return g_time.inFixedTimeStep ? g_time.fixedDeltaTime : g_time.deltaTime; }
float Time::unscaledDeltaTime() { return g_time.inFixedTimeStep ? fixedUnscaledDeltaTime() : g_time.unscaledDeltaTime; }
float Time::time() { return static_cast<float>(g_time.inFixedTimeStep ? g_time.fixedTime : g_time.time); }
double Time::timeAsDouble() { return g_time.inFixedTimeStep ? g_time.fixedTime : g_time.time; }
float Time::unscaledTime() { return static_cast<float>(g_time.unscaledTime); }
double Time::unscaledTimeAsDouble() { return g_time.unscaledTime; }
double Time::realtimeNow() {
    if (Runtime* runtime = Runtime::current()) return runtime->clock().now();
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
float Time::realtimeSinceStartup() { return static_cast<float>(g_time.realtimeSinceStartup); }
double Time::realtimeSinceStartupAsDouble() { return g_time.realtimeSinceStartup; }
float Time::fixedTime() { return static_cast<float>(g_time.fixedTime); }
float Time::fixedDeltaTime() { return g_time.fixedDeltaTime; }
void Time::setFixedDeltaTime(float s) {
    if (s > 0) g_time.fixedDeltaTime = s;
}
float Time::fixedUnscaledDeltaTime() {
    return g_time.timeScale > 0 ? g_time.fixedDeltaTime / g_time.timeScale : g_time.fixedDeltaTime;
}
float Time::maximumDeltaTime() { return g_time.maximumDeltaTime; }
void Time::setMaximumDeltaTime(float s) {
    if (s > 0) g_time.maximumDeltaTime = s;
}
float Time::timeScale() { return g_time.timeScale; }
void Time::setTimeScale(float scale) { g_time.timeScale = scale < 0 ? 0.0f : scale; }
long Time::frameCount() { return g_time.frameCount; }
bool Time::inFixedTimeStep() { return g_time.inFixedTimeStep; }

} // namespace engine
