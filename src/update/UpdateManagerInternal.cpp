/*
 * Gathers the updater's small disk, text and timer chores. Failures are reported in different
 * ways: ReadTrimmed throws when a file that exists cannot be read, while WriteState logs and
 * returns false and RemoveAll only logs. Both the packaged version text and the state files pass
 * through Trim, so a trailing newline never reaches the caller.
 */
#include "update/UpdateManagerInternal.h"

#include "platform/FileTools.h"

#include "core/LogUtils.h"

#include "engine/async/Async.h"
#include "engine/core/FileUtil.h"
#include "engine/resources/Resources.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace Client::Library::DownLoader::internal {

using VESKUtility::LogUtils;
namespace fs = std::filesystem;

std::string Trim(const std::string& s) {
    // b and e close in on a half-open range; for blank text they meet and substr gives "". The
    // casts are needed because isspace is undefined for negative char values.
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string InApkVersionText() {
    try {
        auto text = engine::Resources::loadText("AppVersion");
        if (!text) {
            LogUtils::LogError("LoadInApkVersion error.");
            return {};
        }
        return Trim(text->text());
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("LoadInApkVersion error:") + e.what());
        return {};
    }
}

std::string DocumentFile(const std::string& name) { return VESKUtility::FileTools::GetDocumentPath() + name; }

std::optional<std::string> ReadTrimmed(const std::string& path) {
    std::error_code ec;
    // A failed existence test also yields false, so it counts as absence, not as a read error.
    if (!fs::exists(path, ec)) return std::nullopt;
    auto text = engine::readFile(path);
    if (!text) throw std::runtime_error("cannot read " + path);
    return Trim(*text);
}

bool WriteState(const std::string& path, const std::string& text) {
    std::string error;
    if (engine::writeFileAtomic(path, text, &error)) return true;
    LogUtils::LogError("UpdateManager: cannot write " + path + ": " + error);
    return false;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

void RemoveAll(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    // A path that is already gone leaves ec clear, so deleting twice logs nothing.
    if (ec) LogUtils::LogError("UpdateManager: cannot delete " + path + ": " + ec.message());
}

// Parameters are taken by value so the coroutine frame keeps them alive across the wait. An empty
// `then` makes this a plain delay.
engine::async::Task<void> After(double seconds, bool realtime, engine::async::CancellationToken token,
                                std::function<void()> then) {
    if (realtime) co_await engine::async::WaitForSecondsRealtime{seconds, token};
    else co_await engine::async::WaitForSeconds{seconds, token};
    if (then) then();
}

} // namespace Client::Library::DownLoader::internal
