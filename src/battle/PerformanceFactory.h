#pragma once
// The scripts' step factory: the script file "PerformanceFactory.lua" run in
// an environment of its own (a table whose __index is the globals, so names
// it does not define come from the globals), whose function Create(type,
// data) returns the step for a step kind and a record table. The first
// Create loads the file; Destroy forgets it, so the next Create loads it
// afresh.
//
// A factory whose file defines no function Create (or could not be read or
// run: the Lua host logs why) cannot make steps: Create raises an error
// naming the file, and keeps the environment until Destroy.
#include "battle/BattleDef.h"
#include "battle/IPerformanceBase.h"

#include "engine/lua/Lua.h"

#include <memory>

namespace Client::Library {

class PerformanceFactory {
public:
    // The chunk name of the factory script.
    static constexpr const char* __LUA_ACTION_FACOTRY = "PerformanceFactory";
    static constexpr const char* FileName = "PerformanceFactory.lua";

    // The step the scripts make for type and data (a record's table, or
    // nil): a script table as its record view, a group made by the scripts
    // as itself, nil as absent. The scripts' errors reach the caller.
    static std::shared_ptr<IPerformanceBase> Create(PerformanceType type, const engine::lua::LuaRef& data);
    static void Destroy();

    // The environment of the loaded factory; nil when none (tests).
    static const engine::lua::LuaTable& Environment() { return m_luaFactory; }

private:
    static inline engine::lua::LuaTable m_luaFactory;
    static inline engine::lua::LuaFunction m_getActionDelegate;
};

} // namespace Client::Library
