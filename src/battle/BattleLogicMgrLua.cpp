/*
 * Exposes BattleLogicMgr to Lua as a game module, with an Instance property that scripts use to
 * reach the singleton and call SetData.
 */
#include "battle/BattleLogicMgr.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindBattleLogicMgr) {
    using Client::Library::BattleLogicMgr;
    lua.bindClass<BattleLogicMgr>("Client.Library.BattleLogicMgr")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return BattleLogicMgr::Instance(); })
        .method("SetData", &BattleLogicMgr::SetData)
        .method("Initialize", &BattleLogicMgr::Initialize);
}
} // namespace
