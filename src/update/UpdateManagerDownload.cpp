// The update manager's download pipeline: preparation of the foreground and
// background queues, selection, the per-frame steps, the saved archive lists
// and the resume position.
#include "update/UpdateManager.h"

#include "platform/FileTools.h"
#include "update/UpdateInputChecks.h"
#include "update/UpdateManagerInternal.h"

#include "core/EventNames.h"
#include "core/LogUtils.h"
#include "core/ObjectArray.h"
#include "platform/JsonSerialization.h"
#include "platform/SDKActions.h"
#include "platform/SDKHelper.h"
#include "resources/LoaderWatch.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Format.h"
#include "engine/devices/SystemInfo.h"
#include "engine/hotfix/HotfixRuntime.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace Client::Library::DownLoader {

using VESKUtility::FileTools;
using VESKUtility::LoaderWatch;
using VESKUtility::LogUtils;
using namespace internal;
namespace fs = std::filesystem;

namespace {

// Turns the archive lists of the server answer into a download queue and works through it one
// archive at a time, for a foreground and a background lane. A preparation resets the run, removes
// stale archives, loads the saved list, builds the entries and lets Select drop those with a good
// copy on disk. The step functions then start transfers and report progress, while OnEntryDone and
// OnEntryFailed settle each result. Totals and entry lists belong to a lane, but the queue, the
// current downloader, the counters and m_saveFileInfos are shared, so preparing one lane ends the
// other's run.
std::string archiveNameOf(const std::string& url) {
    auto last = url.find_last_of('/');
    return last == std::string::npos ? url : url.substr(last + 1);
}

// Gives -1 for a missing path, a folder or a failed query. Select compares the result with the
// listed size, so a missing archive and one of the wrong length are handled alike.
std::int64_t fileSize(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    auto n = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(n);
}

// A hash error is logged and becomes an empty digest, so one unreadable archive does not end the
// preparation with an exception.
std::string digestOf(const std::string& path) {
    try {
        return FileTools::GetMD5HashFromFile(path);
    } catch (const std::exception& e) {
        LogUtils::LogError(e.what());
        return {};
    }
}

using ArchiveList = VESKUtility::JsonSerialization::Serialization<std::string, CDownLoadFileInfo>;

} // namespace

// ---- lists ----

std::vector<CDownLoadFileInfoPtr> UpdateManager::BuildList(const std::vector<UrlInfoPtr>& files,
                                                           const DownloadLane& lane) {
    // A folder such as "/zips/foredownload/", with a slash at both ends: RemoveStaleArchives cuts
    // the first one and the name is appended to the last. Commit::FromJson accepts exactly two
    // such folders, so a new value here needs a change there too.
    const std::string sub = lane.sub;
    std::vector<CDownLoadFileInfoPtr> out;
    for (const auto& u : files) {
        if (!u) continue;
        const auto last = u->url.find_last_of('/');
        // The name is what follows the last slash, so an address without a slash, or with its only
        // slash in front, is left out. The rest of the list goes on.
        if (last == std::string::npos || last == 0) {
            LogUtils::LogError("Url:" + u->url + " error.");
            continue;
        }
        const std::string name = u->url.substr(last + 1);
        // The name becomes part of paths that are later written, unpacked and deleted, so it is
        // checked before a path is built from it.
        if (!UpdateInputChecks::IsSafeArchiveName(name)) {
            LogUtils::LogError("Update answer: archive name refused: [" + u->url + "]");
            continue;
        }
        if (!UpdateInputChecks::IsHttpUrl(u->url)) {
            LogUtils::LogError("Update answer: archive address refused: " + u->url);
            continue;
        }
        auto e = std::make_shared<CDownLoadFileInfo>();
        e->m_downloadUrl = u->url;
        // Carries the folder too, e.g. "/zips/foredownload/a.zip" for an address ending in
        // "/a.zip". It is the key of m_saveFileInfos, m_verifiedArchives and m_attempts, which
        // keeps equal archive names of the two lanes apart.
        e->m_fileName = sub + name;
        e->m_savePath = sub;
        e->m_md5 = u->md5;
        e->m_size = u->size;
        out.push_back(std::move(e));
    }
    return out;
}

// Goes by name alone; whether a kept archive has the right content is left to Select. An error in
// one folder is logged and the other folder is still handled.
void UpdateManager::RemoveStaleArchives(const std::vector<UrlInfoPtr>& files, const DownloadLane& lane) {
    const std::string sub = std::string(lane.sub).substr(1); // the folders end with "/" already
    std::vector<std::string> keep;
    for (const auto& u : files)
        if (u) keep.push_back(archiveNameOf(u->url));
    for (const std::string& folder : {FileTools::GetDocumentPath() + sub, FileTools::GetTempDocumentPath() + sub}) {
        if (!Exists(folder)) continue;
        try {
            FileTools::DeleteFilesNotInList(folder, keep);
        } catch (const std::exception& e) {
            LogUtils::LogError(std::string("UpdateManager: stale archives: ") + e.what());
        }
    }
}

// Sorts the entries into three cases: a good copy in the temp folder counts as done and in the
// total, a good copy in the document folder counts in neither, and the rest is returned and counts
// in the total only. With 30 MB in temp, 50 MB in documents and 20 MB to fetch, done is 30, total
// is 50 and progress starts at 0.6. The totals are added to, so ResetRun must come first.
std::vector<CDownLoadFileInfoPtr> UpdateManager::Select(DownloadLane& lane) {
    const CDownLoadList& list = lane.list;
    std::int64_t& done = lane.doneLength;
    std::int64_t& total = lane.totalLength;
    const std::string temp = FileTools::GetTempDocumentPath();
    const std::string docs = FileTools::GetDocumentPath();
    std::vector<CDownLoadFileInfoPtr> out;
    for (const auto& e : list.m_list) {
        if (e->m_downLoadPos > m_downLoadPos) continue;
        const std::string tempCopy = temp + "/" + e->m_fileName;
        if (Exists(tempCopy)) {
            // A temp copy is hashed on every run, since it may be a partial transfer. On a
            // mismatch the document copy gets its chance below.
            const std::string d = digestOf(tempCopy);
            if (UpdateInputChecks::SameDigest(d, e->m_md5)) {
                done += e->m_size;
                total += e->m_size;
                m_verifiedArchives[e->m_fileName] = d;
                continue;
            }
        }
        const std::string docCopy = docs + "/" + e->m_fileName;
        // The size is compared first because that settles a missing or cut archive without reading
        // it.
        bool fetch = fileSize(docCopy) != e->m_size;
        if (!fetch) {
            auto saved = m_saveFileInfos.find(e->m_fileName);
            // The file is hashed if that is forced or if there is no saved entry of the same
            // version. Otherwise the saved digest stands in for it; as nothing was read, the
            // archive is not added to m_verifiedArchives here, and the unpack worker hashes it
            // before use.
            const bool compute = list.m_forceMd5 || e->m_forceMd5 || saved == m_saveFileInfos.end() || !saved->second ||
                                 saved->second->m_version != e->m_version;
            const std::string digest = compute ? digestOf(docCopy) : saved->second->m_md5;
            if (!UpdateInputChecks::SameDigest(digest, e->m_md5)) {
                fetch = true;
            } else if (compute) {
                // Replaces the saved entry, so that the next preparation can skip the hash as long
                // as the version stays the same.
                m_saveFileInfos[e->m_fileName] = e;
                m_verifiedArchives[e->m_fileName] = digest;
            }
        }
        if (fetch) {
            out.push_back(e);
            total += e->m_size;
        }
    }
    return out;
}

// Reads the resume position from the first line of the step file. The whole trimmed line must be a
// number: "12" gives 12, while "12a", an empty line or a value too large for int gives 0. A
// missing file is created with "0".
int UpdateManager::ReadStepVersion() {
    const std::string path = DocumentFile(__STEP_RESOURCE_VERSION_FILE);
    if (!Exists(path)) {
        WriteState(path, "0");
        return 0;
    }
    auto text = engine::readFile(path);
    if (!text) return 0;
    std::string first = Trim(text->substr(0, text->find('\n')));
    int value = 0;
    auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), value);
    if (ec != std::errc() || end != first.data() + first.size()) return 0;
    return value;
}

bool UpdateManager::CheckStepVersion(int step) {
    VESK_HOTFIX_POINT("UpdateManager.CheckStepVersion", bool, step);
    // The stored step only grows: with 5 stored, a step of 5 or less returns false and leaves the
    // file alone, while 6 is written. The result then tells whether the write worked.
    if (ReadStepVersion() >= step) return false;
    return WriteState(DocumentFile(__STEP_RESOURCE_VERSION_FILE), std::to_string(step));
}

// Fills m_saveFileInfos for the lane. A missing file keeps what is in memory, while an empty file
// or an error clears it; after a clear, Select finds no saved digest and hashes the archives
// itself.
void UpdateManager::LoadArchiveList(const DownloadLane& lane) {
    const char* name = lane.archiveListName;
    const std::string path = DocumentFile(name);
    if (!Exists(path)) return;
    try {
        auto text = engine::readFile(path);
        if (!text) throw std::runtime_error("cannot read " + path);
        if (text->empty()) {
            m_saveFileInfos.clear();
            LogUtils::Log(std::string("本地没有发现") + name + "!");
            return;
        }
        ArchiveList list = ArchiveList::FromJson<nlohmann::ordered_json>(*text);
        // Filled aside and moved in at the end, so the member never holds a mix of old and new
        // entries.
        tsl::ordered_map<std::string, CDownLoadFileInfoPtr> loaded;
        const std::string docs = FileTools::GetDocumentPath();
        for (const auto& [key, value] : list.ToDictionary()) {
            // An entry is worth keeping only while its archive lies in the document folder,
            // because that is the copy its saved digest speaks for.
            if (!Exists(docs + "/" + value.m_fileName)) continue;
            loaded[key] = std::make_shared<CDownLoadFileInfo>(value);
        }
        m_saveFileInfos = std::move(loaded);
    } catch (const std::exception& e) {
        m_saveFileInfos.clear();
        LogUtils::LogError(std::string("读取") + name + "出现了错误,跳过!_" + e.what());
    }
}

std::string UpdateManager::ArchiveListJson() const {
    ArchiveList::Dictionary dict;
    for (const auto& [key, value] : m_saveFileInfos)
        if (value) dict.emplace(key, CDownLoadFileInfo(*value));
    ArchiveList list(std::move(dict));
    return list.ToJson<nlohmann::ordered_json>();
}

// Errors are logged and not passed on: Select can do without the list, at the cost of hashing
// archives again.
void UpdateManager::SaveArchiveList(const DownloadLane& lane) {
    const char* prefix = lane.background ? "保存后台下载文件出错:" : "保存文件出错:";
    try {
        const std::string json = ArchiveListJson();
        if (json.empty()) return;
        std::string error;
        if (!engine::writeFileAtomic(DocumentFile(lane.archiveListName), json, &error))
            LogUtils::LogError(prefix + error);
    } catch (const std::exception& e) {
        LogUtils::LogError(prefix + std::string(e.what()));
    }
}

// A fresh queue and fresh totals of the lane for every preparation.
void UpdateManager::ResetRun(DownloadLane& lane) {
    if (m_curDownLoader) m_curDownLoader->Destroy();
    // The callbacks set in StartNext compare themselves with this pointer, so once it is empty a
    // late one from the old downloader does nothing.
    m_curDownLoader.reset();
    m_curCDownLoadFileInfo.reset();
    m_maxCount = 0;
    m_queue.clear();
    lane.totalLength = 0;
    lane.doneLength = 0;
    lane.value = 0;
    m_attempts.clear();
}

// ---- foreground ----

void UpdateManager::StartForegroundDownLoadRes(ActionDelegate downLoadCallBack, int downLoadPos) {
    if (!m_checkResourceInfo) {
        LogUtils::LogError("StartForegroundDownLoadRes: no answer of the update server");
        return;
    }
    const CheckResourceResp& r = *m_checkResourceInfo;
    LogUtils::LogFormat("需要下载的文件数量:{0}", static_cast<int>(r.updateSavedFiles.size()));
    LogUtils::LogFormat("需要下载的zip数量:{0}", static_cast<int>(r.updateFiles.size()));

    ResetRun(m_fore);
    m_netErrorCount = 0;

    // Stale archives go before LoadArchiveList, which keeps only entries whose file still exists,
    // and the list is loaded before Select, which looks up digests in it.
    RemoveStaleArchives(r.updateFiles, m_fore);
    m_downLoadPos = downLoadPos;
    m_fore.callback = std::move(downLoadCallBack);
    if (auto* ui = UI()) {
        ui->Setm_showType(m_downLoadPos > 0 ? 1 : 0);
        ui->ShowDownLoadUI();
    }
    const int step = ReadStepVersion();
    // The larger of the requested and the stored position wins: 0 requested with 3 stored gives 3.
    // The show type above was chosen from the requested one.
    if (m_downLoadPos < step) m_downLoadPos = step;
    LoadArchiveList(m_fore);
    // ApplyCommit writes this flag near the end of a foreground commit, so a missing flag means
    // that none has got that far.
    const bool firstFull = !Exists(DocumentFile(__FULLPACKFLAG));
    m_fore.list = CDownLoadList();
    m_fore.list.m_list = BuildList(r.updateFiles, m_fore);
    m_unZipType = m_fore.unZipType;
    auto selected = Select(m_fore);
    if (auto* ui = UI()) ui->CheckShowVideo(m_fore.totalLength, firstFull);
    m_filesNum = static_cast<int>(selected.size());
    m_curNum = 0;
    // An empty selection still leads to DownLoaded, because archives fetched by an earlier run may
    // be on disk and waiting to be unpacked.
    if (selected.empty()) {
        if (m_unZipType != EUnZipType::None)
            if (auto* ui = UI()) ui->SetStartDownloadUI();
        LogUtils::Log("没有可下载的文件!");
        m_downLoadState = EDownLoad::DownLoaded;
        return;
    }
    int freeMB = __FREE_DISK_FALLBACK_MB;
    if (m_fullDiskCheckFunc) freeMB = m_fullDiskCheckFunc();
    else LogUtils::Log("Can't find function m_fullDiskCheckFunc!");
    // Whole MB, rounded up: a part of a MB needs room too.
    const std::int64_t needMB = (m_fore.totalLength + __TO_MBLENGTH - 1) / __TO_MBLENGTH;
    // With L for __TO_MBLENGTH, a total of exactly L needs 1 MB and a total of L + 1 needs 2.
    // Equal free space is enough.
    if (freeMB < needMB) {
        auto box = std::make_shared<CMessageBoxInfo>();
        const std::string text = LangStr("__STR_DISKFULL");
        try {
            // The pattern comes from the language table, so one that does not fit the two
            // arguments throws; the box then shows the raw text.
            box->m_content = engine::format(text, freeMB, needMB);
        } catch (const std::exception&) {
            box->m_content = text;
        }
        box->m_showType = 1;
        box->m_actionCenter = [this] { QuitApp(); };
        ShowBox(box);
        return;
    }
    LoaderWatch::Begin("StartDownloadAotRes");
    Download(selected);
}

bool UpdateManager::OnMobileNetwork() const {
    return engine::devices::SystemInfo::internetReachability() ==
           engine::devices::NetworkReachability::ReachableViaCarrierDataNetwork;
}

void UpdateManager::Download(const std::vector<CDownLoadFileInfoPtr>& list) {
    m_queue.assign(list.begin(), list.end());
    // Saves the digests Select has just computed, so they need not be computed again if the
    // process ends during the download.
    SaveArchiveList(m_fore);
    // A total of exactly noHintSize starts without a question. Above it, StartDownloading has to
    // wait for the OK of the box.
    if (OnMobileNetwork() && m_checkResourceInfo->noHintSize < m_fore.totalLength) {
        ShowMobileNetworkBox(true);
        return;
    }
    StartDownloading();
}

void UpdateManager::StartDownloading() {
    LogUtils::Log("开始下载!");
    if (auto* ui = UI()) ui->SetStartDownloadUI();
    m_downLoadState = EDownLoad::DownLoading;
}

// With first set, no transfer has begun and OK has to go through StartDownloading. Later on the
// state is parked in WaitingChoice and OK only puts it back. Both set m_permitUse4G, so
// ForegroundStep does not ask again.
void UpdateManager::ShowMobileNetworkBox(bool first) {
    auto box = std::make_shared<CMessageBoxInfo>();
    box->m_content = LangStr("__STR_UPDATENETTIP");
    box->m_showType = 0;
    if (first) {
        box->m_actionOk = [this] {
            m_permitUse4G = true;
            SDKHelper::Call(SDKActions::CLICK_START_DOWNLOAD_RES, {});
            StartDownloading();
        };
        box->m_actionCancel = [this] {
            SDKHelper::Call(SDKActions::CLICK_CANCEL_DOWNLOAD_RES, {});
            QuitApp();
        };
    } else {
        m_downLoadState = EDownLoad::WaitingChoice;
        box->m_actionOk = [this] {
            m_permitUse4G = true;
            m_downLoadState = EDownLoad::DownLoading;
        };
        box->m_actionCancel = [this] { QuitApp(); };
    }
    ShowBox(box);
}

// Takes the next archive of the queue and starts its downloader.
void UpdateManager::StartNext(DownloadLane& lane) {
    // The queue must not be empty, which both step functions check. The entry leaves the queue
    // here and returns through OnEntryFailed if its transfer fails.
    CDownLoadFileInfoPtr entry = m_queue.front();
    m_queue.pop_front();
    const std::string path = FileTools::GetTempDocumentPath() + entry->m_savePath + "/";
    DownLoader::StallTimeoutSeconds = m_settings.stallTimeoutSeconds;
    auto d = std::make_shared<DownLoader>(entry->m_downloadUrl, path, entry->m_md5, entry->m_size);
    // Nothing polls a background transfer: the transport ends it when no byte comes.
    if (lane.background) d->SetInactivityTimeout(m_settings.stallTimeoutSeconds);
    // Raised before the transfer starts and lowered when it is done or has failed. The step
    // functions start nothing while it is 1, which keeps transfers one at a time.
    ++m_maxCount;
    LogUtils::LogFormat("创建下载:{0}", entry->m_fileName);
    m_curDownLoader = d;
    m_curCDownLoadFileInfo = entry;
    // Used for identity only: a callback acts if its downloader is still the current one. The
    // members are set before StartDownload, so a callback that comes during that call is accepted
    // too.
    DownLoader* raw = d.get();
    DownloadLane* l = &lane;
    d->StartDownload(
        [this, raw, l] {
            if (m_curDownLoader.get() == raw) OnEntryDone(*l);
        },
        [this, raw, l] {
            if (m_curDownLoader.get() == raw) OnEntryFailed(*l);
        });
}

void UpdateManager::ForegroundStep() {
    if (m_maxCount < 1 && !m_queue.empty()) {
        // Asked before each archive, since the connection can change during the run. A transfer
        // already under way is not interrupted by this test.
        if (!m_permitUse4G && OnMobileNetwork() && m_checkResourceInfo &&
            m_checkResourceInfo->noHintSize < m_fore.totalLength) {
            ShowMobileNetworkBox(false);
            return;
        }
        StartNext(m_fore);
    }
    // Held here: a stall ends the download (and drops it) inside the check.
    std::shared_ptr<DownLoader> current = m_curDownLoader;
    if (!current || !current->IsNotTimeOut()) {
        if (auto* ui = UI()) ui->SetSubSlider(0);
        return;
    }
    IUpdateUI* ui = UI();
    DownLoader& d = *current;
    if (ui) ui->SetSubSlider(d.GetProcess());
    const float doneMB = static_cast<float>(static_cast<double>(m_fore.doneLength + d.GetCurrentLength()) / 1048576.0);
    const float totalMB = static_cast<float>(static_cast<double>(m_fore.totalLength) / 1048576.0);
    // A total of zero counts as complete, which avoids a division by zero.
    const float fraction = totalMB > 0 ? doneMB / totalMB : 1.0f;
    // Any movement clears the error count, so the weak-network text takes more than 50 failures
    // without progress between them.
    if (fraction != m_fore.value) {
        m_netErrorCount = 0;
        if (ui) ui->SetText(ETextType::EDownText_2, LangStr("__STR_DOWNLOADING"));
    }
    m_fore.value = fraction;
    if (ui) ui->SetMainSlider(fraction);
    // At 0.35 steps is 3, and the marks 0, 10 and 20 are reported, each once because of
    // m_lDownloadProcessDict. At 1.0 the last mark is 90; the cap keeps it there should the
    // fraction exceed 1.
    const int steps = std::min(static_cast<int>(fraction * 10), 10);
    for (int k = 0; k < steps; ++k) {
        if (m_lDownloadProcessDict.count(k)) continue;
        SDKHelper::Call(SDKActions::UPLOAD_EVENT,
                        {"ClientCustom", engine::format("DownloadProcess*process^{0}", k * 10)});
        m_lDownloadProcessDict[k] = true;
    }
    if (!ui) return;
    if (fraction < 1) {
        ui->SetText(ETextType::EDownText_1,
                    engine::format("{0:N2}/{1:N2}MB  {2:f1}%", doneMB, totalMB, fraction * 100.0f));
    } else {
        ui->SetText(ETextType::EDownText_2, LangStr("__STR_WAITUNZIP"));
    }
}

void UpdateManager::OnEntryDone(DownloadLane& lane) {
    if (m_maxCount > 0) --m_maxCount;
    ++m_curNum;
    CDownLoadFileInfoPtr entry = m_curCDownLoadFileInfo;
    // Taken out of the member before Destroy, so a callback raised by that call no longer matches.
    // The local keeps the object alive for the lines below.
    auto d = std::move(m_curDownLoader);
    m_curDownLoader.reset();
    lane.doneLength += d->GetCurrentLength();
    LogUtils::LogFormat("{0}下载完成!", entry->m_fileName);
    d->Destroy();
    m_saveFileInfos[entry->m_fileName] = entry;
    // StartUnpack skips the worker's check for entries recorded here, so a downloader may report
    // success only for a file that matches the digest it was given.
    m_verifiedArchives[entry->m_fileName] = entry->m_md5;
    m_curCDownLoadFileInfo.reset();
    if (!lane.background)
        if (auto* ui = UI()) ui->SetSubSlider(0);
    // m_curNum counts finished archives and not attempts: with 3 selected and one failing once, it
    // reaches 3 only after the repeat.
    if (!m_queue.empty() || m_curNum != m_filesNum || m_downLoadState != lane.downLoading) return;
    m_downLoadState = lane.downLoaded;
    if (!lane.background) return;
    HasBackUpdate = false;
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_FINISH_BACK_DOWNLOAD, MakeObjectArray());
}

void UpdateManager::OnEntryFailed(DownloadLane& lane) {
    CDownLoadFileInfoPtr entry = m_curCDownLoadFileInfo;
    LogUtils::LogFormat("{0}下载出错,重下!", entry ? entry->m_fileName : std::string());
    if (m_maxCount >= 1) --m_maxCount;
    if (!lane.background && ++m_netErrorCount > 50)
        if (auto* ui = UI()) ui->SetText(ETextType::EDownText_2, LangStr("__STR_NETWORK_WEAK_OR_DISABLE"));
    if (auto d = std::move(m_curDownLoader)) d->Destroy();
    m_curDownLoader.reset();
    m_curCDownLoadFileInfo.reset();
    if (!entry) return;
    // Goes to the back of the queue, so the other archives get their turn before this one is tried
    // again.
    m_queue.push_back(entry);
    // Counted per archive since the preparation or the last OK in the error box. With a limit of
    // 5, four failures only requeue the archive and the fifth has consequences.
    const int attempts = ++m_attempts[entry->m_fileName];
    if (attempts < m_settings.archiveAttemptLimit) return;
    if (!lane.background) {
        if (m_downLoadState != EDownLoad::DownLoading) return;
        LogUtils::LogError("UpdateManager: " + entry->m_fileName + " failed " + std::to_string(attempts) + " times");
        m_downLoadState = EDownLoad::WaitingChoice;
        ShowArchiveErrorBox();
    } else {
        LogUtils::LogError("UpdateManager: " + entry->m_fileName + " failed " + std::to_string(attempts) +
                           " times; the background download stops");
        // Archives fetched so far remain in the temp folder, where Select finds them at the next
        // preparation.
        m_queue.clear();
        m_downLoadState = EDownLoad::None;
    }
}

void UpdateManager::ShowArchiveErrorBox() {
    auto box = std::make_shared<CMessageBoxInfo>();
    box->m_content = LangStr("__STR_NETWORK_WEAK_OR_DISABLE");
    box->m_showType = 0;
    box->m_actionOk = [this] {
        // The failed archive is back in the queue already, so fresh counters and the old state are
        // enough to go on.
        m_attempts.clear();
        m_downLoadState = EDownLoad::DownLoading;
    };
    box->m_actionCancel = [this] { QuitApp(); };
    ShowBox(box);
}

void UpdateManager::NoticeFullDisk() {
    if (m_downLoadState != EDownLoad::DownLoading) return;
    m_downLoadState = EDownLoad::DiskFull;
    // The state test above lets one report through per downloading phase; this flag also prevents
    // a second box while the first waits for an answer.
    if (m_showFullDiskMsg) return;
    m_showFullDiskMsg = true;
    SDKHelper::Call(SDKActions::UPLOAD_EVENT, {"ClientWarning", "DiskFull"});
    auto box = std::make_shared<CMessageBoxInfo>();
    box->m_content = "您的手机空间已满，请先清理手机空间。 ";
    box->m_textOk = "继续";
    box->m_textCancel = "退出";
    box->m_showType = 0;
    box->m_actionOk = [this] {
        m_downLoadState = EDownLoad::DownLoading;
        m_showFullDiskMsg = false;
    };
    box->m_actionCancel = [this] { QuitApp(); };
    ShowBox(box);
}

// ---- background ----

void UpdateManager::DownloadBackgroundUpdateResources(ActionDelegate backDownLoadCallBack) {
    if (!m_checkResourceInfo) {
        LogUtils::LogError("DownloadBackgroundUpdateResources: no answer of the update server");
        return;
    }
    const CheckResourceResp& r = *m_checkResourceInfo;
    LogUtils::LogFormat("需要后台下载的文件数量:{0}", static_cast<int>(r.backUpdateSavedFiles.size()));
    LogUtils::LogFormat("需要后台下载的zip数量:{0}", static_cast<int>(r.backUpdateFiles.size()));

    ResetRun(m_back);
    // A receiver left by an earlier preparation would answer the start event as well.
    if (m_eventReceiver) {
        m_eventReceiver->Destroy();
        m_eventReceiver.reset();
    }

    RemoveStaleArchives(r.backUpdateFiles, m_back);
    m_back.callback = std::move(backDownLoadCallBack);
    LoadArchiveList(m_back);
    m_back.list = CDownLoadList();
    m_back.list.m_list = BuildList(r.backUpdateFiles, m_back);
    m_unZipType = m_back.unZipType;
    auto selected = Select(m_back);
    m_filesNum = static_cast<int>(selected.size());
    m_curNum = 0;
    if (selected.empty()) {
        LogUtils::Log("没有可下载的文件!");
        m_downLoadState = EDownLoad::BackDownLoaded;
        HasBackUpdate = false;
        return;
    }
    HasBackUpdate = true;
    m_queue.assign(selected.begin(), selected.end());
    SaveArchiveList(m_back);
    // The queue is ready but nothing is fetched yet; the subscription below changes the state when
    // the start event arrives.
    m_downLoadState = EDownLoad::WaitingBackDownload;
    m_eventReceiver = EventReceiver::Create();
    std::weak_ptr<UpdateManager> weak = m_instance;
    m_eventReceiver->OnSubscribe(EventNames::CSE_EVENT_START_BACK_DOWNLOAD, [weak](const ObjectArrayPtr&) {
        auto self = weak.lock();
        if (!self || !self->m_eventReceiver) return;
        // Works once: a second event finds the member empty and returns above. The local keeps the
        // receiver alive while it is taken down from within its own event.
        auto r = std::move(self->m_eventReceiver);
        self->m_eventReceiver.reset();
        r->OnUnSubscribeAllEvent();
        r->Destroy();
        self->m_downLoadState = EDownLoad::BackDownLoading;
    });
}

void UpdateManager::BackgroundStep() {
    if (m_maxCount < 1 && !m_queue.empty()) {
        m_downLoadState = EDownLoad::BackDownLoading;
        StartNext(m_back);
    }
    std::shared_ptr<DownLoader> current = m_curDownLoader;
    if (!current) return;
    const double done = static_cast<double>(m_back.doneLength + current->GetCurrentLength()) / 1048576.0;
    const double total = static_cast<double>(m_back.totalLength) / 1048576.0;
    const float fraction = total > 0 ? static_cast<float>(done / total) : 1.0f;
    // Listeners hear of changes only, so a step without new bytes sends nothing.
    if (fraction != m_back.value)
        EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED, MakeObjectArray(fraction));
    m_back.value = fraction;
}

} // namespace Client::Library::DownLoader
