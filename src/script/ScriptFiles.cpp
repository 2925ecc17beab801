#include "script/ScriptFiles.h"

#include "core/LogUtils.h"
#include "script/UtilsFiles.h"

#include "engine/runtime/Application.h"

#include <filesystem>

namespace Client::Library {

namespace {
namespace fs = std::filesystem;

// Absolute, with "." and ".." resolved and links of the existing part followed.
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) return {};
    fs::path canon = fs::weakly_canonical(abs, ec);
    return ec ? abs.lexically_normal() : canon;
}

bool inside(const fs::path& p, const fs::path& root) {
    if (root.empty()) return false;
    auto pi = p.begin();
    for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi) {
        if (ri->empty()) continue; // a trailing separator
        if (pi == p.end() || *pi != *ri) return false;
    }
    return true;
}
} // namespace

std::optional<std::string> ScriptFiles::Allowed(const std::string& _path, const char* _operation) {
    const std::string& persistent = engine::Application::persistentDataPath();
    fs::path given(_path);
    fs::path full = resolved(given.is_absolute() ? given : fs::path(persistent) / given);
    if (!_path.empty() && _path.find('\0') == std::string::npos) {
        for (const std::string& root :
             {persistent, engine::Application::streamingAssetsPath(), UtilsFiles::StreamingAssetsDir()}) {
            if (!root.empty() && inside(full, resolved(root))) return full.string();
        }
    }
    VESKUtility::LogUtils::LogError(std::string(_operation) + ": path outside the app's folders refused: " + _path);
    return std::nullopt;
}

} // namespace Client::Library
