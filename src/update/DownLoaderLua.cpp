/*
 * Registers AppUpdateInfo with the Lua bindings, so that scripts can construct one and reach its
 * fields; the downloader itself is not bound here.
 */
#include "update/DownLoader.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindDownLoader) {
    using Client::Library::DownLoader::AppUpdateInfo;
    lua.bindClass<AppUpdateInfo>("Client.Library.DownLoader.AppUpdateInfo")
        .constructor<>()
        .field("m_curVersion", &AppUpdateInfo::m_curVersion)
        .field("m_updateUrl", &AppUpdateInfo::m_updateUrl)
        .field("m_needUpdate", &AppUpdateInfo::m_needUpdate);
}
} // namespace
