// RandomObjectByWeight takes a Lua table of key -> weight, read in the
// table's traversal order (the order only places the intervals on the line,
// not each key's chance); any Lua value can be a key.
#include "script/Utility.h"

#include "engine/lua/Lua.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace {
using engine::lua::LuaRef;

// The entries of a weight table (local to these registrations).
struct WeightTable {
    std::vector<std::pair<LuaRef, float>> entries;
};
} // namespace

template <>
struct engine::lua::Stack<WeightTable> {
    static WeightTable get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) throw std::invalid_argument("RandomObjectByWeight: weightInfo is null");
        if (!lua_istable(L, idx)) detail::throwExpected(L, idx, "table");
        idx = lua_absindex(L, idx);
        WeightTable out;
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            int ok = 0;
            const lua_Number w = lua_tonumberx(L, -1, &ok);
            if (!ok) throw ConversionError(std::string("weight expected, got ") + luaL_typename(L, -1));
            out.entries.emplace_back(LuaRef(L, -2), static_cast<float>(w));
            lua_pop(L, 1);
        }
        return out;
    }
    static int match(lua_State* L, int idx) { return lua_istable(L, idx) || lua_isnoneornil(L, idx) ? 1 : 0; }
};

namespace {
VESK_LUA_BINDINGS(bindUtility) {
    using Client::Library::Utility;
    lua.bindClass<Utility>("Client.Library.Utility")
        .staticFunction("RandomObjectByWeight", [](const WeightTable& weightInfo) {
            return Utility::RandomObjectByWeight(&weightInfo.entries);
        });
}
} // namespace
