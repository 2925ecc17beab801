#include "script/Color32ForLua.h"


#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindColor32ForLua) {
    using Client::Library::Color32ForLua;
    using C = Color32ForLua;
    using Byte = std::uint8_t;
    lua.bindClass<C>("Client.Library.Color32ForLua")
        .constructor<>()
        .field("r", &C::r)
        .field("g", &C::g)
        .field("b", &C::b)
        .field("a", &C::a)
        .staticFunction("CreateColor32ForLua", [] { return C::CreateColor32ForLua(); })
        .staticFunction("CreateColor32ForLua",
                        [](Byte r, Byte g, Byte b, Byte a) { return C::CreateColor32ForLua(r, g, b, a); })
        .staticFunction("CreateColor32ForLua", [](Byte r, Byte g, Byte b) { return C::CreateColor32ForLua(r, g, b); })
        .staticFunction("CreateColor32ForLua", [](const C::Color32& c) { return C::CreateColor32ForLua(c); })
        .method("ToColor32", &C::ToColor32);
}
} // namespace
