// AssetBundleManager's download of bundles that cannot be read from the
// device: the fetch from the bundle server under the download mask, with its
// retries, limits and the saved copy.
#include "resources/AssetBundleManager.h"

#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "resources/ResourceSettings.h"

#include "engine/async/Awaitables.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/WebRequest.h"

#include <filesystem>
#include <stdexcept>

namespace Client::Library {

using engine::AssetBundle;
using engine::async::Task;
namespace fs = std::filesystem;

Task<AssetBundleManager::DownloadBundleTask> AssetBundleManager::FetchMissingBundle(std::string _stored,
                                                                                    std::uint64_t _offset) {
    auto self = shared_from_this();
    EventReceiver::OnBoardCast2All(EventNames::ADD_RESOURCE_DOWNLOAD_MASK);
    DownloadBundleTask got;
    std::exception_ptr downloadError;
    try {
        // Each segment of the stored name escaped: a space, "?" or "#" stays part of the name.
        got = co_await DownloadBundle(m_downloadPath + engine::net::WebRequest::escapePath(_stored),
                                      ResourceSettings::GetBundlePath(_stored), _offset, GetObfuscateOption());
    } catch (...) {
        downloadError = std::current_exception();
    }
    EventReceiver::OnBoardCast2All(EventNames::REMOVE_RESOURCE_DOWNLOAD_MASK);
    if (downloadError) engine::Log::exception(downloadError);
    co_return got;
}

void AssetBundleManager::SetDownBundlePath(const std::string& _value) {
    m_downloadPath = _value;
    if (m_downloadPath.empty() || m_downloadPath.back() != '/') m_downloadPath += "/";
}

Task<AssetBundleManager::DownloadBundleTask> AssetBundleManager::DownloadBundle(std::string _url,
                                                                                std::string _bundleSavePath,
                                                                                std::uint64_t _offset,
                                                                                ObfuscateOptionPtr _obfuscateOption) {
    auto self = shared_from_this();
    std::string data;
    for (int attempt = 1;; ++attempt) {
        auto req = engine::net::WebRequest::get(_url);
        // A slow link may take long; a silent one fails the attempt.
        req->setInactivityTimeout(DownloadInactivitySeconds);
        req->setMaxBodyBytes(MaxBundleBytes);
        co_await req->send();
        // Whole only: the length the server announced, when it announced one.
        const auto announced = req->responseHeader("Content-Length");
        const bool whole = !announced || *announced == std::to_string(req->data().size());
        if (req->result() == engine::net::WebResult::Success && !req->data().empty() && whole) {
            data = req->takeData();
            break;
        }
        std::string why = req->result() != engine::net::WebResult::Success ? req->error()
                          : !whole                                         ? "received less than announced"
                                                                           : "empty body";
        if (attempt >= DownloadAttempts)
            throw std::runtime_error("Download of " + _url + " failed after " + std::to_string(attempt) +
                                     " attempts: " + why);
        // 5 to 9 frames, doubled after each failed attempt.
        co_await engine::async::WaitForFrames{static_cast<long>(engine::Random::rangeInt(5, 10)) << (attempt - 1)};
    }
    fs::path folder = fs::path(_bundleSavePath).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) throw std::runtime_error("创建目标目录失败：" + ec.message());
    }
    // Written to a temporary file beside the target and renamed into place:
    // a later load never reads half a bundle. A file already there stays.
    if (!fs::exists(_bundleSavePath, ec)) {
        std::string why;
        if (!engine::writeFileAtomic(_bundleSavePath, data, &why))
            throw std::runtime_error("Could not save " + _bundleSavePath + ": " + why);
    }
    std::string().swap(data); // the bundle is read from the file
    DownloadBundleTask result;
    try {
        if (_obfuscateOption && _obfuscateOption->ObfuscateType() == ObfuscateType::Obfuscate) {
            auto s = std::make_shared<ObfuscatedAssetBundleFile>(_bundleSavePath);
            result.BundleStream = s;
            result.Bundle = co_await AssetBundle::loadFromStreamAsync(s);
        } else {
            result.Bundle = co_await AssetBundle::loadFromFileAsync(_bundleSavePath, _offset);
        }
    } catch (...) {
        engine::Log::exception(std::current_exception());
        if (result.BundleStream) result.BundleStream->close();
        result = {};
        // A copy that does not load is fetched again next time.
        fs::remove(_bundleSavePath, ec);
    }
    co_return result;
}

} // namespace Client::Library
