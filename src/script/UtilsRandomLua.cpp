// DoWith runs its actions inside the script's own call: their errors reach
// the calling script.
#include "script/UtilsRandom.h"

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
