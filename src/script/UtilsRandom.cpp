#include "script/UtilsRandom.h"

#include "engine/core/Random.h"

#include <stdexcept>

namespace Client::Library {

void UtilsRandom::DoWith(float possibility, const ActionDelegate& winAction, const ActionDelegate& loseAction) {
    float u = engine::Random::value();
    if (u <= possibility) {
        if (!winAction) throw std::invalid_argument("DoWith: winAction is null");
        winAction();
    } else if (loseAction) {
        loseAction();
    }
}

} // namespace Client::Library

// ---- offered to Lua ----
// DoWith runs its actions inside the script's own call: their errors reach
// the calling script.
#include "script/Utils.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindUtilsRandom) {
    using Client::Library::ActionDelegate;
    using Client::Library::Utils;
    lua.bindClass<Utils>("Client.Library.Utils")
        .staticFunction("DoWith", [](float possibility, const ActionDelegate& win, std::optional<ActionDelegate> lose) {
            Client::Library::UtilsRandom::DoWith(possibility, win, lose.value_or(nullptr));
        });
}
} // namespace

