#pragma once
// Named stopwatches for timing loads and downloads. Elapsed time is the
// engine's frame clock read at each call (the wall clock in the running
// client), so time spent inside one frame counts. Main thread only.
#include <memory>
#include <string>
#include <vector>

namespace Client::Library::VESKUtility {

class Stopwatch {
public:
    void Start();
    void Stop();
    void Reset();
    void Restart() {
        Reset();
        Start();
    }
    bool IsRunning() const { return m_running; }
    double ElapsedMilliseconds() const;

private:
    double m_startedAt = 0; // seconds, while running
    double m_accumulated = 0;
    bool m_running = false;
};

class LoaderWatch {
public:
    using StopwatchPtr = std::shared_ptr<Stopwatch>;
    static void Begin(const std::string& _name);
    static StopwatchPtr End(const std::string& _name);
    static double GetWatchTotalMillisecondsAndEnd(const std::string& _name);
    static double GetWatchTotalMillisecondsAndReset(const std::string& _name);
    static StopwatchPtr GetWatch(const std::string& _name);
    static void Clear();

private:
    static std::vector<std::pair<std::string, StopwatchPtr>>& watches();
};

} // namespace Client::Library::VESKUtility
