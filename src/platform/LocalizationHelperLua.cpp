#include "platform/LocalizationHelper.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::LocalizationHelper;
VESK_LUA_BINDINGS(bindLocalizationHelper) {
    lua.bindClass<LocalizationHelper>("Client.Library.LocalizationHelper")
        .staticProperty("Language", &LocalizationHelper::Language)
        .staticFunction("GetLocalStr", &LocalizationHelper::GetLocalStr)
        .staticFunction("GetServerErrorStr", &LocalizationHelper::GetServerErrorStr);
}
} // namespace
