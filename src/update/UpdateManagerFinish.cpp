// The update manager's finish: archives moved, unpacked on a worker thread
// into a staging folder, checked (archives before, files after), then
// committed into the platform folder under a journal that a later start
// rolls forward if the process dies half way.
#include "update/UpdateManager.h"

#include "platform/FileTools.h"
#include "update/UpdateHelper.h"
#include "update/UpdateInputChecks.h"
#include "update/UpdateManagerInternal.h"
#include "update/ZipTools.h"

#include "core/EventNames.h"
#include "core/LogUtils.h"
#include "core/ObjectArray.h"
#include "platform/NativeDataWrapper.h"
#include "platform/SDKActions.h"
#include "platform/SDKHelper.h"
#include "resources/LoaderWatch.h"
#include "resources/ResourceSettings.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Format.h"
#include "engine/runtime/Application.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

namespace Client::Library::DownLoader {

using VESKUtility::FileTools;
using VESKUtility::LoaderWatch;
using VESKUtility::LogUtils;
using namespace internal;
namespace fs = std::filesystem;

// Takes a downloaded lane through to installed files. FinishStep hands an UnpackJob to a detached
// worker that knows the job but not the manager; PollUnpack watches the job's atomic flags and
// passes the outcome to OnVerified or OnUnpackFailed. OnVerified fills a Commit, AllDownLoadFinish
// completes it and writes it as the journal, and only then does ApplyCommit change installed
// files. RecoverCommit runs ApplyCommit again from a journal left behind. A failed unpack, check
// or install leads to RecheckLater, except for a full disk, which offers only quitting.
struct UpdateManager::UnpackJob {
    enum class Failure { None, DiskFull, Damaged, Other };

    bool background = false;
    std::vector<std::string> paths; // the archives, in order
    std::vector<std::string> names; // their m_fileName
    std::vector<std::string> md5s;
    std::vector<std::int64_t> sizes;
    std::vector<bool> checked; // size and digest checked in this run already
    std::string staging;
    std::string platform;
    std::vector<SavedFileInfoPtr> expected;
    std::vector<std::string> refused; // listed paths refused in the answer: not installed

    // The worker ends by setting this flag or failed, not both. PollUnpack takes the flag back, so
    // an outcome is handled once.
    std::atomic<bool> finished{false};
    std::atomic<bool> failed{false};
    std::atomic<float> progress{0};
    std::atomic<float> archiveProgress{0};
    // Written by the worker before finished or failed is set.
    Failure failure = Failure::None;
    // Index into paths and names, or -1 if no single archive is to blame; OnUnpackFailed then
    // deletes no archive.
    int failedArchive = -1;
    std::string failureText;
    // Runs parallel to expected: entry k is 1 if the file expected[k] has the right size and
    // digest.
    std::vector<char> verified;
    std::vector<std::string> stagedFiles; // relative to the staging folder
};

// Holds all that ApplyCommit needs as plain values, so a later start can carry it out without the
// server answer or the lists in memory.
struct UpdateManager::Commit {
    bool background = false;
    std::string staging;            // relative to the persistent data folder
    std::vector<std::string> files; // relative to the staging folder (and the platform folder)
    // False leaves the installed-file list on disk untouched, as in a commit that installs no
    // files.
    bool writeFileInfos = false;
    std::string fileInfosName;
    std::string fileInfosText;
    // Used for the foreground only; a background commit leaves the resource version alone.
    std::string version;
    std::string archiveList;
    std::vector<std::string> archives; // m_fileName of the archives to delete

    // The keys and types must match those in FromJson, which throws on a missing one. The journal
    // outlives the process that wrote it, so a renamed key makes a waiting journal unreadable.
    nlohmann::ordered_json ToJson() const {
        nlohmann::ordered_json j;
        j["kind"] = background ? "back" : "fore";
        j["staging"] = staging;
        j["files"] = files;
        j["writeFileInfos"] = writeFileInfos;
        j["fileInfosName"] = fileInfosName;
        j["fileInfos"] = fileInfosText;
        j["version"] = version;
        j["archiveList"] = archiveList;
        j["archives"] = archives;
        return j;
    }
    static Commit FromJson(const nlohmann::ordered_json& j) {
        Commit c;
        c.background = j.at("kind").get<std::string>() == "back";
        c.staging = j.at("staging").get<std::string>();
        c.files = j.at("files").get<std::vector<std::string>>();
        c.writeFileInfos = j.at("writeFileInfos").get<bool>();
        c.fileInfosName = j.at("fileInfosName").get<std::string>();
        c.fileInfosText = j.at("fileInfos").get<std::string>();
        c.version = j.at("version").get<std::string>();
        c.archiveList = j.at("archiveList").get<std::string>();
        c.archives = j.at("archives").get<std::vector<std::string>>();
        // What the journal names must stay inside its folders.
        if (!UpdateInputChecks::IsSafeFilePath(c.staging) || !UpdateInputChecks::IsSafeArchiveName(c.fileInfosName))
            throw std::runtime_error("journal names a path outside its folders");
        for (const auto& f : c.files)
            if (!UpdateInputChecks::IsSafeFilePath(f))
                throw std::runtime_error("journal names a path outside its folders");
        for (const auto& a : c.archives) {
            // For "/zips/foredownload/a.zip" sub is "/zips/foredownload/" and the rest is "a.zip".
            // Without a slash npos + 1 wraps to 0, sub is empty and the name is refused.
            const std::string sub = a.substr(0, a.find_last_of('/') + 1);
            if ((sub != "/zips/foredownload/" && sub != "/zips/backdownload/") ||
                !UpdateInputChecks::IsSafeArchiveName(a.substr(sub.size())))
                throw std::runtime_error("journal names a path outside its folders");
        }
        return c;
    }
};

namespace {

// Each lane has its own folder, so clearing one leaves the other lane's files alone. The path is
// relative because the journal stores it; ApplyCommit puts the current data folder in front.
std::string relativeStaging(bool background) {
    return std::string(UpdateManager::__STAGING_FOLDER) + "/" + (background ? "back" : "fore");
}

// Gives -1 for anything that is not a regular file with a readable size. runUnpack uses a negative
// result to see that a file is not in the staging folder.
std::int64_t sizeOf(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    auto n = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(n);
}

// Declared ahead because StartUnpack's thread calls it before the definition appears.
void runUnpack(const std::shared_ptr<UpdateManager::UnpackJob>& job);

} // namespace

std::string UpdateManager::StagingPath(const DownloadLane& lane) {
    return engine::Application::persistentDataPath() + "/" + relativeStaging(lane.background);
}

// ---- merge and the installed-file list ----

SavedFileInfoList UpdateManager::MergeSavedFileInfos(const SavedFileInfoList& first, const SavedFileInfoList& second) {
    // With nothing to add, first itself is returned, null included, and no copy is made.
    if (!second || second->empty()) return first;
    auto result = std::make_shared<std::vector<SavedFileInfoPtr>>();
    // Works on a copy of the vector, so the list the caller passed in keeps its entries.
    if (first) *result = *first;
    for (const auto& info : *second) {
        if (!info) continue;
        bool replaced = false;
        // A known path is replaced in its slot and a new one is appended: [a1, b1] merged with
        // [b2, c1] gives [a1, b2, c1]. Null entries of second are skipped here, those of first
        // later by fileInfoLines.
        for (auto& slot : *result) {
            if (slot && slot->filePath == info->filePath) {
                slot = info;
                replaced = true;
                break;
            }
        }
        if (!replaced) result->push_back(info);
    }
    return result;
}

namespace {
// The list's lines, or nothing for a null list (logged).
std::optional<std::string> fileInfoLines(const SavedFileInfoList& list) {
    if (!list) {
        LogUtils::LogError("SaveFileInfo error.");
        return std::nullopt;
    }
    // An empty list gives an empty text, which is a valid result and gets written; only a null
    // list gives nullopt and leaves the file as it is.
    std::string lines;
    for (const auto& info : *list) {
        if (!info) {
            LogUtils::LogError("info is null~");
            continue;
        }
        lines += engine::format("{0},{1},{2},{3}", info->filePath, info->md5, info->size, info->resStep) + "\n";
    }
    return lines;
}
} // namespace

void UpdateManager::SaveFileInfo(const SavedFileInfoList& list) {
    try {
        auto lines = fileInfoLines(list);
        if (!lines) return;
        // One option object decides both the file name and the encoding, so the two fit each
        // other. OnVerified does the same for a commit.
        const ObfuscateOptionPtr option = NativeDataWrapper::ObfuscateOption();
        const std::string path = ResourceSettings::Join(ResourceSettings::ResRoot(),
                                                        UpdateHelper::FileInfoName(option));
        FileTools::CreateDirectory(path);
        WriteState(path, UpdateHelper::EncodeListText(*lines, option));
    } catch (const std::exception& e) {
        LogUtils::LogError(e.what());
    }
}

void UpdateManager::SaveAssetsVersion(const std::string& version) {
    WriteState(DocumentFile(__ASSETS_VERSION_INFO), version);
    m_resVersion = version;
}

// ---- the finish step ----

void UpdateManager::FinishStep(DownloadLane& lane) {
    m_downLoadState = lane.finish;
    try {
        // Transfers end up in the temp folder, while StartUnpack looks for every listed archive in
        // the document folder, so the move has to succeed before the unpack.
        FileTools::MoveFolder(FileTools::GetTempDocumentPath(), FileTools::GetDocumentPath(), true);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("UpdateManager: moving the downloaded archives failed: ") + e.what());
        RecheckLater();
        return;
    }
    // If the pending type is not this lane's, there is nothing to unpack. The commit then carries
    // no files and only writes the closing records, such as the archive list and the finish flag.
    if (m_unZipType != lane.unZipType) {
        AllDownLoadFinish(!lane.background);
        return;
    }
    m_unZipType = EUnZipType::None;
    if (!lane.background)
        if (auto* ui = UI()) ui->DisableVideo();
    StartUnpack(lane);
}

void UpdateManager::StartUnpack(DownloadLane& lane) {
    // One worker per lane, because two would write into the same staging folder. The flag is
    // cleared once the outcome is handled, except after a full disk.
    if (lane.unzipThread) {
        LogUtils::LogError("UpdateManager: an unpack of this set is still running");
        return;
    }
    auto job = std::make_shared<UnpackJob>();
    job->background = lane.background;
    const std::string docs = FileTools::GetDocumentPath();
    for (const auto& e : lane.list.m_list) {
        job->paths.push_back(docs + e->m_fileName);
        job->names.push_back(e->m_fileName);
        job->md5s.push_back(e->m_md5);
        job->sizes.push_back(e->m_size);
        // The map tells which digest was found, not that it is the wanted one. A newer answer may
        // list another digest under the same name, so it is compared with the current entry.
        auto v = m_verifiedArchives.find(e->m_fileName);
        job->checked.push_back(v != m_verifiedArchives.end() && UpdateInputChecks::SameDigest(v->second, e->m_md5));
    }
    job->staging = StagingPath(lane);
    job->platform = FileTools::GetPlatformPath();
    if (m_checkResourceInfo)
        job->expected = lane.background ? m_checkResourceInfo->backUpdateSavedFiles
                                        : m_checkResourceInfo->updateSavedFiles;
    for (auto& info : job->expected) info = std::make_shared<SavedFileInfo>(*info); // the worker's own copies
    job->refused = lane.refusedPaths;
    lane.unzipThread = true;
    lane.unzipJob = job;
    if (!lane.background) m_curUnZipPackValue = 0;
    // Raised before the thread exists, so the count already includes a worker that has yet to run
    // its first line. The thread shares ownership of the job and holds no pointer to the manager,
    // so it may outlive the manager.
    ++s_unpackWorkers;
    std::thread([job] {
        runUnpack(job);
        --s_unpackWorkers;
    }).detach();
}

namespace {

// Runs on the worker thread, so results go through the job and neither the manager nor the UI is
// touched. The first archive that fails ends the run, because a set is installed as a whole or not
// at all.
void runUnpack(const std::shared_ptr<UpdateManager::UnpackJob>& job) {
    using Failure = UpdateManager::UnpackJob::Failure;
    auto fail = [&](Failure f, int archive, const std::string& text) {
        job->failure = f;
        job->failedArchive = archive;
        job->failureText = text;
        job->failed.store(true, std::memory_order_release);
    };
    try {
        // The walk after the unpack takes every regular file in this folder for part of the set,
        // so leftovers of an earlier attempt would be installed too.
        FileTools::ReCreateDirectory(job->staging);
        const std::size_t n = job->paths.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::string& path = job->paths[i];
            if (!job->checked[i]) {
                // Size before digest, so a missing or cut archive is found without reading it. The
                // index passed to fail lets OnUnpackFailed have this very archive fetched again.
                if (sizeOf(path) != job->sizes[i])
                    return fail(Failure::Damaged, static_cast<int>(i), "the archive is missing or has the wrong size");
                if (!UpdateInputChecks::SameDigest(FileTools::GetMD5HashFromFile(path), job->md5s[i]))
                    return fail(Failure::Damaged, static_cast<int>(i), "the archive's MD5 does not match");
            }
            // Spreads one archive's progress over all of them: halfway through the second of four
            // archives, i is 1 and p is 0.5, which gives 1.5 / 4 = 0.375.
            ZipTools::ProgressAction progress = [&job, i, n](float p) {
                job->progress.store(static_cast<float>((static_cast<double>(i) + p) / static_cast<double>(n)));
            };
            if (!ZipTools::UnzipFile(path, job->staging, "", nullptr, progress)) {
                const auto f = ZipTools::LastFailure();
                Failure kind = Failure::Damaged;
                // A write error lies with the device, so the archive is kept. Other kinds are
                // blamed on the archive, and Damaged gets it downloaded again.
                if (f.kind == ZipTools::UnzipFailure::Kind::Write)
                    kind = FileTools::IsDiskFullCode(f.code) ? Failure::DiskFull : Failure::Other;
                return fail(kind, static_cast<int>(i), f.text);
            }
            LogUtils::LogFormat("正在解压第{0}个压缩包[{1}].", static_cast<int>(i + 1), path);
            job->archiveProgress.store(static_cast<float>(static_cast<double>(i) / static_cast<double>(n)));
        }
        LogUtils::Log("全部资源压缩包解压完成.");
        for (auto it = fs::recursive_directory_iterator(job->staging); it != fs::recursive_directory_iterator(); ++it) {
            if (!it->is_regular_file()) continue;
            // Forward slashes on every platform, so the path can be compared with the refused ones
            // and later joined to the platform folder.
            std::string rel = fs::relative(it->path(), job->staging).generic_string();
            if (std::find(job->refused.begin(), job->refused.end(), rel) != job->refused.end()) {
                LogUtils::LogError("UpdateManager: [" + rel + "] is not installed: its listed name was refused");
                continue;
            }
            job->stagedFiles.push_back(std::move(rel));
        }
        job->verified.assign(job->expected.size(), 0);
        for (std::size_t k = 0; k < job->expected.size(); ++k) {
            const SavedFileInfo& info = *job->expected[k];
            std::string file = job->staging + "/" + info.filePath;
            // A listed file that these archives do not contain may be installed already, and then
            // the installed one has to match. A file found in neither place has size -1 and fails
            // against any real size.
            if (sizeOf(file) < 0) file = job->platform + info.filePath;
            bool ok = sizeOf(file) == info.size;
            // An entry without a listed digest is judged by its size alone.
            if (ok && !info.md5.empty())
                ok = UpdateInputChecks::SameDigest(FileTools::GetMD5HashFromFile(file), info.md5);
            job->verified[k] = ok ? 1 : 0;
        }
        job->progress.store(1.0f);
        job->finished.store(true, std::memory_order_release);
    } catch (const std::exception& e) {
        // Errors that arrive here are tied to no archive, hence the -1 below. File system
        // exceptions derive from std::system_error, and their code tells a full disk from other
        // causes.
        Failure kind = Failure::Other;
        if (auto* se = dynamic_cast<const std::system_error*>(&e); se && FileTools::IsDiskFullCode(se->code().value()))
            kind = Failure::DiskFull;
        fail(kind, -1, e.what());
    }
}

} // namespace

void UpdateManager::PollUnpack(DownloadLane& lane) {
    if (!lane.unzipThread) return;
    // A reference of its own, because lane.unzipJob is reset below while the job is still being
    // passed on.
    std::shared_ptr<UnpackJob> job = lane.unzipJob;
    if (!job) return;
    // The flags first: what the worker wrote before them is then in view.
    const bool failed = job->failed.exchange(false, std::memory_order_acquire);
    // Since exchange clears the flags, a poll after a full disk, when unzipThread stays set, finds
    // neither of them and does not open the box again.
    const bool finished = !failed && job->finished.exchange(false, std::memory_order_acquire);
    if (!lane.background) {
        m_curUnZipPackValue = job->progress.load();
        m_curUnZipAllPackValue = job->archiveProgress.load();
        if (auto* ui = UI()) {
            ui->SetMainSlider(m_curUnZipPackValue);
            ui->SetText(ETextType::EDownText_1,
                        engine::format("{0}:{1:P}", LangStr("__UNZIPPING"), m_curUnZipPackValue));
        }
    }
    if (failed) {
        OnUnpackFailed(lane, *job);
        return;
    }
    if (finished) {
        lane.unzipThread = false;
        lane.unzipJob.reset();
        OnVerified(lane, *job);
    }
}

void UpdateManager::OnUnpackFailed(DownloadLane& lane, const UnpackJob& job) {
    using Failure = UnpackJob::Failure;
    if (job.failure == Failure::DiskFull) {
        // The thread flag stays: only quitting is offered.
        LogUtils::LogError("UpdateManager: the disk is full while unpacking: " + job.failureText);
        SDKHelper::Call(SDKActions::UPLOAD_EVENT, {"ClientWarning", "DiskFull"});
        auto box = std::make_shared<CMessageBoxInfo>();
        box->m_content = "您的手机空间已满，请先清理手机空间。";
        box->m_textCenter = "确定";
        box->m_showType = 1;
        box->m_actionCenter = [this] { QuitApp(); };
        ShowBox(box);
        return;
    }
    // Cleared before the recheck, because StartUnpack refuses to run while the flag is set.
    lane.unzipThread = false;
    lane.unzipJob.reset();
    RemoveAll(job.staging);
    if (job.failure == Failure::Damaged && job.failedArchive >= 0) {
        const std::string& name = job.names[static_cast<std::size_t>(job.failedArchive)];
        LogUtils::LogError("UpdateManager: damaged archive " + name + " (" + job.failureText +
                           "); it is fetched again");
        // The archive has to be forgotten everywhere. With the file and its saved entry still in
        // place, Select could accept it by size and saved digest, and an entry in
        // m_verifiedArchives would make the next worker skip its check.
        RemoveAll(FileTools::GetDocumentPath() + name);
        RemoveAll(FileTools::GetTempDocumentPath() + name);
        m_saveFileInfos.erase(name);
        m_verifiedArchives.erase(name);
        SaveArchiveList(lane);
    } else {
        LogUtils::LogError("UpdateManager: unpacking failed: " + job.failureText);
    }
    RecheckLater();
}

void UpdateManager::RecheckLater() {
    // With a limit of 2, the first and second failure schedule another check; the third resets the
    // count and asks the user.
    if (++m_verifyFailures > m_settings.verifyRecheckLimit) {
        m_verifyFailures = 0;
        ShowUpdateErrorBox();
        return;
    }
    LogUtils::Log("再次执行一次增量更新,确保资源正常.");
    std::weak_ptr<UpdateManager> weak = m_instance;
    // The wait holds only a weak reference, so it does not keep the manager alive; if the manager
    // is gone by then, nothing happens.
    After(3.0, false, m_waits.token(), [weak] {
        if (auto self = weak.lock()) self->CheckAppVersion(self->m_checkAppCallBack);
    });
}

void UpdateManager::ShowUpdateErrorBox() {
    auto box = std::make_shared<CMessageBoxInfo>();
    box->m_content = LangStr(__STR_UPDATE_ERROR);
    box->m_showType = 0;
    box->m_actionOk = [this] { CheckAppVersion(m_checkAppCallBack); };
    box->m_actionCancel = [this] { QuitApp(); };
    ShowBox(box);
}

void UpdateManager::OnVerified(DownloadLane& lane, const UnpackJob& job) {
    LogUtils::Log("校验解压后的资源文件.");
    auto verified = std::make_shared<std::vector<SavedFileInfoPtr>>();
    bool failed = false;
    for (std::size_t k = 0; k < job.expected.size(); ++k) {
        if (job.verified[k]) {
            verified->push_back(job.expected[k]);
            continue;
        }
        // Only the first mismatch is logged and reported, although the loop goes through all
        // entries.
        if (!failed) {
            SDKHelper::Call(SDKActions::UPLOAD_EVENT, {"ClientWarning", "1004"});
            LogUtils::LogError("校验发现[" + job.expected[k]->filePath + "]文件中有不一致.");
        }
        failed = true;
    }
    if (failed) {
        // Nothing of this set is installed: the install stays as it was.
        RemoveAll(job.staging);
        RecheckLater();
        return;
    }
    Commit c;
    c.files = job.stagedFiles;
    c.writeFileInfos = true;
    const ObfuscateOptionPtr option = NativeDataWrapper::ObfuscateOption();
    c.fileInfosName = UpdateHelper::FileInfoName(option);
    // The list on disk is the base and the checked entries replace or extend it, so files from
    // earlier updates that this set does not touch stay listed.
    SavedFileInfoList saved = UpdateHelper::ReadDownloadFileInfo(ResourceSettings::ResRoot());
    auto lines = fileInfoLines(MergeSavedFileInfos(saved, verified));
    // The finished text goes into the commit, so a replay writes exactly this content and does not
    // depend on merging again.
    if (lines) c.fileInfosText = UpdateHelper::EncodeListText(*lines, option);
    else c.writeFileInfos = false;
    // Covers the whole lane list, including archives that were on disk before this run.
    for (const auto& e : lane.list.m_list) c.archives.push_back(e->m_fileName);
    m_verifyFailures = 0;
    AllDownLoadFinish(!lane.background, &c);
}

// ---- commit ----

void UpdateManager::ApplyCommit(const Commit& c) {
    // Can be run again from the start: files already moved are skipped and the records are written
    // with the same content. A step that throws leaves the journal in place, because its removal
    // comes last.
    const std::string root = engine::Application::persistentDataPath() + "/";
    const std::string staging = root + c.staging;
    const std::string platform = FileTools::GetPlatformPath();
    for (const auto& rel : c.files) {
        const fs::path from = staging + "/" + rel;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(from, ec))) continue; // moved before the process stopped
        const fs::path to = platform + rel;
        fs::create_directories(to.parent_path());
        // A file cannot be renamed over a folder, so a folder standing in its place is removed
        // first.
        if (fs::is_directory(fs::symlink_status(to, ec))) fs::remove_all(to);
        // Replaces an installed file of the same name. A rename does not copy between volumes, so
        // the staging and platform folders have to be on the same one.
        fs::rename(from, to);
        if (CommitStepObserver) CommitStepObserver("file");
    }
    // Written after the moves, so the list on disk does not name new files before they are in
    // place.
    if (c.writeFileInfos) {
        const std::string path = ResourceSettings::Join(ResourceSettings::ResRoot(), c.fileInfosName);
        FileTools::CreateDirectory(path);
        if (!WriteState(path, c.fileInfosText)) throw std::runtime_error("cannot write " + path);
    }
    if (!c.background) {
        if (!WriteState(DocumentFile(__ASSETS_VERSION_INFO), c.version))
            throw std::runtime_error("cannot write the resource version");
        // Memory follows the disk: if the write fails, the throw above leaves the old version
        // here.
        m_resVersion = c.version;
    }
    if (!c.archiveList.empty())
        WriteState(DocumentFile(c.background ? __BACK_FILELISTCFG_NAME : __FILELISTCFG_NAME), c.archiveList);
    const std::string flag = DocumentFile(c.background ? __BACKPACKFINISHFLAG : __FULLPACKFLAG);
    // Only the presence of the flag counts, so an existing one is left as it is.
    if (!Exists(flag) && !WriteState(flag, "")) throw std::runtime_error("cannot write " + flag);
    // Comes after the steps that can throw for a failed write; if one of them does, the archives
    // are still there to unpack again.
    for (const auto& name : c.archives) {
        RemoveAll(FileTools::GetDocumentPath() + name);
        RemoveAll(FileTools::GetTempDocumentPath() + name);
    }
    RemoveAll(staging);
    std::error_code ec;
    // Removing the journal ends the commit; if the process stops before this, RecoverCommit
    // repeats the whole sequence. The error code keeps a failed removal from turning an installed
    // update into a failed one.
    fs::remove(DocumentFile(__COMMIT_JOURNAL), ec);
    if (CommitStepObserver) CommitStepObserver("done");
}

void UpdateManager::RecoverCommit() {
    const std::string journal = DocumentFile(__COMMIT_JOURNAL);
    if (Exists(journal)) {
        // Stays empty if the journal cannot be read, parsed or accepted. The journal is then
        // dropped and the staged files are cleared below.
        std::optional<Commit> c;
        try {
            auto text = engine::readFile(journal);
            if (!text) throw std::runtime_error("cannot read " + journal);
            c = Commit::FromJson(nlohmann::ordered_json::parse(*text));
        } catch (const std::exception& e) {
            LogUtils::LogError(std::string("UpdateManager: the update journal is unreadable and dropped: ") + e.what());
            std::error_code ec;
            fs::remove(journal, ec);
        }
        if (c) {
            try {
                LogUtils::LogError("UpdateManager: finishing the update that was being installed");
                ApplyCommit(*c);
            } catch (const std::exception& e) {
                LogUtils::LogError(std::string("UpdateManager: the update could not be finished: ") + e.what());
                return; // the journal and the staged files stay for the next try
            }
        }
    }
    // Staged files without a journal belong to an unpack that never finished.
    for (const DownloadLane* lane : {&m_fore, &m_back})
        if (!lane->unzipThread) RemoveAll(StagingPath(*lane));
}

void UpdateManager::AllDownLoadFinish(bool isFore, const Commit* files) {
    // OnVerified passes a commit with files; null stands for a finish with nothing to install. The
    // fields that depend on the lane are filled in here for both cases.
    Commit c = files ? *files : Commit();
    c.background = !isFore;
    c.staging = relativeStaging(!isFore);
    // Without a server answer the current version is used, so the version file keeps its meaning
    // when it is written again.
    if (isFore && m_checkResourceInfo) c.version = m_checkResourceInfo->version;
    else if (isFore) c.version = m_resVersion;
    c.archiveList = ArchiveListJson();
    try {
        const std::string journal = DocumentFile(__COMMIT_JOURNAL);
        // Has to be on disk before the first file moves. A stop before this point leaves the
        // install as it was, and a stop after it can be completed from the journal.
        if (!WriteState(journal, c.ToJson().dump())) throw std::runtime_error("cannot write " + journal);
        if (CommitStepObserver) CommitStepObserver("journal");
        ApplyCommit(c);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("UpdateManager: installing the update failed: ") + e.what());
        // A journal that was written is not removed on this path, so RecoverCommit can still
        // complete the commit.
        RecheckLater();
        return;
    }
    DownloadLane& lane = Lane(!isFore);
    if (isFore) {
        LoaderWatch::End("StartDownloadAotRes");
        LogUtils::Log("所有文件下载完成!");
        if (auto* ui = UI()) ui->SetDownLoadFinishUI();
    } else {
        HasBackUpdate = false;
        LogUtils::Log("所有文件下载完成!");
    }
    // Taken out and cleared before the call, because the callback may prepare this lane again and
    // set a new callback and list, which clearing afterwards would wipe.
    ActionDelegate cb = std::move(lane.callback);
    lane.callback = nullptr;
    lane.list = CDownLoadList();
    if (cb) cb();
    if (isFore) return;
    // Sent once the lane is cleared and its callback has run, so listeners find the background
    // update closed.
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH, MakeObjectArray());
}

} // namespace Client::Library::DownLoader
