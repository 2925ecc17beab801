#pragma once
// One installed resource file: its path below the resource root, its MD5 as
// hexadecimal text, its size and the resource step it belongs to. Carried in
// the update-server messages and in the file-info lists ("fileInfos.txt").
// Lists are shared arrays whose slots may be empty (a blank line of the
// packaged list); a null list is "no list".
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Client::Library::DownLoader {

class SavedFileInfo {
public:
    std::string filePath;
    std::string md5;
    std::int64_t size = 0;
    std::int32_t resStep = 0;
};

using SavedFileInfoPtr = std::shared_ptr<SavedFileInfo>;
using SavedFileInfoList = std::shared_ptr<std::vector<SavedFileInfoPtr>>;

// {"filePath":..,"md5":..,"size":..,"resStep":..}, in this order.
void to_json(nlohmann::ordered_json& j, const SavedFileInfo& v);
// Absent fields keep their defaults; other names are ignored.
void from_json(const nlohmann::ordered_json& j, SavedFileInfo& v);

} // namespace Client::Library::DownLoader
