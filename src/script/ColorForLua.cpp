#include "script/ColorForLua.h"


#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindColorForLua) {
    using Client::Library::ColorForLua;
    using C = ColorForLua;
    lua.bindClass<C>("Client.Library.ColorForLua")
        .constructor<>()
        .field("r", &C::r)
        .field("g", &C::g)
        .field("b", &C::b)
        .field("a", &C::a)
        .staticFunction("CreateColorForLua", [] { return C::CreateColorForLua(); })
        .staticFunction("CreateColorForLua",
                        [](float r, float g, float b, float a) { return C::CreateColorForLua(r, g, b, a); })
        .staticFunction("CreateColorForLua", [](float r, float g, float b) { return C::CreateColorForLua(r, g, b); })
        .staticFunction("CreateColorForLua", [](const C::Color& c) { return C::CreateColorForLua(c); })
        .method("ToColor", &C::ToColor);
}
} // namespace
