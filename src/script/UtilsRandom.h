#pragma once
// Chance helpers of Utils; they draw from engine::Random.
#include "core/Delegates.h"

#include "engine/core/Random.h"

#include <functional>

namespace Client::Library {

class UtilsRandom {
public:
    // Draws u on [0, 1]: u <= possibility calls winAction, else loseAction
    // when given. An absent winAction on a winning draw is an error.
    static void DoWith(float possibility, const ActionDelegate& winAction, const ActionDelegate& loseAction = nullptr);
};

} // namespace Client::Library
