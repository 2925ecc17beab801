#include "resources/CachedBundleInfo.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::CachedBundleInfo;
VESK_LUA_BINDINGS(bindCachedBundleInfo) {
    lua.bindClass<CachedBundleInfo>("Client.Library.CachedBundleInfo")
        .constructor<>()
        .property("CachedBundle", &CachedBundleInfo::CachedBundle, &CachedBundleInfo::SetCachedBundle)
        .property("IsPermanet", &CachedBundleInfo::IsPermanet, &CachedBundleInfo::SetIsPermanet)
        .property("TimeStamp", &CachedBundleInfo::TimeStamp)
        .property("canClear", &CachedBundleInfo::canClear)
        .method("addModule", &CachedBundleInfo::addModule)
        .method("removeModule", &CachedBundleInfo::removeModule)
        .method("belongModule", &CachedBundleInfo::belongModule)
        .method("modules", &CachedBundleInfo::modules);
}
} // namespace
