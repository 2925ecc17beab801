/*
 * Draws random floats from one lazily created, mutex-guarded engine, or from a generator the
 * caller has installed. The range functions hold no state of their own and only scale that draw.
 */
#include "engine/core/Random.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <random>

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::mt19937 engine{seed()};
    std::function<float()> custom;

    static std::uint32_t seed() {
        std::uint32_t s = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&s), sizeof s) != 1) s = std::random_device{}();
        return s;
    }
};

State& state() {
    static State s;
    return s;
}

} // namespace

float Random::value() {
    auto& s = state();
    std::function<float()> custom;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.custom) {
            // 2^24 + 1 equally likely steps, 0 and 1 included.
            std::uniform_int_distribution<std::uint32_t> dist(0, 1u << 24);
            // A float holds each integer up to 2^24 exactly, so no step is lost to rounding.
            return static_cast<float>(dist(s.engine)) / static_cast<float>(1u << 24);
        }
        // Copied so the call below runs with the mutex released; a generator that itself calls
        // setGenerator would otherwise block on it.
        custom = s.custom;
    }
    return custom();
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::rangeInt(int min, int maxExclusive) {
    if (maxExclusive <= min + 1) return min;
    // Drawn through value() so a test generator steers it too.
    int n = min + static_cast<int>(value() * static_cast<float>(maxExclusive - min));
    // A draw of exactly 1 lands on maxExclusive: for min 0 and maxExclusive 3, n is 3 and is
    // clamped to 2.
    return std::clamp(n, min, maxExclusive - 1);
}

void Random::setGenerator(std::function<float()> generator) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.custom = std::move(generator);
}

} // namespace engine
