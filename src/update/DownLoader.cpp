/*
 * Downloads one archive into memory, saves it and verifies it before reporting success.
 * StartDownload sends the request and leaves a completion behind, which ends in OnCompleted or
 * OnError; the owner's polling can also report a failure, through the same stored delegate. A
 * shared flag and a weak pointer tie the completion to the object, so Destroy silences it. A
 * shared_ptr must own the object before StartDownload, or the completion finds no owner and calls
 * nothing.
 */
#include "update/DownLoader.h"

#include "platform/FileTools.h"
#include "update/UpdateInputChecks.h"

#include "core/LogUtils.h"

#include "engine/async/Observable.h"
#include "engine/async/Task.h"
#include "engine/runtime/Time.h"

#include <filesystem>
#include <system_error>

namespace Client::Library::DownLoader {

using VESKUtility::FileTools;
using VESKUtility::LogUtils;
namespace fs = std::filesystem;

DownLoadItem::DownLoadItem(const std::string& _url, const std::string& _path) : m_srcUrl(_url), m_savePath(_path) {
    // The name is what follows the last slash, or the whole URL without one, and only its last dot
    // splits it: "pack.tar.gz" gives "pack.tar" and ".gz".
    std::string name = _url.substr(_url.find_last_of('/') == std::string::npos ? 0 : _url.find_last_of('/') + 1);
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        m_fileNameWithoutExt = name;
    } else {
        m_fileNameWithoutExt = name.substr(0, dot);
        m_fileExt = name.substr(dot);
    }
    m_saveFilePath = m_savePath + "/" + m_fileNameWithoutExt + m_fileExt;
}

void DownLoadItem::StartDownload(ActionDelegate, ActionDelegate) {
    if (!m_srcUrl.empty() && !m_savePath.empty()) FileTools::CreateDirectory(m_saveFilePath);
}

DownLoader::DownLoader(const std::string& _url, const std::string& _path, const std::string& _checkMd5,
                       std::int64_t _checkSize)
    : DownLoadItem(_url, _path), m_checkMd5(_checkMd5), m_checkSize(_checkSize) {}

DownLoader::~DownLoader() { Destroy(); }

void DownLoader::StartDownload(ActionDelegate _callback, ActionDelegate _fail) {
    DownLoadItem::StartDownload(_callback, _fail);
    m_webRequest = engine::net::WebRequest::get(m_srcUrl);
    // The archive is held in memory: never more than its announced size.
    if (m_checkSize > 0) m_webRequest->setMaxBodyBytes(static_cast<std::uint64_t>(m_checkSize));
    if (m_inactivitySeconds > 0) m_webRequest->setInactivityTimeout(m_inactivitySeconds);
    // The digest is taken as the bytes arrive, off the main thread: the saved
    // file holds exactly them (written whole, its size checked below).
    m_webRequest->setDigestBody(true);
    m_isStartDownload = true;
    // Stored before send, because a throw from send reaches Fail at once, inside StartDownload.
    m_failAction = std::move(_fail);
    m_noByteCount = 0;
    m_lastByte = 0;
    m_stallLastByte = 0;
    // The stall clock starts here, so the wait for the first byte counts too.
    m_lastByteTime = engine::Time::realtimeSinceStartupAsDouble();
    auto alive = std::make_shared<bool>(true);
    m_disposable = alive;
    std::weak_ptr<DownLoader> weak = weak_from_this();
    engine::async::Task<void> done;
    try {
        done = m_webRequest->send();
    } catch (const std::exception& e) {
        OnError(e.what());
        return;
    }
    done.onCompleted([weak, alive, callback = std::move(_callback)](const engine::async::Task<void>& t) {
        if (!*alive) return;
        // Locking keeps the downloader alive through the callbacks, even if they drop the owner's
        // last pointer.
        auto self = weak.lock();
        if (!self) return;
        if (auto error = t.error()) {
            self->OnError(engine::rx::errorMessage(error));
            return;
        }
        self->OnCompleted(callback);
    });
}

void DownLoader::Fail() {
    if (m_failAction) {
        // The copy keeps the running delegate intact if the callback restarts or destroys this
        // downloader.
        ActionDelegate fail = m_failAction;
        fail();
    }
}

void DownLoader::OnError(const std::string& _message) {
    LogUtils::LogError(m_srcUrl + ", DownLoadError:" + _message + " (from the request's completion)");
    Fail();
}

void DownLoader::OnCompleted(const ActionDelegate& _callback) {
    using engine::net::WebResult;
    try {
        auto req = m_webRequest;
        if (!req) return;
        if (req->result() != WebResult::Success || !req->error().empty()) {
            LogUtils::Log(m_srcUrl + ",DownLoadError:" + req->error());
            Fail();
            return;
        }
        int result = FileTools::CreateFile(m_saveFilePath, std::string_view(req->data()), true, NoticeFullDisk);
        // The bytes are on disk: the memory goes now, not with the downloader.
        req->takeData();
        if (result == FileTools::CreateFileWriteError) {
            LogUtils::LogErrorFormat("{0}_SaveFileError!", m_saveFilePath);
            Fail();
            return;
        }
        if (result == FileTools::CreateFileDiskFull) {
            Fail();
            return;
        }
        std::error_code ec;
        if (!fs::is_regular_file(m_saveFilePath, ec)) {
            Fail();
            return;
        }
        auto length = fs::file_size(m_saveFilePath, ec);
        // With 1000 bytes announced, a file of 998 fails here before any digest is compared.
        if (ec || static_cast<std::int64_t>(length) != m_checkSize) {
            Fail();
            return;
        }
        const std::string digest = req->bodyMd5().empty() ? FileTools::GetMD5HashFromFile(m_saveFilePath)
                                                          : req->bodyMd5();
        if (!UpdateInputChecks::SameDigest(digest, m_checkMd5)) {
            LogUtils::Log("url:" + m_srcUrl + ". md5 check fail.");
            Fail();
            return;
        }
        // Still inside the try: a standard exception thrown by the callback is logged and runs the
        // failure callback.
        if (_callback) _callback();
    } catch (const std::exception& e) {
        OnError(e.what());
    }
}

// Callers make sure a request exists. The byte mark is separate from m_lastByte, because
// IsNotTimeOut resets that one to 0, which would look like progress here. With the default 60
// seconds, a last byte seen at 100.0 times out at 160.0; a limit of 0 or less switches the test
// off.
bool DownLoader::StallTimedOut() {
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    const std::uint64_t bytes = m_webRequest->downloadedBytes();
    if (bytes != m_stallLastByte) {
        m_stallLastByte = bytes;
        m_lastByteTime = now;
        return false;
    }
    return StallTimeoutSeconds > 0 && now - m_lastByteTime >= StallTimeoutSeconds;
}

// Returns true while the download may go on, also when there is no request. The count must exceed
// the limit, so with 900 the 901st check in a row without a new byte fails, after about 15 seconds
// at 60 checks a second.
bool DownLoader::IsNotTimeOut() {
    if (!m_webRequest) return true;
    const std::uint64_t bytes = m_webRequest->downloadedBytes();
    if (bytes != m_lastByte) {
        m_lastByte = bytes;
        m_noByteCount = 0;
    } else if (++m_noByteCount > MaxNoByteChecks) {
        m_noByteCount = 0;
        m_lastByte = 0;
        Fail();
        return false;
    }
    if (StallTimedOut()) {
        Fail();
        return false;
    }
    return true;
}

bool DownLoader::IsNotStalled() {
    if (!m_webRequest) return true;
    if (StallTimedOut()) {
        Fail();
        return false;
    }
    return true;
}

float DownLoader::GetProcess() { return m_webRequest ? m_webRequest->downloadProgress() : 0.0f; }

std::int64_t DownLoader::GetCurrentLength() {
    return m_webRequest ? static_cast<std::int64_t>(m_webRequest->downloadedBytes()) : 0;
}

// Says only that the transfer ended without a connection error; the saved file may still be
// refused by the checks in OnCompleted.
bool DownLoader::Done() const {
    return m_webRequest && m_webRequest->isDone() && m_webRequest->result() != engine::net::WebResult::ConnectionError;
}

// Calling it again does nothing. The request is detached and the flag cleared before abort, so a
// completion that abort triggers is ignored.
void DownLoader::Destroy() {
    if (m_webRequest) {
        auto req = std::move(m_webRequest);
        m_webRequest.reset();
        if (m_disposable) *m_disposable = false;
        if (!req->isDone()) req->abort();
    }
    if (m_disposable) {
        *m_disposable = false;
        m_disposable.reset();
    }
}

} // namespace Client::Library::DownLoader
