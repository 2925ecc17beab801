#include "update/UpdateHelper.h"

#include "platform/FileTools.h"
#include "platform/RSADecoder.h"

#include "core/LogUtils.h"
#include "platform/NativeDataWrapper.h"
#include "resources/ResourceSettings.h"
#include "script/OrluHelperPlatform.h"

#include "engine/async/Async.h"
#include "engine/async/Observable.h"
#include "engine/core/FileUtil.h"
#include "engine/hotfix/HotfixRuntime.h"
#include "engine/net/WebRequest.h"

#include <openssl/evp.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace Client::Library::DownLoader {

using VESKUtility::FileTools;
using VESKUtility::LogUtils;
namespace fs = std::filesystem;

namespace {

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool parseInt64(const std::string& text, std::int64_t& out) {
    std::string t = trim(text);
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (b != e && *b == '+') ++b;
    if (b == e) return false;
    auto [end, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && end == e;
}

bool scrambled(const ObfuscateOptionPtr& option) {
    return option && option->ObfuscateType() == ObfuscateType::Obfuscate;
}

std::string decodeBase64Text(const std::string& text) {
    auto bytes = detail::Base64Decode(trim(text));
    return std::string(bytes.begin(), bytes.end());
}

// The packaged list's line split: "\r\n", "\r" and "\n" at each position, empty pieces kept.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(std::move(cur));
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(std::move(cur));
    return out;
}

struct Parsed {
    SavedFileInfoList list;
    std::vector<std::string> errors;
};

engine::async::Task<void> readStreamingAsset(std::string path, std::function<void(const std::string&)> onFinished) {
    std::string text;
    try {
        auto req = engine::net::WebRequest::get(path);
        auto sent = req->send();
        co_await sent;
        text = req->text();
    } catch (const std::exception& e) {
        LogUtils::LogError("ReadStreamingAsset [" + path + "]: " + e.what());
    }
    if (onFinished) onFinished(text);
}

} // namespace

std::string UpdateHelper::Base64Encode(const std::string& _bytes) {
    std::string out(4 * ((_bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(_bytes.data()), static_cast<int>(_bytes.size()));
    out.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
    return out;
}

std::string UpdateHelper::FileInfoName(const ObfuscateOptionPtr& _option) {
    return ObfuscatedAssetBundleFile::ObfuscateString(ResourceSettings::FileInfoConf(), _option);
}

std::string UpdateHelper::EncodeListText(const std::string& _lines, const ObfuscateOptionPtr& _option) {
    return scrambled(_option) ? Base64Encode(_lines) : _lines;
}

SavedFileInfoPtr UpdateHelper::CreateFileInfo(const std::string& _line, bool _log) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        auto comma = _line.find(',', start);
        fields.push_back(_line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    auto info = std::make_shared<SavedFileInfo>();
    if (fields.size() < 3 || !parseInt64(fields[__IDX_SIZE], info->size)) {
        if (_log) LogUtils::LogError("fileInfos: malformed line skipped: [" + _line + "]");
        return nullptr;
    }
    info->filePath = fields[__IDX_PATH];
    info->md5 = fields[__IDX_MD5];
    return info;
}

SavedFileInfoPtr UpdateHelper::AdjustFileInfo(const std::string& _directory, const SavedFileInfoPtr& _fileData) {
    if (!_fileData) return nullptr;
    std::string path = ResourceSettings::Join(_directory, _fileData->filePath);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    auto size = fs::file_size(path, ec);
    if (ec) return nullptr;
    _fileData->size = static_cast<std::int64_t>(size);
    return _fileData;
}

SavedFileInfoList UpdateHelper::ReadDownloadFileInfo(const std::string& _directory) {
    const ObfuscateOptionPtr option = NativeDataWrapper::ObfuscateOption();
    const std::string path = ResourceSettings::Join(_directory, FileInfoName(option));
    std::error_code ec;
    if (!fs::exists(path, ec)) return nullptr;
    FileTools::CreateDirectory(path);
    auto content = engine::readFile(path);
    if (!content) {
        LogUtils::LogError("ReadDownloadFileInfo: cannot read " + path);
        return nullptr;
    }
    std::string text = *content;
    if (scrambled(option)) {
        try {
            text = decodeBase64Text(text);
        } catch (const std::exception& e) {
            LogUtils::LogError("ReadDownloadFileInfo: " + path + " is not Base64: " + e.what());
            return nullptr;
        }
    }
    auto list = std::make_shared<std::vector<SavedFileInfoPtr>>();
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        std::string piece = trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!piece.empty()) {
            if (auto info = AdjustFileInfo(_directory, CreateFileInfo(piece))) list->push_back(info);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (list->empty()) return nullptr;
    return list;
}

SavedFileInfoList UpdateHelper::ParseLines(const std::string& _text, std::vector<std::string>* _errors) {
    if (_text.empty()) return nullptr;
    const std::string text = trim(_text);
    auto pieces = splitLines(text);
    auto list = std::make_shared<std::vector<SavedFileInfoPtr>>(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        (*list)[i] = CreateFileInfo(pieces[i], false);
        if (!(*list)[i] && _errors) _errors->push_back("fileInfos: malformed line skipped: [" + pieces[i] + "]");
    }
    return list;
}

void UpdateHelper::ParseSavedFileInfos(const std::string& _text, FileInfoAction _onFinished) {
    auto job = [text = _text] {
        Parsed p;
        p.list = ParseLines(text, &p.errors);
        return p;
    };
    auto task = engine::async::RunOnWorker(job);
    task.onCompleted([onFinished = std::move(_onFinished)](const engine::async::Task<Parsed>& t) {
        SavedFileInfoList list;
        if (auto error = t.error()) {
            LogUtils::LogError("ParseSavedFileInfos: " + engine::rx::errorMessage(error));
        } else {
            const Parsed& p = t.result();
            for (const auto& e : p.errors) LogUtils::LogError(e);
            list = p.list;
        }
        if (onFinished) onFinished(list);
    });
}

void UpdateHelper::ReadStreamingAsset(const std::string& _path, std::function<void(const std::string&)> _onFinished) {
    readStreamingAsset(_path, std::move(_onFinished));
}

void UpdateHelper::ReadStreamingFileInfo(const std::string& _directory, FileInfoAction _onFinished) {
    const ObfuscateOptionPtr option = NativeDataWrapper::ObfuscateOption();
    const std::string name = FileInfoName(option);
    const std::string path = !_directory.empty() && _directory.back() == '/' ? _directory + name
                                                                             : ResourceSettings::Join(_directory, name);
    ReadStreamingAsset(path, [option, path, onFinished = std::move(_onFinished)](const std::string& read) {
        std::string text = read;
        if (scrambled(option) && !text.empty()) {
            try {
                text = decodeBase64Text(text);
            } catch (const std::exception& e) {
                LogUtils::LogError("ReadStreamingFileInfo: " + path + " is not Base64: " + e.what());
                if (onFinished) onFinished(nullptr);
                return;
            }
        }
        ParseSavedFileInfos(text, onFinished);
    });
}

void UpdateHelper::SaveFileInfo(const std::string& _path, const std::vector<std::string>& _lines) {
    std::string text;
    for (const auto& l : _lines) text += l + "\n";
    std::string error;
    try {
        if (!engine::writeFileAtomic(_path, text, &error)) LogUtils::LogError("SaveFileInfo: " + error);
    } catch (const std::exception& e) {
        LogUtils::LogError(e.what());
    }
}

void UpdateHelper::DownloadApp(const std::string& _url, bool _fromWeb) {
    VESK_HOTFIX_POINT("UpdateHelper.DownloadApp", void, _url, _fromWeb);
    OrluHelperPlatform::OpenUrl(_url);
}

} // namespace Client::Library::DownLoader
