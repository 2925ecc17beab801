#include "script/Color2ForLua.h"


#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindColor2ForLua) {
    using Client::Library::Color2;
    using Client::Library::Color2ForLua;
    using C = Color2ForLua;
    lua.bindClass<Color2>("Client.Library.Color2");
    lua.bindClass<C>("Client.Library.Color2ForLua")
        .constructor<>()
        .field("ca", &C::ca)
        .field("cb", &C::cb)
        .staticFunction("CreateColor2ForLua", [] { return C::CreateColor2ForLua(); })
        .staticFunction("CreateColor2ForLua", [](const Color2& c2) { return C::CreateColor2ForLua(c2); })
        .method("ToColor2", &C::ToColor2);
}
} // namespace
