#include "resources/ResourceSettings.h"

#include "engine/runtime/Application.h"

#include <stdexcept>

namespace Client::Library {

namespace {
const std::string& platformOrThrow(const std::optional<std::string>& p) {
    if (!p) throw std::invalid_argument("Value cannot be null. (Parameter 'path2')");
    return *p;
}
} // namespace

const std::vector<std::string>& ResourceSettings::LineDelimiters() {
    static const std::vector<std::string> d{"\r\n", "\r", "\n"};
    return d;
}

const std::vector<std::string>& ResourceSettings::AtlasGroups::ATLAS_RESNAME() {
    static const std::vector<std::string> names{"Gx_001", "Zuanshi_01", "SpriteGray", "SkeletonGraphicDefault"};
    return names;
}

std::optional<std::string> ResourceSettings::Platform() {
    const std::string& p = engine::Application::platform();
    if (p.empty()) return std::nullopt;
    return p;
}

std::optional<std::string> ResourceSettings::GetPlatform(RuntimePlatform _platform) {
    switch (_platform) {
    case RuntimePlatform::MacEditor: return "iOS";
    case RuntimePlatform::MacPlayer: return "OSX";
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor: return "Windows";
    case RuntimePlatform::IPhonePlayer: return "iOS";
    case RuntimePlatform::AndroidPlayer: return "Android";
    case RuntimePlatform::WebGLPlayer: return "WebGL";
    case RuntimePlatform::StoreAppX86:
    case RuntimePlatform::StoreAppX64:
    case RuntimePlatform::StoreAppARM: return "WSAPlayer";
    default: return std::nullopt;
    }
}

std::string ResourceSettings::Join(const std::string& _a, const std::string& _b) {
    if (_a.empty() || (!_b.empty() && _b.front() == '/')) return _b;
    if (_a.back() == '/') return _a + _b;
    return _a + "/" + _b;
}

std::string ResourceSettings::LocalResPath() { return engine::Application::streamingAssetsPath() + "/"; }
std::string ResourceSettings::ResRoot() {
    return Join(engine::Application::persistentDataPath(), platformOrThrow(Platform()));
}
std::string ResourceSettings::ManifestFilePath() { return Join(ResRoot(), platformOrThrow(Platform())); }
std::string ResourceSettings::LocalManifestFilePath() { return Join(LocalResPath(), platformOrThrow(Platform())); }
std::string ResourceSettings::GetBundlePath(const std::string& _bundleName) { return Join(ResRoot(), _bundleName); }
std::string ResourceSettings::GetLocalBundlePath(const std::string& _bundleName) {
    return Join(LocalResPath(), _bundleName);
}
std::string ResourceSettings::DownloadPath() { return Join(engine::Application::persistentDataPath(), "download"); }
std::string ResourceSettings::BackUpdatePath() {
    return Join(engine::Application::persistentDataPath(), "backdownload");
}

std::string ResourceSettings::fileName(const std::string& _fullPath) {
    auto slash = _fullPath.find_last_of('/');
    return slash == std::string::npos ? _fullPath : _fullPath.substr(slash + 1);
}

std::string ResourceSettings::GetBackgroundUpdatedKey() {
    return "hasBackUpdated_" + engine::Application::identifier();
}

} // namespace Client::Library
