/*
 * Registers the playback manager with Lua, giving scripts the singleton, its playback controls and
 * the Status values by name. The readers for the current status, queue, step and callback are not
 * bound here.
 */
#include "battle/BattlePerformanceMgr.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindBattlePerformanceMgr) {
    using Client::Library::BattlePerformanceMgr;
    using S = BattlePerformanceMgr::Status;
    // DeInit has the same effect as Clear, which is all it calls; both names are offered to
    // scripts.
    lua.bindClass<BattlePerformanceMgr>("Client.Library.BattlePerformanceMgr")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return BattlePerformanceMgr::Instance(); })
        .enumeration<S>("Status",
                        {{"Wait", S::Wait}, {"Start", S::Start}, {"Cancel", S::Cancel}, {"Completed", S::Completed}})
        .method("Enqueue", &BattlePerformanceMgr::Enqueue)
        .method("Execute", &BattlePerformanceMgr::Execute)
        .method("Quick", &BattlePerformanceMgr::Quick)
        .method("Cancel", &BattlePerformanceMgr::Cancel)
        .method("Pause", &BattlePerformanceMgr::Pause)
        .method("Continue", &BattlePerformanceMgr::Continue)
        .method("Clear", &BattlePerformanceMgr::Clear)
        .method("DeInit", &BattlePerformanceMgr::DeInit)
        .method("Initialize", &BattlePerformanceMgr::Initialize);
}
} // namespace
