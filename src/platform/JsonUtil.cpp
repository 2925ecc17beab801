#include "platform/JsonUtil.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace Client::Library {

namespace {

JsonValue fromJson(const nlohmann::ordered_json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: return {};
    case nlohmann::json::value_t::boolean: return j.get<bool>();
    case nlohmann::json::value_t::number_integer: return j.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        return static_cast<double>(u);
    }
    case nlohmann::json::value_t::number_float: return j.get<double>();
    case nlohmann::json::value_t::string: return j.get<std::string>();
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
    case nlohmann::json::value_t::binary: break;
    }
    throw JsonCastError("JSON value of an unsupported kind");
}

// depth counts the containers open around v, v included once it is one.
nlohmann::ordered_json toJson(const JsonValue& v, int depth = 1) {
    if ((v.IsDictionary() || v.IsList()) && depth > JsonUtil::MaxDepth) JsonUtil::ThrowTooDeep();
    if (v.IsNull()) return nullptr;
    if (v.IsBool()) return v.AsBool();
    if (v.IsInt()) return v.AsInt();
    if (v.IsNumber()) {
        const double d = v.AsNumber();
        if (!std::isfinite(d)) JsonUtil::ThrowNotFinite(d);
        return d;
    }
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

void JsonUtil::ThrowNotFinite(double value) {
    const char* name = std::isnan(value) ? "NaN" : value > 0 ? "infinity" : "-infinity";
    throw JsonNumberError(std::string("JSON has no form for the number ") + name);
}

void JsonUtil::CheckText(std::string_view text) {
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw nlohmann::json::parse_error::create(
            101, nul + 1, "syntax error while parsing value - unexpected NUL byte; JSON text holds none", nullptr);
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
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
    CheckText(jsonStr);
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
    if (index >= 0 && static_cast<std::size_t>(index) < items.size()) items[static_cast<std::size_t>(index)] = val;
    else items.push_back(val);
}

} // namespace Client::Library
