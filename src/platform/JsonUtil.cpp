#include "platform/JsonUtil.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Client::Library {

namespace {

JsonValue fromJson(const nlohmann::ordered_json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return {};
    case nlohmann::json::value_t::boolean:
        return j.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return j.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        return static_cast<double>(u);
    }
    case nlohmann::json::value_t::number_float:
        return j.get<double>();
    case nlohmann::json::value_t::string:
        return j.get<std::string>();
    case nlohmann::json::value_t::object: {
        auto d = std::make_shared<JsonDictionaryData>();
        for (auto it = j.begin(); it != j.end(); ++it) d->set(it.key(), fromJson(it.value()));
        return JsonValue(d);
    }
    case nlohmann::json::value_t::array: {
        auto l = std::make_shared<JsonListData>();
        l->items.reserve(j.size());
        for (const auto& v : j) l->items.push_back(fromJson(v));
        return JsonValue(l);
    }
    case nlohmann::json::value_t::binary:
        break;
    }
    throw JsonCastError("JSON value of an unsupported kind");
}

// depth counts the containers open around v, v included once it is one.
nlohmann::ordered_json toJson(const JsonValue& v, int depth = 1) {
    if ((v.IsDictionary() || v.IsList()) && depth > JsonUtil::MaxDepth) JsonUtil::ThrowTooDeep();
    if (v.IsNull()) return nullptr;
    if (v.IsBool()) return v.AsBool();
    if (v.IsInt()) return v.AsInt();
    if (v.IsNumber()) return v.AsNumber();
    if (v.IsString()) return v.AsString();
    if (v.IsDictionary()) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (const auto& [k, item] : v.AsDictionary()->items) o[k] = toJson(item, depth + 1);
        return o;
    }
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto& item : v.AsList()->items) a.push_back(toJson(item, depth + 1));
    return a;
}

const JsonValue::Dictionary& dictionaryOf(const JsonValue& v) {
    if (v.IsNull()) throw JsonNullReferenceError("JsonUtil: the dictionary is null");
    return v.AsDictionary();
}

const JsonValue::List& listOf(const JsonValue& v) {
    if (v.IsNull()) throw JsonNullReferenceError("JsonUtil: the list is null");
    return v.AsList();
}

} // namespace

void JsonUtil::ThrowTooDeep() {
    throw JsonDepthError("JSON nested deeper than " + std::to_string(MaxDepth) +
                         " levels of objects and arrays (or a container inside itself)");
}

void JsonUtil::CheckDepth(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > MaxDepth) ThrowTooDeep();
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
}

void JsonValue::ReleaseAll(std::vector<JsonValue>& values) {
    std::vector<JsonValue> pending = std::move(values);
    values.clear();
    while (!pending.empty()) {
        JsonValue v = std::move(pending.back());
        pending.pop_back();
        // A container held only here gives up its items before it goes, so
        // its destructor finds nothing to recurse into.
        if (auto* d = std::get_if<Dictionary>(&v.m_value); d && *d && d->use_count() == 1) {
            for (auto& item : (*d)->items) pending.push_back(std::move(item.second));
            (*d)->items.clear();
        } else if (auto* l = std::get_if<List>(&v.m_value); l && *l && l->use_count() == 1) {
            for (auto& item : (*l)->items) pending.push_back(std::move(item));
            (*l)->items.clear();
        }
    }
}

JsonDictionaryData::~JsonDictionaryData() {
    if (items.empty()) return;
    std::vector<JsonValue> values;
    values.reserve(items.size());
    for (auto& item : items) values.push_back(std::move(item.second));
    items.clear();
    JsonValue::ReleaseAll(values);
}

JsonListData::~JsonListData() {
    if (!items.empty()) JsonValue::ReleaseAll(items);
}

bool JsonValue::IsNull() const {
    if (std::holds_alternative<std::nullptr_t>(m_value)) return true;
    if (auto d = std::get_if<Dictionary>(&m_value)) return !*d;
    if (auto l = std::get_if<List>(&m_value)) return !*l;
    return false;
}

bool JsonValue::AsBool() const {
    if (!IsBool()) throw JsonCastError("JSON value is not a bool");
    return std::get<bool>(m_value);
}

std::int64_t JsonValue::AsInt() const {
    if (!IsInt()) throw JsonCastError("JSON value is not an integer");
    return std::get<std::int64_t>(m_value);
}

double JsonValue::AsNumber() const {
    if (IsInt()) return static_cast<double>(std::get<std::int64_t>(m_value));
    if (!IsNumber()) throw JsonCastError("JSON value is not a number");
    return std::get<double>(m_value);
}

const std::string& JsonValue::AsString() const {
    if (!IsString()) throw JsonCastError("JSON value is not a string");
    return std::get<std::string>(m_value);
}

const JsonValue::Dictionary& JsonValue::AsDictionary() const {
    if (!IsDictionary()) throw JsonCastError("JSON value is not a dictionary");
    return std::get<Dictionary>(m_value);
}

const JsonValue::List& JsonValue::AsList() const {
    if (!IsList()) throw JsonCastError("JSON value is not a list");
    return std::get<List>(m_value);
}

const JsonValue* JsonDictionaryData::find(const std::string& key) const {
    for (const auto& [k, v] : items)
        if (k == key) return &v;
    return nullptr;
}

void JsonDictionaryData::set(const std::string& key, JsonValue value) {
    for (auto& [k, v] : items)
        if (k == key) {
            v = std::move(value);
            return;
        }
    items.emplace_back(key, std::move(value));
}

JsonValue JsonUtil::Deserialize(const std::string& jsonStr) {
    CheckDepth(jsonStr);
    return fromJson(nlohmann::ordered_json::parse(jsonStr));
}

std::string JsonUtil::Serialize(const JsonValue& obj) { return toJson(obj).dump(); }

JsonValue JsonUtil::createDictionary() { return JsonValue(std::make_shared<JsonDictionaryData>()); }

JsonValue JsonUtil::createList() { return JsonValue(std::make_shared<JsonListData>()); }

JsonValue JsonUtil::getJsonValue(const JsonValue& jsonObj, const std::string& key) {
    const JsonValue* v = dictionaryOf(jsonObj)->find(key);
    return v ? *v : JsonValue();
}

void JsonUtil::addToDictionary(const JsonValue& jsonObj, const std::string& key, const JsonValue& val) {
    dictionaryOf(jsonObj)->set(key, val);
}

void JsonUtil::addToList(const JsonValue& jsonObj, const JsonValue& val) { listOf(jsonObj)->items.push_back(val); }

void JsonUtil::resetListVal(const JsonValue& jsonObj, const JsonValue& val, int index) {
    auto& items = listOf(jsonObj)->items;
    if (index >= 0 && static_cast<std::size_t>(index) < items.size())
        items[static_cast<std::size_t>(index)] = val;
    else
        items.push_back(val);
}

} // namespace Client::Library

// ---- offered to Lua ----
// Scalars travel as Lua values (JSON null as nil, integers as Lua integers);
// dictionaries and lists as shared objects, so that a script can fill one
// in place and nest it in another.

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
    lua.bindClass<JsonListData>("Client.Library.JsonList")
        .property("Count", [](const JsonListData& l) { return static_cast<int>(l.items.size()); });
    lua.bindClass<JsonUtil>("Client.Library.JsonUtil")
        .staticFunction("Deserialize", [](const std::string& text) { return LuaJson{JsonUtil::Deserialize(text)}; })
        .staticFunction("Serialize", [](const LuaJson& obj) { return JsonUtil::Serialize(obj.value); })
        .staticFunction("createDictionary", [] { return LuaJson{JsonUtil::createDictionary()}; })
        .staticFunction("createList", [] { return LuaJson{JsonUtil::createList()}; })
        .staticFunction("getJsonValue", [](const LuaJson& obj, const std::string& key) {
            return LuaJson{JsonUtil::getJsonValue(obj.value, key)};
        })
        .staticFunction("addToDictionary", [](const LuaJson& obj, const std::string& key, const LuaJson& val) {
            JsonUtil::addToDictionary(obj.value, key, val.value);
        })
        .staticFunction("addToList",
                        [](const LuaJson& obj, const LuaJson& val) { JsonUtil::addToList(obj.value, val.value); })
        .staticFunction("resetListVal", [](const LuaJson& obj, const LuaJson& val, int index) {
            JsonUtil::resetListVal(obj.value, val.value, index);
        });
}
} // namespace

