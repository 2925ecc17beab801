#include "engine/resources/Resources.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetLoaders.h"
#include "engine/bundle/BundleFormat.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Memory.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct State {
    std::string root;
    // By folder, kind and name: a change of folder never answers an old folder's asset.
    std::map<std::tuple<std::string, std::string, std::string>, std::shared_ptr<Object>> loaded;
    std::vector<std::pair<std::string, std::string>> loading; // (kind, name); a file that names itself fails
};
State& st() {
    static State s;
    return s;
}

std::string lowerExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return ext;
}

// Rank of a file for a kind (lower is preferred); -1 when it cannot hold that kind.
int rankFor(const std::filesystem::path& p, const std::string& kind, const std::vector<std::string>& extensions) {
    if (kind.empty()) return 0;
    if (extensions.empty()) return AssetLoaders::kindForFile(p.string()) == kind ? 0 : -1;
    auto it = std::find(extensions.begin(), extensions.end(), lowerExtension(p));
    return it == extensions.end() ? -1 : static_cast<int>(it - extensions.begin());
}
} // namespace

void Resources::setRoot(std::string folder) { st().root = std::move(folder); }

std::string Resources::root() {
    if (!st().root.empty()) return st().root;
    return Application::streamingAssetsPath() + "/Resources";
}

bool Resources::isSafePath(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Resources::pathOf(const std::string& name, const std::string& kind) {
    namespace fs = std::filesystem;
    if (!isSafePath(name)) return std::nullopt;
    const fs::path full = fs::path(root()) / name;
    const std::string stem = full.filename().string();
    const std::vector<std::string> extensions = kind.empty() ? std::vector<std::string>{}
                                                             : AssetLoaders::extensions(kind);
    std::error_code ec;
    std::optional<std::pair<int, std::string>> best;
    for (auto it = fs::directory_iterator(full.parent_path(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path p = it->path();
        if (!p.has_extension() || p.stem().string() != stem) continue;
        const int rank = rankFor(p, kind, extensions);
        if (rank < 0) continue;
        std::pair<int, std::string> candidate{rank, p.string()}; // the same file every time
        if (!best || candidate < *best) best = std::move(candidate);
    }
    if (!best) return std::nullopt;
    return best->second;
}

std::shared_ptr<Object> Resources::load(const std::string& name, const std::string& kind) {
    State& s = st();
    if (!kind.empty() && !AssetLoaders::find(kind)) {
        Log::error("Built-in resources: unknown asset kind " + kind);
        return nullptr;
    }
    if (!isSafePath(name)) {
        Log::error("Built-in resources: refused the path \"" + name + "\"");
        return nullptr;
    }
    const std::string folder = root();
    auto cached = [&](const std::string& k) -> std::shared_ptr<Object> {
        auto it = s.loaded.find({folder, k, name});
        if (it == s.loaded.end()) return nullptr;
        if (it->second && !it->second->isDestroyed()) return it->second;
        s.loaded.erase(it);
        return nullptr;
    };
    if (!kind.empty())
        if (auto obj = cached(kind)) return obj;
    auto path = pathOf(name, kind);
    if (!path) return nullptr;
    const std::string k = kind.empty() ? AssetLoaders::kindForFile(*path) : kind;
    if (kind.empty())
        if (auto obj = cached(k)) return obj;
    AssetLoader loader = AssetLoaders::find(k);
    if (!loader) throw BundleError("no loader for asset kind '" + k + "'");
    const auto key = std::make_pair(k, name);
    if (std::find(s.loading.begin(), s.loading.end(), key) != s.loading.end())
        throw BundleError("resource '" + name + "' (" + k + ") refers to itself");
    auto data = readFile(*path);
    if (!data) return nullptr;

    AssetLoadContext ctx;
    ctx.name = name;
    ctx.kind = k;
    ctx.data = std::move(*data);
    const auto slash = name.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    ctx.resolve = [dir](const std::string& other, const std::string& otherKind) -> std::shared_ptr<Object> {
        if (auto obj = Resources::load(other, otherKind)) return obj;
        return dir.empty() ? nullptr : Resources::load(dir + other, otherKind);
    };
    s.loading.push_back(key);
    struct Pop {
        std::vector<std::pair<std::string, std::string>>& list;
        ~Pop() { list.pop_back(); }
    } pop{s.loading};
    std::shared_ptr<Object> obj;
    try {
        obj = loader(ctx);
    } catch (const BundleError&) {
        throw;
    } catch (const std::exception& e) {
        throw BundleError("resource '" + name + "' cannot be decoded: " + e.what());
    }
    if (!obj) return nullptr;
    obj->setName(name);
    s.loaded[{folder, k, name}] = obj;
    return obj;
}

std::shared_ptr<TextAsset> Resources::loadText(const std::string& name) {
    return std::dynamic_pointer_cast<TextAsset>(load(name, AssetKind<TextAsset>::name));
}

std::shared_ptr<ObjectTemplate> Resources::loadTemplate(const std::string& name) {
    try {
        return std::dynamic_pointer_cast<ObjectTemplate>(load(name, AssetKind<ObjectTemplate>::name));
    } catch (const std::exception& e) {
        Log::error(e.what());
        return nullptr;
    }
}

AssetResolver Resources::resolver() {
    return [](const std::string& kind, const std::string& name) { return load(name, kind); };
}

void Resources::unloadAll() { st().loaded.clear(); }

namespace {
// The engine's request to free unused assets reaches this folder and the bundles.
const int g_unusedAssetsHandler = Memory::addUnusedAssetsHandler([] { Resources::unloadUnusedAssets(); });

// Shaders not added to the registry are the files "Shaders/<name>.shader"
// of this folder; a file that does not load gives none, with the reason logged.
const bool g_shaderSource = [] {
    ShaderRegistry::setSource([](const std::string& name) -> std::shared_ptr<Shader> {
        if (name.empty() || !Resources::isSafePath(name)) return nullptr;
        try {
            return Resources::load<Shader>("Shaders/" + name);
        } catch (const std::exception& e) {
            Log::error("the shader " + name + " does not load: " + e.what());
            return nullptr;
        }
    });
    return true;
}();
} // namespace

std::size_t Resources::unloadUnusedAssets() {
    std::size_t freed = 0;
    // A sprite's texture is held by the sprite until the sprite goes.
    for (bool again = true; again;) {
        again = false;
        auto& loaded = st().loaded;
        for (auto it = loaded.begin(); it != loaded.end();) {
            if (it->second.use_count() == 1) {
                it = loaded.erase(it);
                ++freed;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return freed + AssetBundle::releaseUnusedAssets();
}

void Resources::reset() {
    st().loaded.clear();
    st().root.clear();
}

} // namespace engine
