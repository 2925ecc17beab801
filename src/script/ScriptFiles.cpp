#include "script/ScriptFiles.h"

#include "core/LogUtils.h"
#include "script/UtilsFiles.h"

#include "engine/runtime/Application.h"

#include <deque>
#include <filesystem>

namespace Client::Library {

namespace {
namespace fs = std::filesystem;

// More links than this on one path is a loop (the system's own limit).
constexpr int kMaxLinks = 40;

// Absolute, with "." and ".." resolved and every link followed, also one
// whose target does not exist (a file opened for writing through it would
// be made at the target). Parts that do not exist are taken as written.
// Nothing for a link loop or a path that cannot be made absolute.
std::optional<fs::path> resolved(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) return std::nullopt;
    const fs::path relative = abs.relative_path();
    std::deque<fs::path> rest(relative.begin(), relative.end());
    fs::path out = abs.root_path();
    int links = 0;
    while (!rest.empty()) {
        fs::path part = std::move(rest.front());
        rest.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            out = out.parent_path(); // out has no links left: its parent is the real one
            continue;
        }
        fs::path next = out / part;
        if (!fs::is_symlink(fs::symlink_status(next, ec))) {
            out = std::move(next);
            continue;
        }
        if (++links > kMaxLinks) return std::nullopt;
        fs::path target = fs::read_symlink(next, ec);
        if (ec) return std::nullopt;
        // The target's parts come before the rest, from the root or from the link's folder.
        const fs::path targetParts = target.relative_path();
        rest.insert(rest.begin(), targetParts.begin(), targetParts.end());
        if (target.is_absolute()) out = target.root_path();
    }
    return out;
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

std::optional<std::string> ScriptFiles::Inside(const std::string& _path) {
    if (_path.empty() || _path.find('\0') != std::string::npos) return std::nullopt;
    const std::string& persistent = engine::Application::persistentDataPath();
    fs::path given(_path);
    auto full = resolved(given.is_absolute() ? given : fs::path(persistent) / given);
    if (!full) return std::nullopt;
    for (const std::string& root :
         {persistent, engine::Application::streamingAssetsPath(), UtilsFiles::StreamingAssetsDir()}) {
        if (root.empty()) continue;
        auto r = resolved(root);
        if (r && inside(*full, *r)) return full->string();
    }
    return std::nullopt;
}

std::optional<std::string> ScriptFiles::Allowed(const std::string& _path, const char* _operation) {
    auto full = Inside(_path);
    if (!full)
        VESKUtility::LogUtils::LogError(std::string(_operation) + ": path outside the app's folders refused: " + _path);
    return full;
}

} // namespace Client::Library
