#pragma once
// Unpacks zip archives (a file, bytes in memory or a stream) into a folder.
// Entry names are read as UTF-8 whatever the process locale; an entry whose
// name cannot be read fails the archive. Entries whose stored names would
// land outside the folder (or hold a backslash or a NUL), links and device
// entries are skipped, each with an error log; other entries that carry data
// (a pipe mode included) are written as plain files. The asynchronous forms
// run on a new thread each and call every callback on that thread.
#include "update/UnzipCallback.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A damaged or unreadable archive.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipTools {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ProgressAction = std::function<void(float)>;
    using Action = std::function<void()>;

    // Why an UnzipFile failed: writing the output (with the system error
    // code, ENOSPC for a full disk) or reading the archive.
    struct UnzipFailure {
        enum class Kind { None, Write, Archive };
        Kind kind = Kind::None;
        int code = 0;
        std::string text;
    };
    // The failure of the last file-path UnzipFile on the calling thread
    // (Kind::None after a success).
    static UnzipFailure LastFailure();

    // Random-access reader with progress when _onProgressAction is set, else
    // the sequential reader. Any error is logged and gives false.
    static bool UnzipFile(const std::string& _filePathName, const std::string& _outputPath,
                          const std::string& _password = {}, UnzipCallback* _unzipCallback = nullptr,
                          const ProgressAction& _onProgressAction = nullptr);
    // The same over bytes in memory; reader errors (not write errors) throw ZipError.
    static bool UnzipFile(const Bytes& _fileBytes, const std::string& _outputPath, const std::string& _password = {},
                          UnzipCallback* _unzipCallback = nullptr, const ProgressAction& _onProgressAction = nullptr);
    // Sequential reader over a stream read from its current position.
    static bool UnzipFile(std::istream* _inputStream, const std::string& _outputPath, const std::string& _password = {},
                          UnzipCallback* _unzipCallback = nullptr);
    // Random-access reader over a seekable stream, progress per file.
    static bool UnzipFileAndGetProgress(std::istream* _inputStream, const std::string& _outputPath,
                                        const std::string& _password, UnzipCallback* _unzipCallback,
                                        const ProgressAction& _onProgressAction);

    // The file-path UnzipFile on a new thread: _finishAction on success,
    // _unzipFailCallback (exactly once) on a failure or an error escaping a callback.
    static void UnzipFileAsync(const std::string& _filePathName, const std::string& _outputPath,
                               const std::string& _password, Action _finishAction,
                               std::shared_ptr<UnzipCallback> _unzipCallback, ProgressAction _onProgressAction,
                               Action _unzipFailCallback);
    // Each archive in order on one new thread; the first failure stops the run.
    static void UnzipFilesAsync(const std::vector<std::string>& _filesPath, const std::string& _outputPath,
                                const std::string& _password, Action _finishAction,
                                std::shared_ptr<UnzipCallback> _unzipCallback, ProgressAction _onProgressAction,
                                Action _unzipFailCallback, ProgressAction _onUnZipProgress);
};
