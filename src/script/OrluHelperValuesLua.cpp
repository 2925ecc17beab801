// Static functions of the OrluHelper table; GetValueAbbreviation stays with
// framework code. A Lua call of ColorToHex with four numbers takes the float form.
#include "script/OrluHelper.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindOrluHelperValues) {
    using Client::Library::OrluHelper;
    using V = Client::Library::OrluHelperValues;
    lua.bindClass<OrluHelper>("Client.Library.OrluHelper")
        .staticFunction("ColorToHex", [](float r, float g, float b, float a) { return V::ColorToHex(r, g, b, a); })
        .staticFunction("ColorToHex", [](const engine::Color& c) { return V::ColorToHex(c); })
        .staticFunction("HexToColor", &V::HexToColor)
        .staticFunction("GetStringLen", &V::GetStringLen)
        .staticFunction("SplitString", &V::SplitString)
        .staticFunction("ReplaceString", &V::ReplaceString)
        .staticFunction("SpaceChange", &V::SpaceChange)
        .staticFunction("SubString", &V::SubString)
        .staticFunction("FloorToInt", &V::FloorToInt)
        .staticFunction("GetRandomInt", &V::GetRandomInt);
}
} // namespace
