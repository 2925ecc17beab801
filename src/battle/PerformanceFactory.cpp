/*
 * Turns a step kind and its record into a step by calling the script function Create. The
 * environment and the function are static, so one pair serves all callers until Destroy or until
 * its Lua state closes. The script's result is then sorted into nil, a table or a bound step.
 */
#include "battle/PerformanceFactory.h"

#include "battle/BattleDataLua.h"
#include "script/LuaHelper.h"

#include <stdexcept>
#include <string>

namespace Client::Library {

using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using engine::lua::LuaTable;

std::shared_ptr<IPerformanceBase> PerformanceFactory::Create(PerformanceType type, const LuaRef& data) {
    // An environment of a Lua state that has since closed is loaded again.
    if (m_luaFactory.isNil() || !m_luaFactory.valid()) {
        // Dropped before loading, so a file that lacks Create cannot leave the function of an
        // earlier environment in place.
        m_getActionDelegate = {};
        auto helper = LuaHelper::Instance();
        if (!helper) throw std::logic_error("PerformanceFactory.Create: there is no Lua host");
        m_luaFactory = helper->NewTable();
        {
            LuaTable meta = helper->NewTable();
            meta.rawSet("__index", helper->Global());
            m_luaFactory.setMetatable(meta);
        }
        helper->LoadFile(m_luaFactory, FileName, nullptr, __LUA_ACTION_FACOTRY);
        // A raw read skips the metatable, so a global that happens to be named Create is not taken
        // for the factory's.
        LuaRef create = m_luaFactory.rawGet("Create");
        if (create.isFunction()) m_getActionDelegate = LuaFunction(create);
    }
    if (m_getActionDelegate.isNil())
        throw std::runtime_error(std::string("PerformanceFactory.Create: \"") + FileName +
                                 "\" defines no function Create");
    LuaRef step = m_getActionDelegate.call<LuaRef>(static_cast<int>(type), data);
    if (step.isNil()) return nullptr;
    if (step.isTable()) return std::make_shared<PerformanceView>(LuaTable(step));
    // A value that is neither nil nor a table must hold a bound step; the rethrown error adds the
    // step kind and the Lua type found.
    try {
        return step.as<std::shared_ptr<IPerformanceBase>>();
    } catch (const engine::lua::ConversionError&) {
        throw engine::lua::ConversionError("PerformanceFactory.Create: the step made for type " +
                                           std::to_string(static_cast<int>(type)) + " is a " + step.typeName() +
                                           ", not a step");
    }
}

void PerformanceFactory::Destroy() {
    m_getActionDelegate = {};
    m_luaFactory = {};
}

} // namespace Client::Library
