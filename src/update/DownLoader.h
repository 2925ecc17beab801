#pragma once
// The single-file downloader: one GET of an update archive, held in memory
// up to the announced size (a longer body fails at once), saved to
// <folder>/<name from the URL>, then checked against the announced size and
// MD5 (hexadecimal digits compared without regard to case; the digest is
// taken by the transfer as the bytes arrive, of exactly the bytes saved). Exactly one of
// the two callbacks runs per download unless Destroy comes first; every
// error of the completion ends in the failure callback. The owner polls the
// stall checks once per frame: IsNotTimeOut() (more than 900 checks without
// a new byte, or no new byte for the stall time-out) and IsNotStalled() (the
// stall time-out alone). A stall calls the failure callback without
// cancelling the request; the owner destroys the downloader. An owner that
// does not poll (the background download) gives the transfer an inactivity
// limit instead (SetInactivityTimeout), which ends the request itself.
// Main thread only.
#include "core/Delegates.h"

#include "engine/net/WebRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Client::Library::DownLoader {

class DownLoadItem {
public:
    virtual ~DownLoadItem() = default;

    virtual void StartDownload(ActionDelegate _callback, ActionDelegate _fail);
    virtual float GetProcess() = 0;
    virtual std::int64_t GetCurrentLength() = 0;
    virtual std::int64_t GetLength() = 0;
    virtual void Destroy() = 0;

    bool IsStartDownload() const { return m_isStartDownload; }
    const std::string& SaveFilePath() const { return m_saveFilePath; }

protected:
    DownLoadItem(const std::string& _url, const std::string& _path);

    std::string m_srcUrl;
    std::string m_savePath;
    std::string m_fileNameWithoutExt;
    std::string m_fileExt;
    std::string m_saveFilePath;
    std::int64_t m_fileLength = 0;
    std::int64_t m_currentLength = 0;
    bool m_isStartDownload = false;
};

class DownLoader : public DownLoadItem, public std::enable_shared_from_this<DownLoader> {
public:
    // Checks without a new byte after which the watchdog fails the download.
    static inline int MaxNoByteChecks = 900;
    // Seconds of real time without a new byte after which a download counts as stalled.
    static inline double StallTimeoutSeconds = 60.0;

    DownLoader(const std::string& _url, const std::string& _path, const std::string& _checkMd5,
               std::int64_t _checkSize);
    ~DownLoader() override;

    void StartDownload(ActionDelegate _callback, ActionDelegate _fail) override;
    // Seconds of engine real time without a new byte after which the
    // transfer itself fails (0: none); set before StartDownload.
    void SetInactivityTimeout(double seconds) { m_inactivitySeconds = seconds; }
    bool IsNotTimeOut();
    bool IsNotStalled();
    float GetProcess() override;
    std::int64_t GetCurrentLength() override;
    std::int64_t GetLength() override { return 0; }
    bool Done() const;
    void Destroy() override;

    // The disk-full notice handed to the file writer (the update manager's).
    static inline EmptyAction NoticeFullDisk;

    std::vector<std::string> m_listUrls;

private:
    void OnCompleted(const ActionDelegate& _callback);
    void OnError(const std::string& _message);
    void Fail();
    bool StallTimedOut();

    engine::net::WebRequest::Ptr m_webRequest;
    ActionDelegate m_failAction;
    std::string m_checkMd5;
    std::int64_t m_checkSize = 0;
    std::shared_ptr<bool> m_disposable; // the completion subscription: false once disposed
    int m_noByteCount = 0;
    std::uint64_t m_lastByte = 0;
    std::uint64_t m_stallLastByte = 0;
    double m_lastByteTime = 0;
    double m_inactivitySeconds = 0;
};

// A record scripts may create and read; nothing in the framework uses it.
class AppUpdateInfo {
public:
    std::int32_t m_curVersion = 0;
    std::string m_updateUrl;
    bool m_needUpdate = false;
};

} // namespace Client::Library::DownLoader
