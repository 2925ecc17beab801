// Scalars travel as Lua values (JSON null as nil, integers as Lua integers);
// dictionaries and lists as shared objects, so that a script can fill one
// in place and nest it in another.
#include "platform/JsonUtil.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::JsonDictionaryData;
using Client::Library::JsonListData;
using Client::Library::JsonUtil;
using Client::Library::JsonValue;

// A JSON value as a script sees it (local to these registrations).
struct LuaJson {
    JsonValue value;
};
} // namespace

template <>
struct engine::lua::Stack<LuaJson> {
    static void push(lua_State* L, const LuaJson& j) {
        const JsonValue& v = j.value;
        if (v.IsNull()) lua_pushnil(L);
        else if (v.IsBool()) lua_pushboolean(L, v.AsBool());
        else if (v.IsInt()) lua_pushinteger(L, v.AsInt());
        else if (v.IsNumber()) lua_pushnumber(L, v.AsNumber());
        else if (v.IsString()) Stack<std::string>::push(L, v.AsString());
        else if (v.IsDictionary()) Stack<std::shared_ptr<JsonDictionaryData>>::push(L, v.AsDictionary());
        else Stack<std::shared_ptr<JsonListData>>::push(L, v.AsList());
    }
    static LuaJson get(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE: return {};
        case LUA_TBOOLEAN: return {JsonValue(lua_toboolean(L, idx) != 0)};
        case LUA_TNUMBER:
            if (lua_isinteger(L, idx)) return {JsonValue(static_cast<std::int64_t>(lua_tointeger(L, idx)))};
            return {JsonValue(static_cast<double>(lua_tonumber(L, idx)))};
        case LUA_TSTRING: return {JsonValue(Stack<std::string>::get(L, idx))};
        default:
            if (Stack<std::shared_ptr<JsonDictionaryData>>::match(L, idx) == 2)
                return {JsonValue(Stack<std::shared_ptr<JsonDictionaryData>>::get(L, idx))};
            if (Stack<std::shared_ptr<JsonListData>>::match(L, idx) == 2)
                return {JsonValue(Stack<std::shared_ptr<JsonListData>>::get(L, idx))};
            throw ConversionError(std::string("JSON value expected, got ") + luaL_typename(L, idx));
        }
    }
    static int match(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        if (t == LUA_TUSERDATA)
            return Stack<std::shared_ptr<JsonDictionaryData>>::match(L, idx) == 2 ||
                           Stack<std::shared_ptr<JsonListData>>::match(L, idx) == 2
                       ? 2
                       : 0;
        return t == LUA_TTABLE || t == LUA_TFUNCTION || t == LUA_TTHREAD || t == LUA_TLIGHTUSERDATA ? 0 : 1;
    }
};

namespace {
VESK_LUA_BINDINGS(bindJsonUtil) {
    lua.bindClass<JsonDictionaryData>("Client.Library.JsonDictionary")
        .property("Count", [](const JsonDictionaryData& d) { return static_cast<int>(d.items.size()); });
    lua.bindClass<JsonListData>("Client.Library.JsonList").property("Count", [](const JsonListData& l) {
        return static_cast<int>(l.items.size());
    });
    lua.bindClass<JsonUtil>("Client.Library.JsonUtil")
        .staticFunction("Deserialize", [](const std::string& text) { return LuaJson{JsonUtil::Deserialize(text)}; })
        .staticFunction("Serialize", [](const LuaJson& obj) { return JsonUtil::Serialize(obj.value); })
        .staticFunction("createDictionary", [] { return LuaJson{JsonUtil::createDictionary()}; })
        .staticFunction("createList", [] { return LuaJson{JsonUtil::createList()}; })
        .staticFunction("getJsonValue",
                        [](const LuaJson& obj, const std::string& key) {
                            return LuaJson{JsonUtil::getJsonValue(obj.value, key)};
                        })
        .staticFunction("addToDictionary",
                        [](const LuaJson& obj, const std::string& key, const LuaJson& val) {
                            JsonUtil::addToDictionary(obj.value, key, val.value);
                        })
        .staticFunction("addToList",
                        [](const LuaJson& obj, const LuaJson& val) { JsonUtil::addToList(obj.value, val.value); })
        .staticFunction("resetListVal", [](const LuaJson& obj, const LuaJson& val, int index) {
            JsonUtil::resetListVal(obj.value, val.value, index);
        });
}
} // namespace
