#pragma once
// File and scene members of Utils: JSON and text files, the files of a
// folder, the scene change through the fade object, a screenshot to PNG, and
// the process helpers that start nothing. File members reach only the app's
// folders (ScriptFiles); text is UTF-8.
#include "platform/JsonUtil.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Client::Library {

// One file of a folder listing.
struct FileEntry {
    std::string FullName;
    std::string Name;
    std::string Extension;
    std::string DirectoryName;
    std::int64_t Length = 0;
};

class UtilsFiles {
public:
    using FileAction = std::function<void(const FileEntry& eachFile)>;

    // The temporary cache folder, taken when first asked for.
    static const std::string& StreamingAssetsDir();

    // JSON text of obj; nothing when obj is JSON null. NaN or an infinity
    // throws JsonNumberError, nesting beyond JsonUtil::MaxDepth JsonDepthError.
    template <typename T>
    static std::optional<std::string> ToJson(const T& obj) {
        nlohmann::ordered_json j = obj;
        if (j.is_null()) return std::nullopt;
        JsonUtil::CheckDocument(j);
        return j.dump();
    }
    // The file's text read as T; a file that cannot be opened throws, and so
    // do a NUL byte (parse_error) and nesting beyond JsonUtil::MaxDepth
    // (JsonDepthError), before anything is parsed.
    template <typename T>
    static T LoadJson(const std::string& fileName) {
        const std::string text = ReadAllText(fileName, "LoadJson");
        JsonUtil::CheckText(text);
        return nlohmann::ordered_json::parse(text).template get<T>();
    }
    template <typename T>
    static void WriteJson(const T& jsonObj, const std::string& fileName) {
        if (auto text = ToJson(jsonObj)) WriteAllText(*text, fileName, "WriteJson");
    }
    // text becomes the whole content of the file.
    static void SaveText(const std::string& text, const std::string& fileName);
    // Nothing when the file does not exist (or may not be read).
    static std::optional<std::string> LoadText(const std::string& fileName);
    // eachFile for every file directly in fileDir, from the last entry of the
    // system's listing to the first; a missing folder throws.
    static void ForeachFile(const std::string& fileDir, const FileAction& eachFile);

    // Delivers "LoadScene" with [name, msg] to the scene object tagged
    // "FadeScene"; throws when there is none.
    static void LoadScene(const std::string& name, const std::any& msg);
    // The current screen scaled down by 1, 2 or 4 (power 0, 1, 2; more is 2)
    // as a PNG file at dir (a full file path, replaced when it exists).
    static void ScreenShotToPNG(int power, const std::string& dir);

    static void ExecuteSync(const std::string&, const std::string&) {}
    static std::optional<std::string> RunProcessSync(const std::string&, const std::string&) { return std::nullopt; }
    static std::optional<std::string> RunProcessSyncWithResult(const std::string&, const std::string&) {
        return std::nullopt;
    }

    // Whole-file text through the folder check; both throw on refusal or failure.
    static std::string ReadAllText(const std::string& fileName, const char* operation);
    static void WriteAllText(const std::string& text, const std::string& fileName, const char* operation);

    static void ResetForTests();
};

} // namespace Client::Library
