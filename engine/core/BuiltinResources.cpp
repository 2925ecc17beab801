#include "engine/core/BuiltinResources.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"

#include <map>
#include <vector>

namespace engine {

namespace {
struct Kind {
    std::string extension;
    BuiltinResources::Loader loader;
};
struct State {
    std::string root;
    std::map<std::string, Kind> kinds;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Object>> loaded;
    std::vector<std::pair<std::string, std::string>> loading; // a file that refers to itself fails
};
State& st() {
    static State s;
    return s;
}

std::shared_ptr<Object> loadTemplateBytes(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    try {
        auto t = ObjectTemplate::read(bytes, BuiltinResources::resolver(), path);
        return t;
    } catch (const TemplateError& e) {
        Log::error(e.what());
        return nullptr;
    }
}

struct TemplateKind {
    TemplateKind() { BuiltinResources::registerKind("ObjectTemplate", ".json", &loadTemplateBytes); }
} s_templateKind;
} // namespace

void BuiltinResources::setRoot(std::string folder) { st().root = std::move(folder); }

std::string BuiltinResources::root() {
    if (!st().root.empty()) return st().root;
    return Application::streamingAssetsPath() + "/Resources";
}

void BuiltinResources::registerKind(const std::string& kind, const std::string& extension, Loader loader) {
    st().kinds[kind] = Kind{extension, std::move(loader)};
}

bool BuiltinResources::isSafePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::shared_ptr<Object> BuiltinResources::load(const std::string& path, const std::string& kind) {
    State& s = st();
    auto k = s.kinds.find(kind);
    if (k == s.kinds.end()) {
        Log::error("Built-in resources: unknown asset kind " + kind);
        return nullptr;
    }
    if (!isSafePath(path)) {
        Log::error("Built-in resources: refused the path \"" + path + "\"");
        return nullptr;
    }
    auto key = std::make_pair(kind, path);
    if (auto it = s.loaded.find(key); it != s.loaded.end()) {
        if (it->second && !it->second->isDestroyed()) return it->second;
        s.loaded.erase(it);
    }
    for (const auto& l : s.loading)
        if (l == key) {
            Log::error("Built-in resources: \"" + path + "\" refers to itself");
            return nullptr;
        }
    auto bytes = readFile(root() + "/" + path + k->second.extension);
    if (!bytes) return nullptr;
    std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
    s.loading.push_back(key);
    std::shared_ptr<Object> obj;
    try {
        obj = k->second.loader(data, path);
    } catch (...) {
        s.loading.pop_back();
        throw;
    }
    s.loading.pop_back();
    if (!obj) return nullptr;
    obj->setName(path);
    s.loaded[key] = obj;
    return obj;
}

std::shared_ptr<ObjectTemplate> BuiltinResources::loadTemplate(const std::string& path) {
    return std::dynamic_pointer_cast<ObjectTemplate>(load(path, "ObjectTemplate"));
}

AssetResolver BuiltinResources::resolver() {
    return [](const std::string& kind, const std::string& name) { return load(name, kind); };
}

void BuiltinResources::unloadAll() { st().loaded.clear(); }

void BuiltinResources::reset() {
    st().loaded.clear();
    st().root.clear();
}

} // namespace engine
