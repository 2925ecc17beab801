// The public entry points of the zip tools and the workers of their asynchronous forms.
#include "update/ZipTools.h"

#include "update/ZipToolsInternal.h"

#include "core/LogUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"

#include <filesystem>
#include <thread>
#include <typeinfo>

namespace fs = std::filesystem;
using Client::Library::VESKUtility::LogUtils;
using namespace ZipToolsInternal;

namespace {

// Runs `body` as the worker of an asynchronous form; `fail` is called at
// most once, also when an error escapes a callback.
void runWorker(std::function<void(const std::function<void()>&)> body, ZipTools::Action failCallback) {
    // The thread is detached, so `body` and the callback are moved into it and must own whatever
    // they use after the caller returns. Callbacks run on this worker thread.
    std::thread([body = std::move(body), failCallback = std::move(failCallback)] {
        bool failed = false;
        auto fail = [&] {
            if (failed) return;
            // Set before the callback runs, so a second call does nothing even if the first one
            // threw.
            failed = true;
            if (!failCallback) return;
            // An exception leaving a thread function ends the process, so errors from the failure
            // callback stop here.
            try {
                failCallback();
            } catch (const std::exception& e) {
                LogUtils::LogException(e);
            } catch (...) {
            }
        };
        try {
            body(fail);
        } catch (const std::exception& e) {
            // Also reached when the finish action throws, so the failure callback can follow a
            // finish action that had already started.
            LogUtils::LogException(e);
            fail();
        } catch (...) {
            LogUtils::LogError("[ZipUtility.UnzipFile]: unknown error");
            fail();
        }
    }).detach();
}

} // namespace

// The file form turns standard exceptions into a false result with a noted failure; the in-memory
// and stream forms let them reach the caller.
bool ZipTools::UnzipFile(const std::string& _filePathName, const std::string& _outputPath, const std::string& _password,
                         UnzipCallback* _unzipCallback, const ProgressAction& _onProgressAction) {
    FinishOnce finish{_unzipCallback};
    // Drops what an earlier call on this thread left, so that LastFailure describes this one.
    clearFailure();
    if (_filePathName.empty() || _outputPath.empty()) {
        noteFailure(UnzipFailure::Kind::Archive, 0, "no archive or output folder");
        finish.finish(false);
        return false;
    }
    try {
        Source src(Source::Kind::File);
        src.path = _filePathName;
        std::error_code ec;
        // With an error code passed in, a missing or inaccessible path yields false instead of
        // throwing, and gets the same message as a folder.
        if (!fs::is_regular_file(_filePathName, ec)) throw ZipError("archive not found : '" + _filePathName + "'");
        src.size = fs::file_size(_filePathName, ec);
        // If the size cannot be read, the source counts as not seekable and scanSource gives no
        // directory.
        src.seekable = !ec;
        // A null progress pointer makes extract use the sequential reader; a non-null one selects
        // the random-access reader and a count of entries. An empty action is therefore passed as
        // null.
        return extract(src, _outputPath, _password, finish, _onProgressAction ? &_onProgressAction : nullptr);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("[ZipUtility.UnzipFile]: ") + engine::typeNameOf(typeid(e)) + ": " + e.what());
        noteFailure(UnzipFailure::Kind::Archive, 0, e.what());
        // The same FinishOnce went into extract, so both places report the end through one object.
        finish.finish(false);
        return false;
    }
}

// The record is kept per thread: after an asynchronous call it can be read on the worker, for
// instance in the failure callback, but not from the thread that started it.
ZipTools::UnzipFailure ZipTools::LastFailure() { return lastFailure(); }

bool ZipTools::UnzipFile(const Bytes& _fileBytes, const std::string& _outputPath, const std::string& _password,
                         UnzipCallback* _unzipCallback, const ProgressAction& _onProgressAction) {
    FinishOnce finish{_unzipCallback};
    if (_outputPath.empty()) {
        finish.finish(false);
        return false;
    }
    Source src(Source::Kind::Memory);
    // Only the address is stored; the caller's bytes must stay unchanged until this call returns.
    src.bytes = &_fileBytes;
    src.size = _fileBytes.size();
    src.seekable = true;
    return extract(src, _outputPath, _password, finish, _onProgressAction ? &_onProgressAction : nullptr);
}

bool ZipTools::UnzipFile(std::istream* _inputStream, const std::string& _outputPath, const std::string& _password,
                         UnzipCallback* _unzipCallback) {
    FinishOnce finish{_unzipCallback};
    if (!_inputStream || _outputPath.empty()) {
        finish.finish(false);
        return false;
    }
    Source src = streamSource(_inputStream);
    // Without progress the archive is read front to back, so a stream that cannot seek is accepted
    // as well.
    return extract(src, _outputPath, _password, finish, nullptr);
}

bool ZipTools::UnzipFileAndGetProgress(std::istream* _inputStream, const std::string& _outputPath,
                                       const std::string& _password, UnzipCallback* _unzipCallback,
                                       const ProgressAction& _onProgressAction) {
    FinishOnce finish{_unzipCallback};
    if (!_inputStream || _outputPath.empty()) {
        finish.finish(false);
        return false;
    }
    Source src = streamSource(_inputStream);
    // The directory sits at the end of the archive, so this form cannot work on a forward-only
    // stream. The exception goes to the caller without a finish call here.
    if (!src.seekable) throw ZipError("the random-access reader needs a seekable stream");
    // Stands in for an empty action: extract needs a non-null pointer to choose the random-access
    // reader.
    static const ProgressAction noProgress = [](float) {};
    return extract(src, _outputPath, _password, finish, _onProgressAction ? &_onProgressAction : &noProgress);
}

void ZipTools::UnzipFileAsync(const std::string& _filePathName, const std::string& _outputPath,
                              const std::string& _password, Action _finishAction,
                              std::shared_ptr<UnzipCallback> _unzipCallback, ProgressAction _onProgressAction,
                              Action _unzipFailCallback) {
    // Strings are copied and the callback is held by shared_ptr, so the caller may drop its own at
    // once.
    runWorker(
        [=, finishAction = std::move(_finishAction), callback = std::move(_unzipCallback),
         progress = std::move(_onProgressAction)](const std::function<void()>& fail) {
            if (UnzipFile(_filePathName, _outputPath, _password, callback.get(), progress)) {
                if (finishAction) finishAction();
            } else {
                fail();
            }
        },
        std::move(_unzipFailCallback));
}

void ZipTools::UnzipFilesAsync(const std::vector<std::string>& _filesPath, const std::string& _outputPath,
                               const std::string& _password, Action _finishAction,
                               std::shared_ptr<UnzipCallback> _unzipCallback, ProgressAction _onProgressAction,
                               Action _unzipFailCallback, ProgressAction _onUnZipProgress) {
    // Archives are unpacked one after another into the same folder on one worker. The first
    // failure stops the run, and files already written stay.
    runWorker(
        [=, finishAction = std::move(_finishAction), callback = std::move(_unzipCallback),
         progress = std::move(_onProgressAction),
         onUnZipProgress = std::move(_onUnZipProgress)](const std::function<void()>& fail) {
            const std::size_t n = _filesPath.size();
            for (std::size_t i = 0; i < n; ++i) {
                // This wrapper is never empty, so each archive goes through the random-access
                // reader even if the caller passed no progress action. Capturing `progress` by
                // reference works because UnzipFile returns before it goes away.
                ProgressAction archiveProgress = [&progress, i, n](float p) {
                    // Maps one archive's progress onto the whole list: with 4 archives, half of
                    // the second (i = 1, p = 0.5) gives 1.5 / 4 = 0.375.
                    if (progress) progress(static_cast<float>((static_cast<double>(i) + p) / static_cast<double>(n)));
                };
                if (!UnzipFile(_filesPath[i], _outputPath, _password, callback.get(), archiveProgress)) {
                    fail();
                    return;
                }
                LogUtils::LogFormat("正在解压第{0}个压缩包[{1}].", static_cast<int>(i + 1), _filesPath[i]);
                if (onUnZipProgress)
                    onUnZipProgress(static_cast<float>(static_cast<double>(i) / static_cast<double>(n)));
            }
            // Reached only when no archive failed; an empty list also ends here, as a success.
            if (finishAction) finishAction();
        },
        std::move(_unzipFailCallback));
}
