#include "resources/AssetManager.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::AssetManager;
using Client::Library::AssetPtr;

// Lua handlers are guarded: an error is logged with its traceback and the load goes on.
template <typename F>
F guarded(F fn, const char* where) {
    return engine::lua::CallbackGuard::wrap(std::move(fn), where);
}

VESK_LUA_BINDINGS(bindAssetManager) {
    lua.bindClass<AssetObservable>("AssetObservable")
        .property("TaskId", &AssetObservable::TaskId)
        .method("Subscribe", [](const AssetObservable& o, Client::Library::AssetAction n,
                                Client::Library::EmptyAction c, Client::Library::StringAction e) {
            const char* where = "AssetObservable handler";
            return o.Subscribe(guarded(std::move(n), where), guarded(std::move(c), where),
                               guarded(std::move(e), where));
        });
    using M = AssetManager;
    using Names = M::Names;
    lua.bindClass<M>("Client.Library.AssetManager")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return M::Instance(); })
        .staticProperty("ExternalPath", [] { return M::ExternalPath(); })
        .constant("__DELIMITER_MAP", std::string(1, M::DELIMITER_MAP))
        .constant("__FOLDER_BUILD_BY_FILE", std::string(M::FOLDER_BUILD_BY_FILE))
        .constant("__EXTENSTION_TXT", std::string(M::EXTENSTION_TXT))
        .constant("__EXTENSTION_PB", std::string(M::EXTENSTION_PB))
        .method("LoadAssets", [](M& m, const std::string& g, const Names& n) { return m.LoadAssets(g, n); })
        .method("LoadAssets",
                [](M& m, const std::string& g, Client::Library::EmptyAction f, const Names& n) {
                    m.LoadAssets(g, guarded(std::move(f), "AssetManager.LoadAssets callback"), n);
                })
        .method("LoadAssets4CurGroup",
                [](M& m, Client::Library::EmptyAction f, const Names& n) {
                    m.LoadAssets4CurGroup(guarded(std::move(f), "AssetManager.LoadAssets4CurGroup callback"), n);
                })
        .method("GetCurrentGroupName", [](const M& m) { return m.GetCurrentGroupName(); })
        .method("SetCurrentGroupName", &M::SetCurrentGroupName)
        .method("LoadConfig", &M::LoadConfig)
        .method("LoadAssetMap", &M::LoadAssetMap)
        .method("GetLoadTaskID", &M::GetLoadTaskID)
        .method("RecycleTaskID", &M::RecycleTaskID)
        .method("BuildAssetMap", [](M& m, const std::string& text) { m.BuildAssetMap(std::string_view(text)); })
        .method("IsAtlasBundle", &M::IsAtlasBundle)
        .method("GetEditorAssetPath", &M::GetEditorAssetPath)
        .method("CacheAsset", &M::CacheAsset)
        .method("GetCachedAsset", [](const M& m, const std::string& n) { return m.GetCachedAsset(n); })
        .method("GetCachedAudioClip", &M::GetCachedAudioClip)
        .method("GetCachedSprite", &M::GetCachedSprite)
        .method("GetCachedGameObject", &M::GetCachedGameObject)
        .method("GetCachedMaterial", &M::GetCachedMaterial)
        .method("GetCachedTextAsset", &M::GetCachedTextAsset)
        .method("GetCachedTexture2D", &M::GetCachedTexture2D)
        .method("AddAssetBundleGroup", &M::AddAssetBundleGroup)
        .method("UnloadAssets", &M::UnloadAssets)
        .method("CheckCacheAssets", &M::CheckCacheAssets)
        .method("UnloadUnusedAssets", &M::UnloadUnusedAssets)
        .method("DeInit", &M::DeInit)
        .method("LoadAssetsImmediately", &M::LoadAssetsImmediately)
        .method("LoadLua", &M::LoadLua)
        .method("Initialize", &M::Initialize);
}
} // namespace
