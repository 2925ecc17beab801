#pragma once
// Clocks that drive the frame loop: the real one paces frames; the manual one
// only moves when told (tests).
#include <chrono>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed start.
    virtual double now() const = 0;
    // Blocks until now() >= t (the manual clock returns at once).
    virtual void waitUntil(double t) { (void)t; }
};

class RealClock : public Clock {
public:
    RealClock();
    double now() const override;
    void waitUntil(double t) override;

private:
    std::chrono::steady_clock::time_point m_start;
};

class ManualClock : public Clock {
public:
    double now() const override { return m_now; }
    void advance(double seconds) { m_now += seconds; }
    void set(double seconds) { m_now = seconds; }

private:
    double m_now = 0.0;
};

} // namespace engine
