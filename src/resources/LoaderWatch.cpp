#include "resources/LoaderWatch.h"

#include "engine/runtime/Time.h"

#include <algorithm>

namespace Client::Library::VESKUtility {

namespace {
// The clock read now, so work inside one frame is measured too.
double now() { return engine::Time::realtimeNow(); }
} // namespace

void Stopwatch::Start() {
    if (m_running) return;
    m_startedAt = now();
    m_running = true;
}

void Stopwatch::Stop() {
    if (!m_running) return;
    m_accumulated += now() - m_startedAt;
    m_running = false;
}

void Stopwatch::Reset() {
    m_accumulated = 0;
    m_running = false;
}

double Stopwatch::ElapsedMilliseconds() const {
    return (m_accumulated + (m_running ? now() - m_startedAt : 0.0)) * 1000.0;
}

std::vector<std::pair<std::string, LoaderWatch::StopwatchPtr>>& LoaderWatch::watches() {
    static std::vector<std::pair<std::string, StopwatchPtr>> w;
    return w;
}

void LoaderWatch::Begin(const std::string& _name) {
    auto w = GetWatch(_name);
    if (!w) {
        w = std::make_shared<Stopwatch>();
        watches().emplace_back(_name, w);
    }
    w->Restart();
}

LoaderWatch::StopwatchPtr LoaderWatch::End(const std::string& _name) {
    auto& all = watches();
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.first == _name; });
    if (it == all.end()) return nullptr;
    auto w = it->second;
    all.erase(it);
    w->Stop();
    return w;
}

double LoaderWatch::GetWatchTotalMillisecondsAndEnd(const std::string& _name) {
    auto w = End(_name);
    return w ? w->ElapsedMilliseconds() : 0.0;
}

double LoaderWatch::GetWatchTotalMillisecondsAndReset(const std::string& _name) {
    auto w = GetWatch(_name);
    if (!w) return 0.0;
    double ms = w->ElapsedMilliseconds();
    w->Restart();
    return ms;
}

LoaderWatch::StopwatchPtr LoaderWatch::GetWatch(const std::string& _name) {
    for (const auto& [n, w] : watches())
        if (n == _name) return w;
    return nullptr;
}

void LoaderWatch::Clear() { watches().clear(); }

} // namespace Client::Library::VESKUtility
