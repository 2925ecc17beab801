#include "script/OrluHelperPlatform.h"

#include "core/EventReceiver.h"
#include "core/LogUtils.h"
#include "platform/ScreenAdapter.h"
#include "platform/WebAddress.h"
#include "script/OrluHelper.h"
#include "script/ScriptFiles.h"

#include "engine/devices/Devices.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Prefs.h"

#include <cctype>
#include <filesystem>

namespace Client::Library {

using VESKUtility::LogUtils;
namespace fs = std::filesystem;

void OrluHelperPlatform::SetApplicationFrame(const std::string& _key, int _value) {
    engine::Prefs::setInt(_key, _value);
    engine::Application::setTargetFrameRate(_value);
}

std::string OrluHelperPlatform::GetString(const std::string& key, const std::string& defaultVal) {
    return engine::Prefs::getString(key, defaultVal);
}
float OrluHelperPlatform::GetFloat(const std::string& key, float defaultVal) {
    return engine::Prefs::getFloat(key, defaultVal);
}
float OrluHelperPlatform::GetInt(const std::string& key, int defaultVal) {
    return static_cast<float>(engine::Prefs::getInt(key, defaultVal));
}
bool OrluHelperPlatform::HasKey(const std::string& key) { return engine::Prefs::hasKey(key); }
void OrluHelperPlatform::SetString(const std::string& key, const std::string& value) {
    engine::Prefs::setString(key, value);
}
void OrluHelperPlatform::SetFloat(const std::string& key, float value) { engine::Prefs::setFloat(key, value); }
void OrluHelperPlatform::SetInt(const std::string& key, int value) { engine::Prefs::setInt(key, value); }
void OrluHelperPlatform::RemoveString(const std::string& key) { engine::Prefs::deleteKey(key); }

std::string OrluHelperPlatform::CombinePath(const std::string& path1, const std::string& path2) {
    if (path2.empty()) return path1;
    if (path1.empty() || path2.front() == '/') return path2;
    return path1.back() == '/' ? path1 + path2 : path1 + "/" + path2;
}

std::string OrluHelperPlatform::GetFileName(const std::string& fullPath) {
    auto at = fullPath.find_last_of('/');
    return at == std::string::npos ? fullPath : fullPath.substr(at + 1);
}

void OrluHelperPlatform::DeleteDirectory(const std::string& path) {
    auto p = ScriptFiles::Allowed(path, "DeleteDirectory");
    if (!p) return;
    if (fs::is_directory(*p)) fs::remove_all(*p);
}

bool OrluHelperPlatform::CheckFileSize(const std::string& _path, std::int64_t _size) {
    auto p = ScriptFiles::Allowed(_path, "CheckFileSize");
    if (!p) return false;
    std::error_code ec;
    if (!fs::is_regular_file(*p, ec)) return false;
    auto size = fs::file_size(*p, ec);
    return !ec && static_cast<std::int64_t>(size) == _size;
}

void OrluHelperPlatform::BoardCastLogout() {
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_LEAVE_GAMERUN_STATE);
}
void OrluHelperPlatform::BoardCastBackgroundDownload() {
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_START_BACK_DOWNLOAD);
}

void OrluHelperPlatform::CopyText(const std::string& text) { engine::devices::Clipboard::setText(text); }

bool OrluHelperPlatform::IsWebUrl(const std::string& url) { return WebAddress::IsWebUrl(url); }

void OrluHelperPlatform::OpenUrl(const std::string& szUrl) {
    if (!IsWebUrl(szUrl)) {
        LogUtils::LogError("OpenUrl refused, not an http(s) address: " + szUrl);
        return;
    }
    engine::Application::openURL(szUrl);
}

void OrluHelperPlatform::Vibrate() { engine::devices::Vibration::vibrate(); }

int OrluHelperPlatform::GetGameQuality() { return static_cast<int>(ScreenAdapter::GetMachineGameQuality()); }

} // namespace Client::Library
