#pragma once
// Clocks that drive the frame loop: the real one paces frames; the manual one
// only moves when told (tests, --manual-clock).
//
// The manual clock counts whole ticks of 1/kTicksPerSecond seconds, a number
// that every usual frame length divides (1/24 ... 1/240, 1/144, 1/1000 s), so
// N frames of 1/f seconds are exactly N/f seconds and never a sum of rounded
// steps. An advance that is no whole number of ticks is rounded to the
// nearest tick (less than a microsecond).
#include <chrono>
#include <cmath>
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed start.
    virtual double now() const = 0;
    // Blocks until now() >= t (the manual clock returns at once).
    virtual void waitUntil(double t) { (void)t; }
    // A clock that counts whole ticks gives their number and the ticks per
    // second; now() is then exactly ticks / ticksPerSecond.
    virtual bool ticks(std::int64_t& count, std::int64_t& ticksPerSecond) const {
        (void)count;
        (void)ticksPerSecond;
        return false;
    }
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
    // 2^6 * 3^3 * 5^3 * 7.
    static constexpr std::int64_t kTicksPerSecond = 1512000;

    double now() const override { return static_cast<double>(m_ticks) / static_cast<double>(kTicksPerSecond); }
    bool ticks(std::int64_t& count, std::int64_t& ticksPerSecond) const override {
        count = m_ticks;
        ticksPerSecond = kTicksPerSecond;
        return true;
    }
    void advance(double seconds) { m_ticks += toTicks(seconds); }
    void set(double seconds) { m_ticks = toTicks(seconds); }
    std::int64_t tickCount() const { return m_ticks; }

    // Whole ticks nearest to the seconds (0 for values that are not finite).
    static std::int64_t toTicks(double seconds) {
        return std::isfinite(seconds) ? std::llround(seconds * static_cast<double>(kTicksPerSecond)) : 0;
    }

private:
    std::int64_t m_ticks = 0;
};

} // namespace engine
