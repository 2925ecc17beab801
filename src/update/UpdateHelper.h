#pragma once
// The file-info lists "fileInfos.txt": the packaged copy among the streaming
// assets and the saved copy in the resource root. One line per file,
// "filePath,md5,size,resStep", each ended by "\n"; under the scrambled
// storage option the whole content is Base64 of those lines. Reading takes
// the first three fields (resStep reads back as 0) and skips a malformed
// line with an error log; both reads always answer (null when there is no
// list). Main thread only, except the packaged list's parse, which runs on a
// worker.
#include "update/SavedFileInfo.h"

#include "resources/ObfuscatedAssetBundleFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library::DownLoader {

using FileInfoAction = std::function<void(const SavedFileInfoList& _infos)>;

class UpdateHelper {
public:
    static constexpr const char* __SEPARATOR = ",";
    static constexpr int __IDX_PATH = 0;
    static constexpr int __IDX_MD5 = 1;
    static constexpr int __IDX_SIZE = 2;

    // The saved list in _directory, keeping the entries whose files are
    // there (with the sizes found on disk); null when none is kept.
    static SavedFileInfoList ReadDownloadFileInfo(const std::string& _directory);
    // The packaged list under _directory (slots of blank lines stay empty);
    // _onFinished runs on the main thread in a later frame, with null when
    // there is no list.
    static void ReadStreamingFileInfo(const std::string& _directory, FileInfoAction _onFinished);
    // A packaged text file through the web-request client ("" when unreadable).
    static void ReadStreamingAsset(const std::string& _path, std::function<void(const std::string&)> _onFinished);
    // Writes the lines, each followed by "\n", replacing the file (through a
    // temporary file); errors are logged.
    static void SaveFileInfo(const std::string& _path, const std::vector<std::string>& _lines);
    // Opens an http(s) address with the system's handler (others are refused, logged).
    static void DownloadApp(const std::string& _url, bool _fromWeb);

    // The stored name of the file-info list under the current storage option.
    static std::string FileInfoName(const ObfuscateOptionPtr& _option);
    // The list's file content: the lines, as Base64 under the scrambled option.
    static std::string EncodeListText(const std::string& _lines, const ObfuscateOptionPtr& _option);

    // Internal steps, public for tests.
    // Null for a malformed line (logged when _log).
    static SavedFileInfoPtr CreateFileInfo(const std::string& _line, bool _log = true);
    static SavedFileInfoPtr AdjustFileInfo(const std::string& _directory, const SavedFileInfoPtr& _fileData);
    // Null for null or empty text; errors of malformed lines come back in _errors.
    static SavedFileInfoList ParseLines(const std::string& _text, std::vector<std::string>* _errors);
    static void ParseSavedFileInfos(const std::string& _text, FileInfoAction _onFinished);
    // Standard Base64 text of bytes (no line breaks).
    static std::string Base64Encode(const std::string& _bytes);
};

// Records scripts may create and fill; nothing in the framework uses them.
class CheckValueReq {
public:
    std::vector<std::string> clsNames;
};

} // namespace Client::Library::DownLoader
