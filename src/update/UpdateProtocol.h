#pragma once
// The update-server protocol: the client posts a CheckResourceReq as JSON to
// <base>"resource/checkGameResource" and gets a CheckResourceResp back.
// Fields are written in declaration order, compact, UTF-8; reading matches
// fields by name, ignores other names and leaves absent fields (and nulls)
// at their defaults, absent lists empty.
#include "update/SavedFileInfo.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Client::Library::DownLoader {

class CheckResourceStatus {
public:
    static constexpr std::int32_t Update = 1;          // a foreground resource update is needed
    static constexpr std::int32_t BackUpdate = 2;      // a background resource update is offered
    static constexpr std::int32_t UpdateFromStore = 4; // the app must be upgraded from the store
    static constexpr std::int32_t UpdateDownload = 8;  // the app should be upgraded from the store
};

class UrlInfo {
public:
    std::string url;
    std::int64_t size = 0;
    std::string md5;
};
using UrlInfoPtr = std::shared_ptr<UrlInfo>;

class CheckResourceReq {
public:
    std::string version;
    std::string zoneTag;
    std::string channel;
    std::string platform;
    bool hasBackUpdated = false;
    std::string installVersion;
    SavedFileInfoList fileInfos; // null entries are left out when written
    std::int32_t resStep = 0;

    std::string ToJson() const;
};

class CheckResourceResp {
public:
    std::int32_t status = 0;
    std::vector<UrlInfoPtr> updateFiles;
    std::vector<UrlInfoPtr> backUpdateFiles;
    std::string storeUrl;
    std::string version;
    std::int64_t noHintSize = 0;
    std::string bundleUrl;
    std::vector<SavedFileInfoPtr> updateSavedFiles;
    std::vector<SavedFileInfoPtr> backUpdateSavedFiles;

    bool Has(std::int32_t flag) const { return (status & flag) != 0; }

    std::string ToJson() const;
    // Null for a JSON null; throws std::exception (nlohmann's parse and type
    // errors, out_of_range for a number its field cannot hold, JsonDepthError)
    // for text that is not a readable answer.
    static std::shared_ptr<CheckResourceResp> FromJson(const std::string& text);
};
using CheckResourceRespPtr = std::shared_ptr<CheckResourceResp>;

void to_json(nlohmann::ordered_json& j, const UrlInfo& v);
void from_json(const nlohmann::ordered_json& j, UrlInfo& v);

} // namespace Client::Library::DownLoader
