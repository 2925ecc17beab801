#include "engine/runtime/Prefs.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

namespace engine {

namespace {
using Value = std::variant<int, float, std::string>;
struct Store {
    bool loaded = false;
    std::map<std::string, Value> values;
};
Store& store() {
    static Store s;
    return s;
}

void load() {
    auto& s = store();
    if (s.loaded) return;
    s.loaded = true;
    s.values.clear();
    std::string path = Prefs::filePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    auto text = readFile(path);
    if (!text) {
        Log::error("Prefs: cannot read " + path + "; starting empty.");
        return;
    }
    try {
        auto j = nlohmann::json::parse(*text);
        if (!j.is_object()) throw std::runtime_error("top level is not an object");
        for (auto& [key, v] : j.items()) {
            if (!v.is_object() || v.size() != 1) continue;
            if (v.contains("int") && v["int"].is_number_integer()) s.values[key] = v["int"].get<int>();
            else if (v.contains("float") && v["float"].is_number()) s.values[key] = v["float"].get<float>();
            else if (v.contains("string") && v["string"].is_string()) s.values[key] = v["string"].get<std::string>();
        }
    } catch (const std::exception& e) {
        s.values.clear();
        Log::error("Prefs: corrupt file " + path + " (" + e.what() + "); starting empty.");
    }
}
} // namespace

std::string Prefs::filePath() { return Application::persistentDataPath() + "/prefs.json"; }

void Prefs::setInt(const std::string& key, int value) {
    load();
    store().values[key] = value;
}
void Prefs::setFloat(const std::string& key, float value) {
    load();
    store().values[key] = value;
}
void Prefs::setString(const std::string& key, const std::string& value) {
    load();
    store().values[key] = value;
}

int Prefs::getInt(const std::string& key, int def) {
    load();
    auto it = store().values.find(key);
    if (it == store().values.end()) return def;
    auto* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}
float Prefs::getFloat(const std::string& key, float def) {
    load();
    auto it = store().values.find(key);
    if (it == store().values.end()) return def;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}
std::string Prefs::getString(const std::string& key, const std::string& def) {
    load();
    auto it = store().values.find(key);
    if (it == store().values.end()) return def;
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}
bool Prefs::hasKey(const std::string& key) {
    load();
    return store().values.count(key) != 0;
}
void Prefs::deleteKey(const std::string& key) {
    load();
    store().values.erase(key);
}
void Prefs::deleteAll() {
    load();
    store().values.clear();
}

bool Prefs::save() {
    load();
    nlohmann::json j = nlohmann::json::object();
    for (auto& [key, v] : store().values) {
        if (auto* i = std::get_if<int>(&v)) j[key] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&v)) j[key] = {{"float", *f}};
        else j[key] = {{"string", std::get<std::string>(v)}};
    }
    std::string err;
    if (!writeFileAtomic(filePath(), j.dump(1), &err)) {
        Log::error("Prefs: save failed: " + err);
        return false;
    }
    return true;
}

void Prefs::reset() {
    store().loaded = false;
    store().values.clear();
}

} // namespace engine
