#include "engine/resources/Resources.h"

#include "engine/bundle/AssetLoaders.h"
#include "engine/bundle/BundleFormat.h"
#include "engine/core/FileUtil.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {
std::string& rootFolder() {
    static std::string r;
    return r;
}

bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}
} // namespace

void Resources::setRoot(std::string folder) { rootFolder() = std::move(folder); }
const std::string& Resources::root() { return rootFolder(); }
void Resources::reset() { rootFolder().clear(); }

std::optional<std::string> Resources::pathOf(const std::string& name, const std::string& kind) {
    namespace fs = std::filesystem;
    if (rootFolder().empty() || !safeName(name)) return std::nullopt;
    fs::path full = fs::path(rootFolder()) / name;
    fs::path dir = full.parent_path();
    std::string stem = full.filename().string();
    std::error_code ec;
    std::vector<std::string> matches;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        fs::path p = it->path();
        if (p.stem().string() != stem || !p.has_extension()) continue;
        if (!kind.empty() && AssetLoaders::kindForFile(p.string()) != kind) continue;
        matches.push_back(p.string());
    }
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end()); // the same file every time
    return matches.front();
}

std::shared_ptr<Asset> Resources::load(const std::string& name, const std::string& kind) {
    auto path = pathOf(name, kind);
    if (!path) return nullptr;
    auto data = readFile(*path);
    if (!data) return nullptr;
    std::string k = AssetLoaders::kindForFile(*path);
    AssetLoader loader = AssetLoaders::find(k);
    if (!loader) throw BundleError("no loader for asset kind '" + k + "'");
    AssetLoadContext ctx;
    ctx.name = std::filesystem::path(name).filename().string();
    ctx.kind = k;
    ctx.data = std::move(*data);
    std::string base = name.substr(0, name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    ctx.resolve = [base](const std::string& other, const std::string& otherKind) { return Resources::load(base + other, otherKind); };
    try {
        return loader(ctx);
    } catch (const BundleError&) {
        throw;
    } catch (const std::exception& e) {
        throw BundleError("resource '" + name + "' cannot be decoded: " + e.what());
    }
}

std::shared_ptr<TextAsset> Resources::loadText(const std::string& name) {
    return std::dynamic_pointer_cast<TextAsset>(load(name, AssetKind::Text));
}

} // namespace engine
