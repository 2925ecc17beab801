#pragma once
// The process-wide random source: seeded from the system's secure random
// generator; tests can put their own generator in. Thread-safe.
#include <functional>

namespace engine {

class Random {
public:
    // Uniform on [0, 1], both ends possible.
    static float value();
    // Uniform on [min, max], both ends possible.
    static float range(float min, float max);
    // Uniform integer on [min, maxExclusive); min when the range is empty.
    static int rangeInt(int min, int maxExclusive);
    // Replaces the generator of value() (null restores the default one).
    static void setGenerator(std::function<float()> generator);
};

} // namespace engine
