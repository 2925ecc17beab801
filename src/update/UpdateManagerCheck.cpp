// The update manager's version check: reconciliation of the app versions,
// the request, the answer and the decision; recovery at start-up.
#include "update/UpdateManager.h"

#include "platform/FileTools.h"
#include "update/HotfixPatchManager.h"
#include "update/UpdateHelper.h"
#include "update/UpdateInputChecks.h"
#include "update/UpdateManagerInternal.h"
#include "update/VersionNumber.h"

#include "core/LogUtils.h"
#include "platform/NativeDataWrapper.h"
#include "platform/SDKActions.h"
#include "platform/SDKHelper.h"
#include "resources/ConfigUtil.h"
#include "resources/LocalResManager.h"
#include "resources/ResourceSettings.h"

#include "engine/async/Async.h"
#include "engine/core/Format.h"
#include "engine/net/WebRequest.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Application.h"

#include <algorithm>
#include <cmath>

namespace Client::Library::DownLoader {

using VESKUtility::FileTools;
using VESKUtility::LogUtils;
using namespace internal;

namespace {

// Parameters are taken by value because the coroutine outlives the caller's references once it
// suspends. An exception and a result other than Success both end as failed, so onAnswer has one
// failure path. The weak pointer is locked only after the wait, and an answer for a manager that
// is gone is dropped.
engine::async::Task<void> sendCheck(
    std::weak_ptr<UpdateManager> self, std::uint64_t generation, std::string url, std::string body, double timeout,
    std::function<void(UpdateManager&, std::uint64_t, const std::string&, bool, const std::string&, const std::string&)>
        onAnswer) {
    auto req = engine::net::WebRequest::post(url, std::move(body), "");
    req->setTimeout(timeout);
    bool failed = false;
    std::string error;
    try {
        auto sent = req->send();
        co_await sent;
        failed = req->result() != engine::net::WebResult::Success;
        error = req->error();
    } catch (const std::exception& e) {
        failed = true;
        error = e.what();
    }
    if (auto m = self.lock()) onAnswer(*m, generation, url, failed, error, req->text());
}

// Unreadable version text is logged and replaced by a default VersionNumber, so the comparison can
// go on.
VersionNumber parseOr100(const std::string& text, const char* what) {
    if (auto v = VersionNumber::Parse(text)) return *v;
    LogUtils::LogError(std::string(what) + "'" + text + "' is not a version number");
    return VersionNumber();
}

} // namespace

// ---- helpers of the flow ----

std::string UpdateManager::LangStr(const std::string& key) const {
    return LocalResManager::Instance()->TryGetLangStr(key);
}

// An empty result makes StartCheck use __BASE_URL() instead.
std::string UpdateManager::GameServerUrl() const {
    // The game server's base URL, when the HTTP client knows one.
    return ServerUrlSource ? ServerUrlSource() : std::string();
}

void UpdateManager::ShowConnectError() {
    auto box = std::make_shared<CMessageBoxInfo>();
    box->m_content = LangStr("__STR_CONNECT_ERROR");
    box->m_showType = 0;
    box->m_actionOk = [this] {
        // A fresh count gives the new check its full set of silent retries. The stored callback is
        // passed by value, so CheckAppVersion can move its parameter back into the same member.
        m_checkRetries = 0;
        CheckAppVersion(m_checkAppCallBack);
    };
    box->m_actionCancel = [this] { QuitApp(); };
    ShowBox(box);
}

// ---- recovery and reconciliation ----

void UpdateManager::WipeDownloads() {
    const std::string platform = engine::Application::persistentDataPath() + "/" + engine::Application::platform();
    RemoveAll(platform);
    const std::string docs = FileTools::GetDocumentPath();
    const std::string temp = FileTools::GetTempDocumentPath();
    // The version file, flags, lists and journal must go together with the platform folder; a
    // journal left behind would let RecoverCommit act on an update whose files are gone.
    // AppVersion.bytes is not in this list, since ReconcileVersions rewrites it afterwards.
    for (const char* name : {__ASSETS_VERSION_INFO, __FULLPACKFLAG, __BACKPACKFINISHFLAG, __FILELISTCFG_NAME,
                             __BACK_FILELISTCFG_NAME, __STEP_RESOURCE_VERSION_FILE, __COMMIT_JOURNAL})
        RemoveAll(docs + name);
    RemoveAll(docs + "zips");
    RemoveAll(temp + "zips");
    RemoveAll(engine::Application::persistentDataPath() + "/" + __STAGING_FOLDER);
    // The copies in memory go too, or ResVersion() would keep answering with the wiped version.
    m_saveFileInfos.clear();
    m_resVersion.clear();
    HotfixPatchManager::Instance()->CleanPatches();
}

// Compares the packaged app version with the one saved in documents and returns the file list that
// still holds. If the package is newer, for example 1.3.0 over a saved 1.2.0, the downloads are
// wiped and only the packaged list is returned; otherwise the combined list comes back unchanged.
// With no saved file the old version counts as 1.0.0. Both lists may be null when the caller needs
// only the wipe.
SavedFileInfoList UpdateManager::ReconcileVersions(const SavedFileInfoList& combined, const SavedFileInfoList& packaged,
                                                   std::string& installVersion) {
    std::string apkText = InApkVersionText();
    if (apkText.empty()) apkText = "1.0.0";
    LogUtils::Log("InApkVersion:" + apkText);
    const VersionNumber apk = parseOr100(apkText, "LoadInApkVersion error:");

    const std::string appFile = DocumentFile(__APP_VERSION_INFO);
    std::string outText = "1.0.0";
    try {
        if (auto t = ReadTrimmed(appFile)) outText = *t;
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("LoadOutApkVersion error:") + e.what());
    }
    const VersionNumber out = parseOr100(outText, "LoadOutApkVersion error:");

    SavedFileInfoList result = combined;
    if (apk > out) {
        LogUtils::LogFormat("Clear PlatformPath. apkVersion[{0}]-->outVersion[{1}]", apk.ToString(), out.ToString());
        const std::string assets = DocumentFile(__ASSETS_VERSION_INFO);
        if (Exists(assets))
            LogUtils::LogFormat("Clear {0}. apkVersion[{1}]-->outVersion[{2}]", assets, apk.ToString(), out.ToString());
        WipeDownloads();
        result = packaged;
    }
    installVersion = apk.ToString();
    m_appVersion = apkText;
    // Written after the wipe: a crash in between leaves the older version on disk, so the next
    // start wipes again. Once it is written, a repeated call finds equal versions and keeps the
    // files.
    WriteState(appFile, installVersion);
    return result;
}

std::string UpdateManager::LoadResVersion(bool& fromConfig) {
    // Sources are tried in order: the saved file in documents, the packaged AssetsVersion text,
    // then the configuration. A read error counts as no version and also leads to the
    // configuration. fromConfig means that the first two gave nothing; the result can still be
    // empty.
    fromConfig = false;
    std::string version;
    try {
        if (auto t = ReadTrimmed(DocumentFile(__ASSETS_VERSION_INFO))) {
            version = *t;
        } else if (auto text = engine::Resources::loadText("AssetsVersion")) {
            version = Trim(text->text());
        }
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("LoadAssetsVersion error:") + e.what());
        version.clear();
    }
    if (version.empty()) {
        fromConfig = true;
        ConfigUtil* config = ConfigUtil::instance();
        if (config && config->m_loaded) {
            try {
                version = config->LoadStrValue(ResourceSettings::versionKey(), std::string()).value_or("");
            } catch (const std::exception& e) {
                LogUtils::LogError(std::string("LoadAssetsVersion error:") + e.what());
            }
        }
    }
    return version;
}

void UpdateManager::RecoverInstall() {
    if (s_recovered) return;
    // Set before the work, so a later or nested call returns at once.
    s_recovered = true;
    std::string installVersion;
    // Must come before RecoverCommit: when the app is newer, this wipe removes the old journal and
    // staging folder, so an update meant for the older app is not completed over the new one. The
    // returned list is not needed here.
    ReconcileVersions(nullptr, nullptr, installVersion);
    RecoverCommit();
}

// ---- the check ----

void UpdateManager::CheckAppVersion(ActionDelegate callback) {
    // An interrupted commit has to be settled before the file lists below are read, or they could
    // describe a half-installed state.
    RecoverInstall();
    // Drops a pending retry timer, so it cannot start a second check beside this one. The
    // cancelled source is then replaced, because new timers need a token that is still live.
    m_waits.cancel();
    m_waits = engine::async::CancellationSource();
    m_checkAppCallBack = std::move(callback);
    m_lDownloadProcessDict.clear();
    LoadSettings();
    // Numbers this check so that late results of earlier ones can be told apart. If check 2 starts
    // while check 1 is waiting, results carrying 1 no longer match and are ignored, both in the
    // callback below and in OnCheckAnswer.
    const std::uint64_t generation = ++m_checkGeneration;
    SavedFileInfoList saved = UpdateHelper::ReadDownloadFileInfo(ResourceSettings::ResRoot());
    std::weak_ptr<UpdateManager> weak = m_instance;
    UpdateHelper::ReadStreamingFileInfo(ResourceSettings::LocalResPath(),
                                        [weak, generation, saved](const SavedFileInfoList& packaged) {
                                            auto self = weak.lock();
                                            if (!self || generation != self->m_checkGeneration) return;
                                            self->StartCheck(generation, saved, packaged);
                                        });
}

void UpdateManager::StartCheck(std::uint64_t generation, const SavedFileInfoList& saved,
                               const SavedFileInfoList& packaged) {
    SavedFileInfoList combined = MergeSavedFileInfos(packaged, saved);
    if (combined) LogUtils::LogFormat("本地文件表尺寸:{0}.", static_cast<int>(combined->size()));

    CheckResourceReq req;
    // Has to run before LoadResVersion: a wipe deletes the saved version file, and the request
    // must then report the packaged version. It also fills installVersion.
    req.fileInfos = ReconcileVersions(combined, packaged, req.installVersion);
    bool fromConfig = false;
    m_resVersion = LoadResVersion(fromConfig);
    // Neither documents nor the package named a resource version, so the platform folder is
    // removed.
    if (fromConfig) {
        LogUtils::Log("Clear PlatformPath.");
        RemoveAll(engine::Application::persistentDataPath() + "/" + engine::Application::platform());
    }
    req.version = m_resVersion;
    req.zoneTag = NativeDataWrapper::ZoneTag();
    req.channel = NativeDataWrapper::Channel();
    req.platform = NativeDataWrapper::Platform();
    req.hasBackUpdated = !Exists(DocumentFile(__BACKPACKFINISHFLAG));
    req.resStep = 0;

    std::string base = GameServerUrl();
    if (base.empty()) base = __BASE_URL();
    const std::string url = base + __CHECK_URL;
    // Created inside a member function, this lambda may call the private OnCheckAnswer, which the
    // free coroutine cannot do itself.
    auto onAnswer = [](UpdateManager& m, std::uint64_t gen, const std::string& u, bool failed, const std::string& error,
                       const std::string& text) { m.OnCheckAnswer(gen, u, failed, error, text); };
    sendCheck(m_instance, generation, url, req.ToJson(), m_settings.checkTimeoutSeconds, onAnswer);
}

// Sorts the outcome of a request three ways. A failed transfer is reported to the SDK and shows
// the connect box at once, without silent retries. An answer that arrived but cannot be used goes
// to RetryCheckLater. A usable one is validated, stored and handed to Decide.
void UpdateManager::OnCheckAnswer(std::uint64_t generation, const std::string& url, bool failed,
                                  const std::string& error, const std::string& text) {
    if (generation != m_checkGeneration) return;
    if (failed) {
        SDKHelper::Call(SDKActions::UPDATE_FAILED, {});
        SDKHelper::Call(SDKActions::UPLOAD_EVENT, {"ClientWarning", "1002"});
        LogUtils::LogError("获取更新" + url + "时发生了错误" + error);
        ShowConnectError();
        return;
    }
    LogUtils::Log("DownLoad Json:[" + text + "]");
    // A search of the raw text, made before parsing: this key at any depth marks the answer as an
    // error, so a valid answer must not contain it.
    if (text.find("\"code\":") != std::string::npos) {
        LogUtils::LogError("获取资源列表错误:" + text + ",开始重试.");
        RetryCheckLater();
        return;
    }
    CheckResourceRespPtr resp;
    try {
        resp = CheckResourceResp::FromJson(text);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("获取资源列表错误:") + e.what() + ",开始重试.");
        RetryCheckLater();
        return;
    }
    if (!resp) {
        LogUtils::LogError("获取资源列表错误,m_checkResourceInfo异常,开始重试.");
        RetryCheckLater();
        return;
    }
    // The count restarts only here, after a usable answer, or when the connect box takes over.
    m_checkRetries = 0;
    // Must precede storing and using the answer: refused addresses are blanked here, and the test
    // for an empty bundleUrl below then leaves the bundle path unchanged.
    ValidateAnswer(*resp);
    m_checkResourceInfo = resp;
    if (!resp->bundleUrl.empty()) SetBundleDownloadUrl(resp->bundleUrl);
    Decide();
}

void UpdateManager::RetryCheckLater() {
    // With the default limit of 5, failures one to five wait 1, 2, 4, 8 and 16 seconds, and the
    // sixth shows the box.
    if (++m_checkRetries > m_settings.checkRetryLimit) {
        m_checkRetries = 0;
        ShowConnectError();
        return;
    }
    // The inner limit keeps the exponent at 30 or less however high the retry limit is set. The
    // outer one caps the wait: a sixth retry would give 32 seconds and is cut to 30 by default.
    const double delay = std::min(std::ldexp(1.0, std::min(m_checkRetries - 1, 30)),
                                  m_settings.checkRetryMaxDelaySeconds);
    std::weak_ptr<UpdateManager> weak = m_instance;
    After(delay, true, m_waits.token(), [weak] {
        // The new check raises the generation but keeps m_checkRetries, so the back-off continues
        // across attempts.
        if (auto self = weak.lock()) self->CheckAppVersion(self->m_checkAppCallBack);
    });
}

// Edits the answer in place, so later steps see only what passed. A blanked storeUrl leaves the
// store box with nothing to open, and its button then just quits.
void UpdateManager::ValidateAnswer(CheckResourceResp& resp) {
    const auto& hosts = m_settings.allowedHosts;
    if (!resp.storeUrl.empty() && !UpdateInputChecks::IsAllowedUrl(resp.storeUrl, hosts)) {
        LogUtils::LogError("Update answer: storeUrl refused: " + resp.storeUrl);
        resp.storeUrl.clear();
    }
    if (!resp.bundleUrl.empty() && !UpdateInputChecks::IsAllowedUrl(resp.bundleUrl, hosts)) {
        LogUtils::LogError("Update answer: bundleUrl refused: " + resp.bundleUrl);
        resp.bundleUrl.clear();
    }
    // A refused path stays refused in the archives too: the file is not installed.
    auto paths = [](std::vector<SavedFileInfoPtr>& list, std::vector<std::string>& refused) {
        std::vector<SavedFileInfoPtr> kept;
        // Refusals belong to one answer; those of an earlier answer must not block files of this
        // one.
        refused.clear();
        for (auto& info : list) {
            // Null entries are dropped without being recorded as refused. From one null, one
            // refused and one good entry, one is kept and one path is recorded.
            if (!info) continue;
            if (!UpdateInputChecks::IsSafeFilePath(info->filePath)) {
                LogUtils::LogError("Update answer: file path refused: [" + info->filePath + "]");
                refused.push_back(info->filePath);
                continue;
            }
            kept.push_back(info);
        }
        list = std::move(kept);
    };
    paths(resp.updateSavedFiles, m_fore.refusedPaths);
    paths(resp.backUpdateSavedFiles, m_back.refusedPaths);
}

// The first matching case wins, in the order store, app download, foreground update, background
// update, nothing to do. The statuses can be combined: an answer with both Update and BackUpdate
// takes the foreground branch, which starts the background lane when it finishes.
void UpdateManager::Decide() {
    const CheckResourceResp& r = *m_checkResourceInfo;
    auto storeBox = [this](const char* key, bool fromWeb) {
        auto box = std::make_shared<CMessageBoxInfo>();
        box->m_content = LangStr(key);
        box->m_showType = 1;
        box->m_actionCenter = [this, fromWeb] {
            // Read when the button is pressed, not when the box is built, because another check
            // may have replaced the stored answer by then.
            const std::string store = m_checkResourceInfo ? m_checkResourceInfo->storeUrl : std::string();
            if (!store.empty()) UpdateHelper::DownloadApp(store, fromWeb);
            QuitApp();
        };
        ShowBox(box);
    };
    auto runCheckCallback = [this] {
        // Runs a copy, since the callback may itself start a check that overwrites the member
        // while it is running.
        ActionDelegate cb = m_checkAppCallBack;
        if (cb) cb();
    };
    if (r.Has(CheckResourceStatus::UpdateFromStore)) {
        storeBox("__STR_FORCEUPDATE", false);
        return;
    }
    if (r.Has(CheckResourceStatus::UpdateDownload)) {
        storeBox("__STR_NORMALUPDATE", true);
        return;
    }
    // The flag alone is not enough; with an empty file list the decision falls through to the
    // cases below.
    if (r.Has(CheckResourceStatus::Update) && !r.updateFiles.empty()) {
        LogUtils::Log("Need to update resources.");
        SDKHelper::Call(SDKActions::UPDATE_BEGIN, {});
        m_fullDiskCheckFunc = [] {
            // An SDK answer that is no number leaves the space unknown: the download goes on.
            try {
                return NativeDataWrapper::InfoGetFreeDiskSpace();
            } catch (const std::exception& e) {
                engine::Log::warning(e.what());
                return __FREE_DISK_FALLBACK_MB;
            }
        };
        StartForegroundDownLoadRes(
            [this, runCheckCallback] {
                LogUtils::Log("DownLoadRes finish.");
                SDKHelper::Call(SDKActions::UPDATE_FINISHED, {});
                // The caller continues before the background lane starts. The answer is looked up
                // again afterwards, as the callback may have changed it.
                runCheckCallback();
                if (m_checkResourceInfo && m_checkResourceInfo->Has(CheckResourceStatus::BackUpdate) &&
                    !m_checkResourceInfo->backUpdateFiles.empty())
                    DownloadBackgroundUpdateResources(nullptr);
            },
            0);
        return;
    }
    if (r.Has(CheckResourceStatus::BackUpdate) && !r.backUpdateFiles.empty()) {
        LogUtils::Log("检测到后台下载，进入游戏后下载");
        // The game goes on first and the download follows. The lane gets no callback, because the
        // check's own has already run.
        runCheckCallback();
        DownloadBackgroundUpdateResources(nullptr);
        return;
    }
    LogUtils::Log("Don't need to updateApk.");
    // With nothing to fetch, both sets count as complete. The flags work by their presence, so
    // they are written empty, and existing ones are left alone.
    for (const char* flag : {__FULLPACKFLAG, __BACKPACKFINISHFLAG}) {
        const std::string path = DocumentFile(flag);
        if (!Exists(path)) WriteState(path, "");
    }
    runCheckCallback();
}

} // namespace Client::Library::DownLoader
