#pragma once
// File and path utilities of the update system: the device folders
// (Documents, Temp, platform folder under the persistent data folder), file
// creation with a disk-full result, folder moves and copies, MD5 digests of
// files and texts, splitting and joining files, and Android storage roots.
#include "core/Delegates.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Client::Library::VESKUtility {

// A folder that has to exist does not.
class DirectoryNotFoundException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An I/O failure with the system error code behind it (0 when none).
class IOException : public std::runtime_error {
public:
    IOException(const std::string& message, int code) : std::runtime_error(message), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

class FileTools {
public:
    using Bytes = std::vector<std::uint8_t>;
    using EmptyAction = Client::Library::EmptyAction;
    using Md5Dictionary = std::map<std::string, std::string>;

    // CreateFile results.
    static constexpr int CreateFileOk = 0;
    static constexpr int CreateFileDiskFull = 1;
    static constexpr int CreateFileWriteError = 2;

    static std::string GetDocumentPath();
    static std::string GetTempDocumentPath();
    static std::string GetPlatformPath();

    // Creates the folder that would hold the file _filePath (never the last part).
    static void CreateDirectory(const std::string& _filePath);
    static void ReCreateDirectory(const std::string& _directoryPath);
    // Writes a whole file: 0 written, 1 disk full, 2 other write error. A
    // missing parent folder, or a non-empty folder in the way, throws.
    static int CreateFile(const std::string& _filePath, const Bytes& _bytes, bool _overwrite,
                          const EmptyAction& _noticeFullDisk = nullptr);
    // The same from bytes held elsewhere (no copy).
    static int CreateFile(const std::string& _filePath, std::string_view _bytes, bool _overwrite,
                          const EmptyAction& _noticeFullDisk = nullptr);
    static void MoveFolder(const std::string& _sourcePath, const std::string& _destPath, bool _delOldDestPath);
    // With _replace an existing target folder is replaced whole: the copy is
    // made beside it and swapped in, so a failed copy leaves the old target.
    // A target that is the source or lies inside it is refused (IOException),
    // and with _replace so is a target that holds the source.
    static void CopyDirectory(const std::string& _sourceDir, const std::string& _targetDir, bool _replace);
    // Deletes files of a folder tree whose names end with one of the suffixes
    // (every file when there is no suffix list). Folders stay.
    static void DeleteFiles(const std::optional<std::string>& _dirInfo,
                            const std::optional<std::vector<std::string>>& _suffix);

    // Deletes every file of the folder tree whose name is not in _keepNames,
    // then tries to delete each sub-folder (one that still holds files stays,
    // with its error logged). Not offered to scripts.
    static void DeleteFilesNotInList(const std::string& _dirPath, const std::vector<std::string>& _keepNames);
    // Deletes every file whose name ends with ".manifest" in the folder tree.
    // Not offered to scripts.
    static void DeleteManifestFiles(const std::string& _dirPath);

    // "" for a missing file.
    static std::string GetMD5HashFromFile(const std::string& _fileName);
    static std::string GetMD5HashFromStr(const std::string& _str);
    // Digests of the files on a new thread; callbacks run on that thread.
    static void CheckMd5Async(const std::vector<std::string>& _list,
                              std::function<void(const Md5Dictionary&)> _finishAction, std::function<void(int)> _action,
                              std::function<void(const std::string&)> _failAction);

    static void FileSplit(const std::optional<std::string>& _fileIn, int _kblen, bool _deleteSrcFile);
    // Joins the pieces into the file they were split from, checked against
    // the digest in the split info; false (nothing replaced) on a missing
    // piece, a digest mismatch or a write error.
    static bool FileCombine(const std::optional<std::vector<std::string>>& _filesList, bool _delete,
                            const EmptyAction& _noticeFullDisk = nullptr);
    // FileCombine on a new thread; _finishAction gets its result on that thread.
    static void FileCombineAsync(const std::optional<std::vector<std::string>>& _filesList, bool _delet,
                                 Client::Library::BoolAction _finishAction);

    static void GetAllFilePath(const std::optional<std::string>& _path, std::vector<std::string>& _list,
                               const std::optional<std::vector<std::string>>& _filter, bool _checkEnds);

    // The Android primary external storage folder; off Android the error is
    // logged and the result is "".
    static std::string GetExternalStorageDirectory();
    static std::string GetAndroidExternalFilesDir();
    static std::string GetAndroidInternalFilesDir();

    static void RSAFile(const std::string& _srcFile, const std::string& _tarFile);

    // True when a system error code means the disk (or quota) is full.
    static bool IsDiskFullCode(int code);
    // Disk full by code, or by the text of the error when there is no code.
    static bool IsDiskFullError(int code, const std::string& message);

private:
    static void deleteSplitPieces(const std::string& source);
};

} // namespace Client::Library::VESKUtility
