// Offered to Lua: every public member.
#include "resources/AssetBundleManager.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

namespace {
// Lua handlers are guarded: an error is logged with its traceback and the load goes on.
template <typename F>
F guarded(F fn, const char* where) {
    // The label is kept as a bare pointer here, so pass a string literal, as the callers below do.
    return engine::lua::CallbackGuard::wrap(std::move(fn), where);
}
using Client::Library::AssetBundleManager;
using Client::Library::BoolObservable;
using Client::Library::ConcreteDisposable;
using Names = AssetBundleManager::Names;

VESK_LUA_BINDINGS(bindAssetBundleManager) {
    lua.bindClass<AssetBundleObservable>("AssetBundleObservable")
        .method("Subscribe", [](const AssetBundleObservable& o, Client::Library::AssetBundleAction n,
                                Client::Library::EmptyAction c, Client::Library::StringAction e) {
            // All three handlers share this label, so it tells which class the failing handler
            // belongs to, not which of the three it was.
            const char* where = "AssetBundleObservable handler";
            return o.Subscribe(guarded(std::move(n), where), guarded(std::move(c), where),
                               guarded(std::move(e), where));
        });
    using M = AssetBundleManager;
    // LoadBundles is bound in two forms: without a callback it returns the observable, with one in
    // second place it returns nothing. The getter of m_NeedSaveBundleNameList hands out a copy, so
    // a script changes the list by assigning a whole new one. DownBundlePath may read back
    // differently from what was set, since the setter appends a missing slash: "a/b" becomes
    // "a/b/". AutoReleaseLateUpdate called from a script is an extra pass and takes the frame's
    // time off the waiting bundles once more.
    lua.bindClass<M>("Client.Library.AssetBundleManager")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return M::Instance(); })
        .constant("__MNSF", M::MNSF)
        .constant("__MAX_LIFE_TIME", M::MAX_LIFE_TIME)
        .staticProperty(
            "m_NeedSaveBundleNameList", [] { return M::NeedSaveBundleNameList(); },
            [](std::vector<std::string> v) { M::NeedSaveBundleNameList() = std::move(v); })
        .method("LoadConfigAsync", &M::LoadConfigAsync)
        .method("LoadConfig",
                [](M& m, Client::Library::EmptyAction f) {
                    // Only the callback is guarded; the manager itself receives an ordinary
                    // EmptyAction and needs no knowledge of Lua.
                    m.LoadConfig(guarded(std::move(f), "AssetBundleManager.LoadConfig callback"));
                })
        .method("LoadBundles", [](M& m, const std::string& g, const Names& n) { return m.LoadBundles(g, n); })
        .method("LoadBundles",
                [](M& m, const std::string& g, Client::Library::EmptyAction f, const Names& n) {
                    // Scripts pass group, callback, names, in the same order as the C++ overload.
                    m.LoadBundles(g, guarded(std::move(f), "AssetBundleManager.LoadBundles callback"), n);
                })
        .method("IsInitialized", &M::IsInitialized)
        .method("CheckRSABundles", &M::CheckRSABundles)
        .method("GetCachedBundle",
                [](M& m, const std::string& b, const std::optional<std::string>& g) {
                    // A nil group becomes the empty name, which returns the bundle without making
                    // any group hold it. A script that keeps using the bundle should name a group,
                    // or the bundle can be listed for unloading at the next UnloadBundles.
                    return m.GetCachedBundle(b, g.value_or(""));
                })
        .method("AddBundleGroup", &M::AddBundleGroup)
        .method("AddDepsGroup", &M::AddDepsGroup)
        .method("AddBundlesGroup", &M::AddBundlesGroup)
        .method("UnloadBundles", &M::UnloadBundles)
        .method("AddItemToZeroRefBundlesList", &M::AddItemToZeroRefBundlesList)
        .method("RemoveItemFormZeroRefBundlesList", &M::RemoveItemFormZeroRefBundlesList)
        .method("UnloadAssetBundle", &M::UnloadAssetBundle)
        .method("UnloadZeroRefBundles", &M::UnloadZeroRefBundles)
        .method("AutoReleaseLateUpdate", &M::AutoReleaseLateUpdate)
        .method("Initialize", &M::Initialize)
        .method("DeInit", &M::DeInit)
        .property("IsInit", &M::IsInit)
        .property(
            "DownBundlePath", [](const M& m) { return m.DownBundlePath(); }, &M::SetDownBundlePath);
}
} // namespace
