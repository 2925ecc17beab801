#include "script/LuaBridge.h"

#include "script/LuaHelper.h"

#include "engine/core/TypeRegistry.h"
#include "engine/lua/CallbackGuard.h"

#include <cstdio>
#include <stdexcept>

VESK_REGISTER_CLASS(Client::Library::LuaBridge, "Client.Library.LuaBridge", Client::Library::Base::IGameModule)

namespace Client::Library {

using engine::lua::CallbackGuard;
using engine::lua::LuaRef;
using engine::lua::LuaTable;

LuaValue LuaValue::At(lua_State* L, int idx) {
    LuaValue v;
    v.Take(L, idx);
    return v;
}

void LuaValue::Take(lua_State* L, int idx) {
    LuaValue& v = *this;
    switch (lua_type(L, idx)) {
    case LUA_TNIL:
    case LUA_TNONE: break;
    case LUA_TBOOLEAN:
        v.m_kind = Kind::Boolean;
        v.m_boolean = lua_toboolean(L, idx) != 0;
        break;
    case LUA_TNUMBER:
        if (lua_isinteger(L, idx)) {
            v.m_kind = Kind::Integer;
            v.m_integer = lua_tointeger(L, idx);
        } else {
            v.m_kind = Kind::Number;
            v.m_number = lua_tonumber(L, idx);
        }
        break;
    case LUA_TSTRING: {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        v.m_kind = Kind::Text;
        v.m_text.assign(s, n);
        break;
    }
    default:
        v.m_kind = Kind::Ref;
        v.m_ref = LuaRef(L, idx);
        break;
    }
}

std::string LuaValue::ToText() const {
    switch (m_kind) {
    case Kind::Nil: return {};
    case Kind::Boolean: return m_boolean ? "true" : "false";
    case Kind::Integer: return std::to_string(m_integer);
    case Kind::Number: {
        // As Lua writes a float: "%.14g", with ".0" when that reads as an integer.
        char buf[64];
        std::snprintf(buf, sizeof buf, LUA_NUMBER_FMT, static_cast<double>(m_number));
        std::string text(buf);
        if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
        return text;
    }
    case Kind::Text: return m_text;
    case Kind::Ref: return m_ref.valid() ? m_ref.toString() : std::string();
    }
    return {};
}

void LuaValue::Push(lua_State* L) const {
    switch (m_kind) {
    case Kind::Nil: lua_pushnil(L); break;
    case Kind::Boolean: lua_pushboolean(L, m_boolean); break;
    case Kind::Integer: lua_pushinteger(L, m_integer); break;
    case Kind::Number: lua_pushnumber(L, m_number); break;
    case Kind::Text: lua_pushlstring(L, m_text.data(), m_text.size()); break;
    case Kind::Ref: m_ref.push(L); break;
    }
}

const LuaValue& LuaResults::at(std::size_t i) const {
    if (i >= m_size) throw std::out_of_range("LuaResults: no value " + std::to_string(i));
    return (*this)[i];
}

LuaValue& LuaResults::Add() {
    ++m_size;
    if (m_size <= kInline) return m_inline[m_size - 1];
    return m_more.emplace_back();
}

namespace {
// (table, name, argument) -> false when the table has no function of that
// name; else true and the function's results. The lookup honours __index.
int callByName(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_gettable(L, 1);
    if (!lua_isfunction(L, -1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, 4);
    lua_pushvalue(L, 3);
    lua_call(L, 1, LUA_MULTRET);
    return lua_gettop(L) - 3;
}
} // namespace

LuaBridge::LuaBridge() { ILuaEntryCaller::Install(this); }

LuaBridge::~LuaBridge() { ILuaEntryCaller::Withdraw(this); }

LuaBridge::TextResults LuaBridge::CallLuaEntry(const std::string& _actionName,
                                               const std::optional<std::string>& _args) {
    Results results = _args ? CallLua(_actionName, std::string_view(*_args)) : CallLua(_actionName);
    TextResults out;
    out.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        out.push_back(results[i].IsNil() ? std::nullopt : std::optional<std::string>(results[i].ToText()));
    return out;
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
    m_anchor = engine::lua::detail::dataOf(helper->Env()->luaState())->anchor;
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
            self->m_anchor.reset();
        },
        LUA_BRIDGE);
}

void LuaBridge::DeInit() {
    if (m_loaded) {
        m_loaded = false;
        m_scriptEnv.reset();
        m_anchor.reset();
    }
    if (auto helper = LuaHelper::Instance()) helper->DeInit();
}

LuaBridge::Results LuaBridge::CallLua(std::string_view _actionName, std::optional<std::string_view> _args) {
    LuaBridge* bridge = m_instance ? m_instance.get() : Instance().get();
    if (bridge && !bridge->m_scriptEnv.isNil() && bridge->m_anchor && bridge->m_anchor->L) {
        try {
            // The table may go during the call: the call keeps its own copy on the stack.
            engine::lua::detail::Call call(*bridge->m_anchor);
            lua_State* L = call.L;
            const int base = lua_gettop(L);
            bridge->m_scriptEnv.push(L);
            lua_pushlstring(L, _actionName.data(), _actionName.size());
            int first = 0; // stack slot of the first result
            if (lua_rawget(L, base + 1) == LUA_TFUNCTION) {
                // Defined by the script itself: called at once.
                if (_args) lua_pushlstring(L, _args->data(), _args->size());
                else lua_pushnil(L);
                call.pcall(1, LUA_MULTRET);
                first = base + 2;
            } else {
                // Read through the metatable (the globals), protected.
                lua_settop(L, base + 1);
                lua_pushcfunction(L, &callByName);
                lua_insert(L, base + 1);
                lua_pushlstring(L, _actionName.data(), _actionName.size());
                if (_args) lua_pushlstring(L, _args->data(), _args->size());
                else lua_pushnil(L);
                call.pcall(3, LUA_MULTRET);
                if (lua_toboolean(L, base + 1)) first = base + 2;
            }
            if (first) {
                Results results;
                const int top = lua_gettop(L);
                for (int i = first; i <= top; ++i) results.Add().Take(L, i);
                return results;
            }
        } catch (...) {
            CallbackGuard::logError("LuaBridge.CallLua " + std::string(_actionName), std::current_exception());
        }
    }
    return Results{LuaValue(std::string())};
}

std::string LuaBridge::ResultText(const Results& _results, std::size_t _index) {
    return _index < _results.size() ? _results[_index].ToText() : std::string();
}

} // namespace Client::Library
