#include "script/UtilsRandom.h"

#include <openssl/rand.h>

#include <cstdint>
#include <mutex>
#include <random>
#include <stdexcept>

namespace Client::Library {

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

float RandomSource::Value() {
    auto& s = state();
    std::function<float()> custom;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.custom) {
            // 2^24 + 1 equally likely steps, 0 and 1 included.
            std::uniform_int_distribution<std::uint32_t> dist(0, 1u << 24);
            return static_cast<float>(dist(s.engine)) / static_cast<float>(1u << 24);
        }
        custom = s.custom;
    }
    return custom();
}

float RandomSource::Range(float min, float max) { return min + (max - min) * Value(); }

void RandomSource::SetGenerator(std::function<float()> generator) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.custom = std::move(generator);
}

void UtilsRandom::DoWith(float possibility, const ActionDelegate& winAction, const ActionDelegate& loseAction) {
    float u = RandomSource::Value();
    if (u <= possibility) {
        if (!winAction) throw std::invalid_argument("DoWith: winAction is null");
        winAction();
    } else if (loseAction) {
        loseAction();
    }
}

} // namespace Client::Library
