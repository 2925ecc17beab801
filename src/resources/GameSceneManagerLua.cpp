/*
 * Makes the sky manager available to Lua as a component and a game module, with its sky calls and
 * its three public fields. The manager's header only forward-declares the tween type behind
 * _tweener, so the tween header is included here as well.
 */
#include "resources/GameSceneManager.h"

#include "engine/tween/Tweens.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::GameSceneManager;
VESK_LUA_BINDINGS(bindGameSceneManager) {
    using M = GameSceneManager;
    // GroupOf and the shutdown and restart hooks are not listed in this binding.
    lua.bindClass<M>("Client.Library.GameSceneManager")
        .base<engine::Component>()
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return M::Instance(); })
        .field("skybox_GroupName", &M::skybox_GroupName)
        .field("_curSkyBox", &M::_curSkyBox)
        .field("_tweener", &M::_tweener)
        .method("Init", &M::Init)
        .method("Initialize", &M::Initialize)
        .method("SetSkybox", &M::SetSkybox)
        .method("SetSkyBoxExposure", &M::SetSkyBoxExposure)
        .method("SetSkyBoxRotation", &M::SetSkyBoxRotation)
        .method("SetSkyBoxExposureAnim", &M::SetSkyBoxExposureAnim)
        .method("SetSkyBoxRotationAnim", &M::SetSkyBoxRotationAnim)
        .method("StopSkyBoxRotationAnim", &M::StopSkyBoxRotationAnim);
}
} // namespace
