/*
 * Gives Lua scripts the file, JSON, scene and screenshot members of Utils, and defines how Lua
 * values and JSON documents turn into each other. A LuaJson argument is built through toJson
 * before the bound function runs, and a LuaJson result becomes Lua tables through pushJson
 * afterwards, so the functions themselves handle finished documents. JSON text passes
 * JsonUtil::CheckText before it is parsed. In the other direction toJson throws on values without
 * a JSON form, which happens before WriteJson touches the file.
 */
#include "script/Utils.h"

#include "engine/lua/Lua.h"

#include <cmath>

namespace {
using Client::Library::FileEntry;
using Client::Library::Utils;
using Json = nlohmann::ordered_json;

// A Lua value as JSON and back: tables with the keys 1..n only are arrays,
// other tables objects (number keys as text), nil is null.
struct LuaJson {
    Json value;
};
} // namespace

// Lets LuaJson stand as a parameter or result type of a bound function. The document is a full
// copy, so later changes to the Lua table do not reach it.
template <>
struct engine::lua::Stack<LuaJson> {
    static void push(lua_State* L, const LuaJson& v) { pushJson(L, v.value, 0); }
    // toJson pushes keys and values while it reads, so a relative index such as -1 would soon
    // point elsewhere; it is made absolute first.
    static LuaJson get(lua_State* L, int idx) { return LuaJson{toJson(L, lua_absindex(L, idx), 0)}; }
    // Accepts whatever is on the stack; unsupported kinds are turned down later by toJson, with a
    // message that names them.
    static int match(lua_State*, int) { return 1; }

    // Leaves exactly one new value on the stack, which lua_rawseti and lua_rawset below rely on.
    // While a child is built, its table and, for objects, its key stay on the stack, hence the
    // slots reserved at each level.
    static void pushJson(lua_State* L, const Json& j, int depth) {
        if (!lua_checkstack(L, 3)) throw engine::lua::LuaError("JSON too deep for the Lua stack");
        switch (j.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: lua_pushnil(L); break;
        case Json::value_t::boolean: lua_pushboolean(L, j.get<bool>()); break;
        case Json::value_t::number_integer: lua_pushinteger(L, j.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned:
            lua_pushinteger(L, static_cast<lua_Integer>(j.get<std::uint64_t>()));
            break;
        case Json::value_t::number_float: lua_pushnumber(L, j.get<double>()); break;
        case Json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case Json::value_t::array: {
            lua_createtable(L, static_cast<int>(j.size()), 0);
            lua_Integer i = 0;
            for (const auto& e : j) {
                pushJson(L, e, depth + 1);
                // The index advances for null elements too: [1,null,3] puts 3 at index 3 and
                // leaves index 2 empty.
                lua_rawseti(L, -2, ++i);
            }
            break;
        }
        case Json::value_t::object:
        case Json::value_t::binary: {
            lua_createtable(L, 0, static_cast<int>(j.size()));
            // A binary value shares this branch but has no members to copy, so it becomes an empty
            // table.
            if (j.is_object())
                for (const auto& [k, e] : j.items()) {
                    lua_pushlstring(L, k.data(), k.size());
                    pushJson(L, e, depth + 1);
                    // Storing nil creates no entry, so a member whose value is null is absent from
                    // the Lua table.
                    lua_rawset(L, -3);
                }
            break;
        }
        }
    }

    static Json toJson(lua_State* L, int idx, int depth) {
        // The root has depth 0 and a value at depth 101 throws whatever its type, so a table that
        // contains itself ends here instead of recursing forever.
        if (depth > 100) throw engine::lua::ConversionError("table nested too deep (or cyclic) for JSON");
        switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE: return nullptr;
        case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
        case LUA_TNUMBER:
            // The number's subtype decides: 3 stays an integer, while 3.0 stays a float and is
            // written as 3.0.
            if (lua_isinteger(L, idx)) return static_cast<std::int64_t>(lua_tointeger(L, idx));
            // Without this check the JSON library would write such a number as null.
            if (!std::isfinite(lua_tonumber(L, idx)))
                throw engine::lua::ConversionError("a NaN or infinite number has no JSON form");
            return lua_tonumber(L, idx);
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, idx, &n);
            return std::string(s, n);
        }
        case LUA_TTABLE: break;
        default: throw engine::lua::ConversionError(std::string("a ") + luaL_typename(L, idx) + " has no JSON form");
        }
        if (!lua_checkstack(L, 4)) throw engine::lua::LuaError("table too deep for the Lua stack");
        // For a table with gaps the raw length may be any border, so it is only a candidate that
        // the walk below has to confirm.
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
        lua_Integer count = 0;
        bool arrayKeys = true;
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            ++count;
            if (!lua_isinteger(L, -2) || lua_tointeger(L, -2) < 1 || lua_tointeger(L, -2) > n) arrayKeys = false;
            lua_pop(L, 1);
        }
        // Keys are distinct, so n integer keys within 1..n must be exactly 1..n. {10,20} gives n =
        // 2 and count = 2, an array; {10,20,x=1} gives count = 3, an object with the members 1, 2
        // and x. An empty table becomes an empty object.
        if (arrayKeys && count == n && n > 0) {
            Json arr = Json::array();
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, i);
                arr.push_back(toJson(L, lua_gettop(L), depth + 1));
                lua_pop(L, 1);
            }
            return arr;
        }
        Json obj = Json::object();
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            std::string key;
            if (lua_type(L, -2) == LUA_TSTRING) {
                std::size_t kn = 0;
                const char* k = lua_tolstring(L, -2, &kn);
                key.assign(k, kn);
            } else if (lua_type(L, -2) == LUA_TNUMBER) {
                lua_pushvalue(L, -2);
                key = lua_tostring(L, -1); // a copy: the original key stays a number for lua_next
                lua_pop(L, 1);
            } else {
                std::string kind = luaL_typename(L, -2);
                // Drops the value and the key of the unfinished walk before throwing.
                lua_pop(L, 2);
                throw engine::lua::ConversionError("a " + kind + " key has no JSON form");
            }
            // The number key 1 and the text key "1" name the same member; the one lua_next
            // delivers last stays.
            obj[key] = toJson(L, lua_gettop(L), depth + 1);
            lua_pop(L, 1);
        }
        return obj;
    }
};

namespace {
// Registers FileEntry and the Utils members for scripts. LoadScene wraps the script's message as a
// LuaRef inside std::any, so a receiver has to ask for that type.
VESK_LUA_BINDINGS(bindUtilsFiles) {
    lua.bindClass<FileEntry>("Client.Library.FileEntry")
        .field("FullName", &FileEntry::FullName)
        .field("Name", &FileEntry::Name)
        .field("Extension", &FileEntry::Extension)
        .field("DirectoryName", &FileEntry::DirectoryName)
        .field("Length", &FileEntry::Length);
    lua.bindClass<Utils>("Client.Library.Utils")
        .staticProperty("StreamingAssetsDir", [] { return Utils::StreamingAssetsDir(); })
        .constant("EPS", Utils::EPS)
        .staticFunction("FromJson",
                        [](const std::string& json) {
                            Client::Library::JsonUtil::CheckText(json); // before the tables, which are made recursively
                            return LuaJson{Json::parse(json)};
                        })
        .staticFunction("ToJson",
                        [](const LuaJson& obj) -> std::optional<std::string> {
                            if (obj.value.is_null()) return std::nullopt;
                            // dump throws when a string is not valid UTF-8, which Lua strings need
                            // not be.
                            return obj.value.dump();
                        })
        .staticFunction("LoadJson",
                        [](const std::string& fileName) {
                            const std::string text = Utils::ReadAllText(fileName, "LoadJson");
                            Client::Library::JsonUtil::CheckText(text);
                            return LuaJson{Json::parse(text)};
                        })
        .staticFunction("WriteJson",
                        [](const LuaJson& obj, const std::string& fileName) {
                            // A nil obj writes nothing, so an existing file keeps its content.
                            if (!obj.value.is_null()) Utils::WriteAllText(obj.value.dump(), fileName, "WriteJson");
                        })
        .staticFunction("SaveText", &Utils::SaveText)
        .staticFunction("LoadText", &Utils::LoadText)
        .staticFunction("ForeachFile", &Utils::ForeachFile)
        .staticFunction("LoadScene",
                        [](const std::string& name, engine::lua::LuaRef msg) { Utils::LoadScene(name, std::any(msg)); })
        .staticFunction("ScreenShotToPNG", &Utils::ScreenShotToPNG)
        .staticFunction("ExecuteSync", &Utils::ExecuteSync)
        .staticFunction("RunProcessSync", &Utils::RunProcessSync)
        .staticFunction("RunProcessSyncWithResult", &Utils::RunProcessSyncWithResult);
}
} // namespace
