#include "platform/ScreenAdapter.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ScreenAdapter;
VESK_LUA_BINDINGS(bindScreenAdapter) {
    using Q = ScreenAdapter::GameQuality;
    lua.bindClass<ScreenAdapter>("Client.Library.ScreenAdapter")
        .enumeration<Q>("GameQuality", {{"None", Q::None}, {"Low", Q::Low}, {"High", Q::High}})
        .constant("__LOW_HEIGHT", ScreenAdapter::__LOW_HEIGHT)
        .constant("__HIGH_HEIGHT", ScreenAdapter::__HIGH_HEIGHT)
        .staticFunction("GetScaleWidth", &ScreenAdapter::GetScaleWidth)
        .staticFunction("GetScaleHeight", &ScreenAdapter::GetScaleHeight)
        .staticFunction("GetHeight", &ScreenAdapter::GetHeight)
        .staticFunction("GetMachineGameQuality", &ScreenAdapter::GetMachineGameQuality)
        .staticFunction("SetDesignContentScale", &ScreenAdapter::SetDesignContentScale);
}
} // namespace
