#pragma once
// The update manager: reconciles the packaged app version with the saved
// one, asks the update server what to do, and runs the foreground download
// (before the game goes on) or the background download (while it runs):
// archives fetched one at a time into the Temp folder and checked for size
// and MD5, moved to the documents folder, unpacked on a worker thread into a
// staging folder, the unpacked files checked against the server's list, and
// then committed into the platform folder under a journal, so that after a
// crash at any point the install is the old version or the new one. It
// drives the update screen (IUpdateUI) and tells the SDK what happens.
// A plain singleton and a game module. Main thread only.
#include "update/CDownLoadList.h"
#include "update/DownLoader.h"
#include "update/IUpdateUI.h"
#include "update/UpdateProtocol.h"

#include "core/Delegates.h"
#include "core/EventReceiver.h"
#include "core/Singleton.h"

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"

#include <tsl/ordered_map.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library::DownLoader {

enum class EDownLoad {
    None = 0,
    DownLoading = 1,
    DownLoaded = 2,
    Finish = 3,
    WaitingChoice = 4,
    DiskFull = 5,
    WaitingBackDownload = 6,
    BackDownLoading = 7,
    BackDownLoaded = 8,
    BackFinish = 9,
};

enum class EUnZipType { None = 0, UnZipPack = 1, UnZipBackPack = 2 };

// Limits and addresses of the update flow. The defaults hold until the host
// or the app configuration (keys in UpdateManager::LoadSettings) sets others.
struct UpdateSettings {
    // Host of the default update server (http://<host>:8080/qorvServer/).
    std::string defaultServerHost = "127.0.0.1";
    // Hosts storeUrl and bundleUrl may name; empty: any host.
    std::vector<std::string> allowedHosts;
    // Seconds of real time a check request may take.
    double checkTimeoutSeconds = 30;
    // Silent retries of a check whose answer is not usable, 1, 2, 4 ... seconds
    // apart (at most checkRetryMaxDelaySeconds), before the connect-error box.
    int checkRetryLimit = 5;
    double checkRetryMaxDelaySeconds = 30;
    // Failed attempts of one archive before the error box (background: before it stops).
    int archiveAttemptLimit = 8;
    // Seconds of real time without a new byte after which a transfer fails.
    double stallTimeoutSeconds = 60;
    // Verification or unpack failures in a row before the error box.
    int verifyRecheckLimit = 3;
};

class UpdateManager : public Base::Singleton<UpdateManager> {
public:
    static constexpr const char* __ASSETS_VERSION_INFO = "AssetsVersion.bytes";
    static constexpr const char* __APP_VERSION_INFO = "AppVersion.bytes";
    static constexpr const char* __FULLPACKFLAG = "fullPackFlag";
    static constexpr const char* __BACKPACKFINISHFLAG = "backPackFinishFlag";
    static constexpr const char* __FILELISTCFG_NAME = "fileList.cfg";
    static constexpr const char* __BACK_FILELISTCFG_NAME = "backFileList.cfg";
    static constexpr const char* __STEP_RESOURCE_VERSION_FILE = "stepResourceVersion.cfg";
    static constexpr const char* __CHECK_URL = "resource/checkGameResource";
    static constexpr std::int64_t __TO_MBLENGTH = 1048576;
    // The commit journal of an update being installed (documents folder).
    static constexpr const char* __COMMIT_JOURNAL = "updateCommit.json";
    // Unpacked archives wait here (below the persistent data folder) until they are committed.
    static constexpr const char* __STAGING_FOLDER = "UpdateStaging";
    // Free space assumed, in MB, when the SDK cannot tell.
    static constexpr int __FREE_DISK_FALLBACK_MB = 8192;
    // Text key of the box shown when an update cannot be installed after its retries.
    static constexpr const char* __STR_UPDATE_ERROR = "__STR_UPDATE_ERROR";

    UpdateManager();
    ~UpdateManager() override;

    // The default update server's base address (scheme http, port 8080, "qorvServer/").
    std::string __BASE_URL() const;

    // ---- module ----
    void Initialize() override;
    bool EnableUpdate() const override { return true; }
    int Priority() const override { return m_priority; }
    void SetPriority(int v) { m_priority = v; }
    int ShutDownPriority() const override { return m_shutDownPriority; }
    void SetShutDownPriority(int v) { m_shutDownPriority = v; }
    // Polls the unpack worker (foreground, then background).
    void ModuleUpdate(float _elapseSeconds, float _realElapseSeconds) override;

    // ---- boot ----
    // Writes a non-empty address to AssetBundleManager's DownBundlePath.
    static void SetBundleDownloadUrl(const std::string& _url);
    void SetUpdateUI(IUpdateUIPtr _ui) { m_updateUI = std::move(_ui); }
    void SetIsEnableUpdate();
    void CheckAppVersion(ActionDelegate callback);
    void DownLoadingRes();
    void CancelDownloading();
    void NoticeFullDisk();
    bool CheckStepVersion(int step);
    // Before anything reads the install: finishes (or discards) an update
    // interrupted by a crash, and wipes the downloads of an older app version.
    // Runs once per process, from the first Patch() or check.
    void RecoverInstall();

    // ---- values for scripts ----
    std::string ResVersion();
    std::string AppVersion();
    bool IsBackDownloading() const { return m_downLoadState == EDownLoad::BackDownLoading; }
    float CurBackDownloadValue() const { return m_back.value; }
    std::int64_t CurBackUpdateSize() const { return m_back.doneLength; }
    std::int64_t BackUpdateTotalSize() const { return m_back.totalLength; }
    bool CanDownloadUpdate() const { return m_canDownloadUpdate; }
    void SetCanDownloadUpdate(bool v) { m_canDownloadUpdate = v; }
    static inline bool HasBackUpdate = false;

    // ---- the pipeline ----
    void StartForegroundDownLoadRes(ActionDelegate downLoadCallBack, int downLoadPos);
    void DownloadBackgroundUpdateResources(ActionDelegate backDownLoadCallBack);
    void OnUnZipPack();
    void OnUnZipBackPack();
    static SavedFileInfoList MergeSavedFileInfos(const SavedFileInfoList& first, const SavedFileInfoList& second);
    void SaveFileInfo(const SavedFileInfoList& list);
    void SaveAssetsVersion(const std::string& version);

    // ---- settings and state (scripts, tests, the host) ----
    UpdateSettings& Settings() { return m_settings; }
    // Reads the settings the app configuration gives (when it is loaded).
    void LoadSettings();
    EDownLoad DownLoadState() const { return m_downLoadState; }
    EUnZipType UnZipType() const { return m_unZipType; }
    const CheckResourceRespPtr& CheckResourceInfo() const { return m_checkResourceInfo; }
    std::size_t QueueCount() const { return m_queue.size(); }
    const CDownLoadFileInfoPtr& CurrentEntry() const { return m_curCDownLoadFileInfo; }
    std::int64_t TotalLength() const { return m_fore.totalLength; }
    std::int64_t CurDownLoadLength() const { return m_fore.doneLength; }
    float CurDownloadValue() const { return m_fore.value; }
    int CurNum() const { return m_curNum; }
    int FilesNum() const { return m_filesNum; }
    const tsl::ordered_map<std::string, CDownLoadFileInfoPtr>& SaveFileInfos() const { return m_saveFileInfos; }
    bool UnzipPackRunning() const { return m_fore.unzipThread; }
    bool UnzipBackPackRunning() const { return m_back.unzipThread; }
    // Called with the name of each step of a commit as it is reached ("journal",
    // "file", "done"); a diagnostic seam for tools and tests.
    static inline std::function<void(const std::string& _step)> CommitStepObserver;

    // Unpack workers still running (their threads outlive a reset).
    static int RunningUnpacks() { return s_unpackWorkers.load(); }
    // Forgets the singleton and the once-per-process recovery (tests).
    static void ResetForTests();
    // The game server's base URL until the HTTP client answers it.
    static inline std::function<std::string()> ServerUrlSource;

    // The unpack worker's job and the commit journal's content (internal).
    struct UnpackJob;
    struct Commit;

    // One download lane: the foreground set (fetched before the game goes
    // on) or the background set (while it runs). What names the lane's
    // folders, files and states, and the figures of its current run. The
    // queue, the one downloader in flight and the saved archive list are the
    // manager's: one lane downloads at a time.
    struct DownloadLane {
        explicit DownloadLane(bool _background);
        const bool background;
        const char* sub;             // archive folder below Documents and Temp: "/zips/foredownload/"
        const char* archiveListName; // saved archive list: "fileList.cfg"
        EUnZipType unZipType;        // the set this lane unpacks
        EDownLoad downLoading, downLoaded, finish;

        CDownLoadList list;                  // every archive of the current answer
        std::int64_t totalLength = 0;        // bytes of the download
        std::int64_t doneLength = 0;         // bytes already complete
        float value = 0;                     // last progress fraction
        ActionDelegate callback;             // run when the lane's update has finished
        bool unzipThread = false;            // an unpack of the set is running
        std::shared_ptr<UnpackJob> unzipJob; // the worker's flags and progress
        // Listed file paths the answer was refused for: never installed.
        std::vector<std::string> refusedPaths;
    };

private:
    IUpdateUI* UI() const;
    std::string LangStr(const std::string& key) const;
    std::string GameServerUrl() const;
    void ShowBox(const CMessageBoxInfoPtr& info);
    void QuitApp();

    // check
    void StartCheck(std::uint64_t generation, const SavedFileInfoList& saved, const SavedFileInfoList& packaged);
    engine::async::Task<void> SendCheck(std::uint64_t generation, std::string url, std::string body);
    void OnCheckAnswer(std::uint64_t generation, const std::string& url, bool failed, const std::string& error,
                       const std::string& text);
    void RetryCheckLater();
    void ShowConnectError();
    void Decide();
    void ValidateAnswer(CheckResourceResp& resp);
    SavedFileInfoList ReconcileVersions(const SavedFileInfoList& combined, const SavedFileInfoList& packaged,
                                        std::string& installVersion);
    std::string LoadResVersion(bool& fromConfig);
    void WipeDownloads();

    // pipeline
    DownloadLane& Lane(bool background) { return background ? m_back : m_fore; }
    std::vector<CDownLoadFileInfoPtr> BuildList(const std::vector<UrlInfoPtr>& files, const DownloadLane& lane);
    std::vector<CDownLoadFileInfoPtr> Select(DownloadLane& lane);
    void RemoveStaleArchives(const std::vector<UrlInfoPtr>& files, const DownloadLane& lane);
    void ResetRun(DownloadLane& lane);
    void Download(const std::vector<CDownLoadFileInfoPtr>& list);
    void StartDownloading();
    void ShowMobileNetworkBox(bool first);
    bool OnMobileNetwork() const;
    void ForegroundStep();
    void BackgroundStep();
    void StartNext(DownloadLane& lane);
    void OnEntryDone(DownloadLane& lane);
    void OnEntryFailed(DownloadLane& lane);
    void ShowArchiveErrorBox();
    int ReadStepVersion();
    void LoadArchiveList(const DownloadLane& lane);
    void SaveArchiveList(const DownloadLane& lane);
    std::string ArchiveListJson() const;

    // finish
    void FinishStep(DownloadLane& lane);
    void StartUnpack(DownloadLane& lane);
    void PollUnpack(DownloadLane& lane);
    void OnUnpackFailed(DownloadLane& lane, const UnpackJob& job);
    void OnVerified(DownloadLane& lane, const UnpackJob& job);
    void RecheckLater();
    void ShowUpdateErrorBox();
    // Records a completed update: with files, the commit of the staged files and their list.
    void AllDownLoadFinish(bool isFore, const Commit* files = nullptr);
    void ApplyCommit(const Commit& commit);
    void RecoverCommit();
    static std::string StagingPath(const DownloadLane& lane);

    UpdateSettings m_settings;
    std::string m_resVersion;
    std::string m_appVersion;
    bool m_canDownloadUpdate = true;
    std::function<int()> m_fullDiskCheckFunc;
    CheckResourceRespPtr m_checkResourceInfo;
    std::deque<CDownLoadFileInfoPtr> m_queue;
    int m_maxCount = 0;
    int m_netErrorCount = 0;
    std::map<int, bool> m_lDownloadProcessDict;
    std::shared_ptr<DownLoader> m_curDownLoader;
    CDownLoadFileInfoPtr m_curCDownLoadFileInfo;
    EDownLoad m_downLoadState = EDownLoad::None;
    bool m_permitUse4G = false;
    bool m_showFullDiskMsg = false;
    int m_curNum = 0;
    int m_filesNum = 0;
    tsl::ordered_map<std::string, CDownLoadFileInfoPtr> m_saveFileInfos;
    IUpdateUIPtr m_updateUI;
    DownloadLane m_fore{false};
    DownloadLane m_back{true};
    EUnZipType m_unZipType = EUnZipType::None;
    bool m_needCheckZipFile = true;
    ActionDelegate m_checkAppCallBack;
    int m_downLoadPos = 0;
    std::shared_ptr<EventReceiver> m_eventReceiver;
    int m_priority = 0;
    int m_shutDownPriority = 0;
    // The foreground unpack's progress, as the screen shows it.
    float m_curUnZipPackValue = 0;
    float m_curUnZipAllPackValue = 0;

    // Retries and limits.
    std::uint64_t m_checkGeneration = 0;
    int m_checkRetries = 0;
    int m_verifyFailures = 0;
    std::map<std::string, int> m_attempts;                 // failed attempts by m_fileName
    std::map<std::string, std::string> m_verifiedArchives; // m_fileName -> MD5 checked in this run
    engine::async::CancellationSource m_waits;             // back-off and re-check timers
    static inline bool s_recovered = false;
    static inline std::atomic<int> s_unpackWorkers{0};
};

} // namespace Client::Library::DownLoader

namespace Client::Library {
using DownLoader::UpdateManager;
}
