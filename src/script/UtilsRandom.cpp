/*
 * Makes one random draw and runs one of two actions by its result.
 */
#include "script/UtilsRandom.h"

#include "engine/core/Random.h"

#include <stdexcept>

namespace Client::Library {

void UtilsRandom::DoWith(float possibility, const ActionDelegate& winAction, const ActionDelegate& loseAction) {
    float u = engine::Random::value();
    if (u <= possibility) {
        // Checked on a winning draw only; a losing draw never looks at winAction.
        if (!winAction) throw std::invalid_argument("DoWith: winAction is null");
        winAction();
    } else if (loseAction) {
        loseAction();
    }
}

} // namespace Client::Library
