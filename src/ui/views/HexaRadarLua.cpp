/*
 * Exposes HexaRadar to Lua: the indicator font and the methods that fill, style and clear the
 * radar. Chart and SeriesDic are not bound, so this binding addresses series by group id.
 */
#include "ui/views/HexaRadar.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindHexaRadar) {
    using Client::Library::UI::HexaRadar;
    lua.bindClass<HexaRadar>("Client.Library.UI.HexaRadar")
        .base<engine::Component>()
        .field("m_font", &HexaRadar::m_font)
        .method("InitHexa", &HexaRadar::InitHexa)
        .method("AddIndicator", &HexaRadar::AddIndicator)
        .method("SetSerieAnimation", &HexaRadar::SetSerieAnimation)
        .method("SetAreaInfo", &HexaRadar::SetAreaInfo)
        .method("SetSymbolInfo", &HexaRadar::SetSymbolInfo)
        .method("SetDataPlay", &HexaRadar::SetDataPlay)
        .method("Clear", &HexaRadar::Clear);
}
} // namespace
