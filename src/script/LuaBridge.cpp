#include "script/LuaBridge.h"

#include "script/LuaCallbackGuard.h"
#include "script/LuaHelper.h"

#include "engine/core/TypeRegistry.h"

VESK_REGISTER_CLASS(Client::Library::LuaBridge, "Client.Library.LuaBridge", Client::Library::Base::IGameModule)

namespace Client::Library {

using engine::lua::LuaError;
using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using engine::lua::LuaTable;

std::string LuaValue::ToText() const {
    if (m_isText) return m_text;
    if (!m_value.valid()) return {};
    if (m_value.type() == LUA_TBOOLEAN) return m_value.toBoolean() ? "true" : "false";
    if (auto text = m_value.toText()) return *text;
    return m_value.toString();
}

void LuaBridge::Init() { LoadLuaFile(); }

void LuaBridge::LoadLuaFile() {
    if (m_loaded) return;
    m_loaded = true;
    auto helper = LuaHelper::Instance();
    if (!helper) {
        m_loaded = false;
        return;
    }
    helper->Init();
    m_scriptEnv = helper->NewTable();
    {
        LuaTable meta = helper->NewTable();
        meta.set("__index", helper->Global());
        m_scriptEnv.setMetatable(meta);
    }
    m_scriptEnv.set("self", shared_from_this());
    std::weak_ptr<LuaBridge> weak = weak_from_this();
    helper->LoadFile(
        m_scriptEnv, FILE_BRIDGE,
        [weak](bool _hasFile, const std::optional<LuaHelper::Results>&) {
            auto self = weak.lock();
            if (!self || _hasFile) return;
            self->m_loaded = false;
            self->m_scriptEnv.reset();
        },
        LUA_BRIDGE);
}

void LuaBridge::DeInit() {
    if (m_loaded) {
        m_loaded = false;
        m_scriptEnv.reset();
    }
    if (auto helper = LuaHelper::Instance()) helper->DeInit();
}

LuaFunction LuaBridge::GetLuaAction(const std::string& _actionName) const {
    if (m_scriptEnv.isNil()) return {};
    LuaRef value = m_scriptEnv.get<LuaRef>(_actionName);
    if (!value.isFunction()) return {};
    return LuaFunction(value);
}

LuaBridge::Results LuaBridge::CallLua(const std::string& _actionName, const std::optional<std::string>& _args) {
    auto bridge = Instance();
    if (bridge) {
        try {
            // The script table may go during the call: keep it meanwhile.
            const LuaTable keep = bridge->m_scriptEnv;
            if (LuaFunction fn = bridge->GetLuaAction(_actionName); !fn.isNil()) {
                std::vector<LuaRef> values = fn.callMulti(_args);
                Results results;
                results.reserve(values.size());
                for (auto& v : values) results.emplace_back(std::move(v));
                return results;
            }
        } catch (const LuaError& e) {
            LuaCallbackGuard::LogLuaError("LuaBridge.CallLua " + _actionName, e);
        }
    }
    return Results{LuaValue(std::string())};
}

std::string LuaBridge::ResultText(const Results& _results, std::size_t _index) {
    return _index < _results.size() ? _results[_index].ToText() : std::string();
}

} // namespace Client::Library

// ---- offered to Lua ----
namespace {
VESK_LUA_BINDINGS(bindLuaBridge) {
    using Client::Library::LuaBridge;
    lua.bindClass<LuaBridge>("Client.Library.LuaBridge")
        .staticProperty("Instance", [] { return LuaBridge::Instance(); })
        .constant("__LUA_BRIDGE", std::string(LuaBridge::LUA_BRIDGE))
        .constant("__FILE_BRIDGE", std::string(LuaBridge::FILE_BRIDGE))
        .staticFunction("CallLua", [](const std::string& name) { return LuaBridge::CallLua(name); })
        .staticFunction("CallLua", [](const std::string& name, const std::optional<std::string>& args) {
            return LuaBridge::CallLua(name, args);
        })
        .method("Init", &LuaBridge::Init)
        .method("DeInit", &LuaBridge::DeInit)
        .method("Initialize", &LuaBridge::Initialize)
        .method("ModuleUpdate", &LuaBridge::ModuleUpdate)
        .method("ModuleLateUpdate", &LuaBridge::ModuleLateUpdate)
        .method("ModuleFixedUpdate", &LuaBridge::ModuleFixedUpdate)
        .method("OnShutdown", &LuaBridge::OnShutdown)
        .method("OnRestart", &LuaBridge::OnRestart)
        .property("Priority", &LuaBridge::Priority)
        .property("ShutDownPriority", &LuaBridge::ShutDownPriority)
        .property("RestartPriority", &LuaBridge::RestartPriority)
        .property("EnableUpdate", &LuaBridge::EnableUpdate)
        .property("EnableRestart", &LuaBridge::EnableRestart);
}
} // namespace
