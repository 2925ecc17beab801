/*
 * Runs the manager's own lifetime and turns outside calls into steps of the download state.
 * DownLoadingRes looks at m_downLoadState, runs the step of the lane that is downloading, and
 * finishes a lane once its state is downloaded and the shared queue is empty. ModuleUpdate
 * separately polls the unpack of both lanes. Screen access goes through UI(), which can yield
 * null, so boxes are logged when there is no live screen. Initialize hooks the manager into the
 * status and disk-full callbacks, and ResetForTests undoes this along with the other static state.
 */
#include "update/UpdateManager.h"

#include "update/UpdateManagerInternal.h"

#include "core/LogUtils.h"
#include "platform/FileTools.h"
#include "platform/IUpdateStatus.h"
#include "platform/SDKActions.h"
#include "platform/SDKHelper.h"
#include "resources/AssetBundleManager.h"
#include "resources/ConfigUtil.h"

#include "engine/core/Object.h"
#include "engine/hotfix/HotfixRuntime.h"
#include "engine/runtime/Application.h"

#include <filesystem>
#include <sstream>

namespace Client::Library::DownLoader {

using VESKUtility::LogUtils;
namespace fs = std::filesystem;

namespace {
// The update figures as the device data reads them.
class UpdateStatus final : public IUpdateStatus {
public:
    std::string ResVersion() override { return UpdateManager::Instance()->ResVersion(); }
    std::string AppVersion() override { return UpdateManager::Instance()->AppVersion(); }
    bool HasBackUpdate() override { return UpdateManager::HasBackUpdate; }
    std::int64_t BackUpdateTotalSize() override { return UpdateManager::Instance()->BackUpdateTotalSize(); }
    std::int64_t CurBackUpdateSize() override { return UpdateManager::Instance()->CurBackUpdateSize(); }
    float CurBackDownloadValue() override { return UpdateManager::Instance()->CurBackDownloadValue(); }
    bool IsBackDownloading() override { return UpdateManager::Instance()->IsBackDownloading(); }
};
// Static storage keeps the installed pointer valid even when the manager instance is gone; each
// getter looks the manager up again instead of holding it.
UpdateStatus g_status;
} // namespace

// Both lanes share one m_downLoadState, so each needs states of its own to show which one is
// running: with true, the lane goes through BackDownLoading, BackDownLoaded and BackFinish.
UpdateManager::DownloadLane::DownloadLane(bool _background)
    : background(_background), sub(_background ? "/zips/backdownload/" : "/zips/foredownload/"),
      archiveListName(_background ? __BACK_FILELISTCFG_NAME : __FILELISTCFG_NAME),
      unZipType(_background ? EUnZipType::UnZipBackPack : EUnZipType::UnZipPack),
      downLoading(_background ? EDownLoad::BackDownLoading : EDownLoad::DownLoading),
      downLoaded(_background ? EDownLoad::BackDownLoaded : EDownLoad::DownLoaded),
      finish(_background ? EDownLoad::BackFinish : EDownLoad::Finish) {}

UpdateManager::UpdateManager() = default;

UpdateManager::~UpdateManager() {
    m_waits.cancel();
    if (m_curDownLoader) m_curDownLoader->Destroy();
    if (m_eventReceiver) m_eventReceiver->Destroy();
}

void UpdateManager::Initialize() {
    // The device data reads the update figures here.
    IUpdateStatus::Install(&g_status);
    DownLoader::NoticeFullDisk = [] {
        if (auto m = UpdateManager::Instance()) m->NoticeFullDisk();
    };
}

std::string UpdateManager::__BASE_URL() const { return "http://" + m_settings.defaultServerHost + ":8080/qorvServer/"; }

void UpdateManager::SetBundleDownloadUrl(const std::string& _url) {
    if (_url.empty()) return;
    AssetBundleManager::Instance()->SetDownBundlePath(_url);
}

void UpdateManager::LoadSettings() {
    ConfigUtil* config = ConfigUtil::instance();
    // Without a loaded configuration the current settings stay as they are.
    if (!config || !config->m_loaded) return;
    try {
        if (auto host = config->LoadStrValue("updateServerHost", std::nullopt); host && !host->empty())
            m_settings.defaultServerHost = *host;
        // A key that is present replaces the whole list. Blank items are dropped, so "a, ,b"
        // leaves two hosts.
        if (auto hosts = config->LoadStrValue("updateAllowedHosts", std::nullopt); hosts) {
            m_settings.allowedHosts.clear();
            std::stringstream in(*hosts);
            std::string h;
            while (std::getline(in, h, ','))
                if (auto t = internal::Trim(h); !t.empty()) m_settings.allowedHosts.push_back(t);
        }
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("UpdateManager settings: ") + e.what());
    }
}

IUpdateUI* UpdateManager::UI() const {
    if (!m_updateUI) return nullptr;
    // A shared pointer can still hold a screen the engine has already destroyed. A screen that is
    // not an engine object skips this test.
    if (auto* obj = dynamic_cast<engine::Object*>(m_updateUI.get()); obj && obj->isDestroyed()) return nullptr;
    return m_updateUI.get();
}

void UpdateManager::SetIsEnableUpdate() {
    if (auto* ui = UI()) ui->SetIsEnableUpdate();
}

void UpdateManager::ShowBox(const CMessageBoxInfoPtr& info) {
    if (auto* ui = UI()) {
        ui->SetMessageBoxCallBack(info);
    } else {
        LogUtils::LogError("UpdateManager: no update screen for the box [" + info->m_content + "]");
    }
}

void UpdateManager::QuitApp() {
    SDKHelper::Call(SDKActions::EXIT, {});
    engine::Application::quit();
}

std::string UpdateManager::ResVersion() {
    // Only a non-empty version counts as cached; an empty result is looked up again on the next
    // call. WipeDownloads clears the cache to force a fresh read.
    if (m_resVersion.empty()) {
        bool fromConfig = false;
        m_resVersion = LoadResVersion(fromConfig);
    }
    return m_resVersion;
}

std::string UpdateManager::AppVersion() {
    if (m_appVersion.empty()) m_appVersion = internal::InApkVersionText();
    return m_appVersion;
}

void UpdateManager::ModuleUpdate(float, float) {
    OnUnZipPack();
    OnUnZipBackPack();
}

void UpdateManager::OnUnZipPack() { PollUnpack(m_fore); }
void UpdateManager::OnUnZipBackPack() { PollUnpack(m_back); }

void UpdateManager::DownLoadingRes() {
    switch (m_downLoadState) {
    case EDownLoad::DownLoading: ForegroundStep(); break;
    case EDownLoad::BackDownLoading: BackgroundStep(); break;
    default: break;
    }
    // The state is read again after the step, so a lane that the step has just completed is
    // finished in this same call.
    if (m_queue.empty()) {
        if (m_downLoadState == m_fore.downLoaded) FinishStep(m_fore);
        else if (m_downLoadState == m_back.downLoaded) FinishStep(m_back);
    }
}

void UpdateManager::CancelDownloading() {
    m_downLoadState = EDownLoad::None;
    if (m_curDownLoader) {
        // The member is emptied before Destroy, so code reached from Destroy finds no current
        // downloader.
        auto d = std::move(m_curDownLoader);
        m_curDownLoader.reset();
        d->Destroy();
    }
    m_maxCount = 0;
    m_queue.clear();
    m_curCDownLoadFileInfo.reset();
    if (m_eventReceiver) {
        auto r = std::move(m_eventReceiver);
        m_eventReceiver.reset();
        r->OnUnSubscribeAllEvent();
        r->Destroy();
    }
}

void UpdateManager::ResetForTests() {
    if (m_instance) {
        // Timers and downloads are stopped while the instance still exists. The static members
        // outlive it and are reset one by one below.
        m_instance->m_waits.cancel();
        m_instance->CancelDownloading();
    }
    ResetSingletonForTests();
    HasBackUpdate = false;
    s_recovered = false;
    CommitStepObserver = nullptr;
    ServerUrlSource = nullptr;
    DownLoader::NoticeFullDisk = nullptr;
    IUpdateStatus::Withdraw(&g_status);
}

} // namespace Client::Library::DownLoader
