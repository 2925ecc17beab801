// Lua bindings: bundles and the asset kinds of this folder (textures, sprites
// and materials are bound beside their classes in engine/render).
#include "engine/bundle/AssetBundle.h"

#include "engine/lua/Lua.h"

namespace {
using namespace engine;
VESK_LUA_BINDINGS(bindAssetBundle) {
    lua.bindClass<TextAsset>("Engine.TextAsset")
        .base<Object>()
        .property("name", [](const TextAsset& a) { return a.name(); })
        .property("text", [](const TextAsset& a) { return a.text(); })
        .property("bytes", &TextAsset::bytes);
    lua.bindClass<AudioClip>("Engine.AudioClip")
        .base<Object>()
        .property("name", [](const AudioClip& a) { return a.name(); })
        .property("length", &AudioClip::length)
        .property("channels", &AudioClip::channels)
        .property("frequency", &AudioClip::frequency);
    lua.bindClass<ObjectTemplate>("Engine.ObjectTemplate")
        .base<Object>()
        .property("name", [](const ObjectTemplate& t) { return t.name(); })
        .property("rootName", [](const ObjectTemplate& t) { return t.rootName(); });
    lua.bindClass<AssetBundle>("Engine.AssetBundle")
        .property("name", [](const AssetBundle& b) { return b.name(); })
        .property("isLoaded", &AssetBundle::isLoaded)
        .method("GetAllAssetNames", &AssetBundle::allAssetNames)
        .method("Contains", [](const AssetBundle& b, const std::string& n) { return b.contains(n); })
        .method("LoadAsset", [](AssetBundle& b, const std::string& n) { return b.loadAsset(n); })
        .method("Unload", &AssetBundle::unload);
}
} // namespace
