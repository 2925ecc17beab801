/*
 * Binds the battle camera's view methods and row masks for the Lua scripts. Scripts call InitRoot
 * and AddUINode to supply the root and groups that the later view calls work on. The C++ getters
 * for the size factor and the current target are not bound, so scripts cannot read that state
 * back.
 */
#include "battle/BattleCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindBattleCamera) {
    using Client::Library::BattleCamera;
    lua.bindClass<BattleCamera>("Client.Library.BattleCamera")
        .base<engine::Component>()
        .constant("FRONT_BIT", BattleCamera::FRONT_BIT)
        .constant("BACK_BIT", BattleCamera::BACK_BIT)
        .method("InitRoot", &BattleCamera::InitRoot)
        .method("AddUINode", &BattleCamera::AddUINode)
        .method("SetView", &BattleCamera::SetView)
        .method("EnemyCastView", &BattleCamera::EnemyCastView)
        .method("HitEnemyView", &BattleCamera::HitEnemyView)
        .method("PlayBattleStartAnim", &BattleCamera::PlayBattleStartAnim)
        .method("PlayBossEnterAnim", &BattleCamera::PlayBossEnterAnim)
        .method("RevertCamera", &BattleCamera::RevertCamera)
        .method("Clear", &BattleCamera::Clear);
}
} // namespace
