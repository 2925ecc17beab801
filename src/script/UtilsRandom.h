#pragma once
// Chance helpers of Utils, and the global random source they draw from.
#include "core/Delegates.h"

#include <functional>

namespace Client::Library {

// The process-wide random source of the script helpers: uniform floats on
// [0, 1] with both ends possible. Seeded from the system's secure random
// generator; tests (or the engine) can put their own generator in.
class RandomSource {
public:
    static float Value();
    // Uniform on [min, max], both ends possible.
    static float Range(float min, float max);
    // Replaces the generator (null restores the default one).
    static void SetGenerator(std::function<float()> generator);
};

class UtilsRandom {
public:
    // Draws u on [0, 1]: u <= possibility calls winAction, else loseAction
    // when given. An absent winAction on a winning draw is an error.
    static void DoWith(float possibility, const ActionDelegate& winAction, const ActionDelegate& loseAction = nullptr);
};

} // namespace Client::Library
