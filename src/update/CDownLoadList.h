#pragma once
// The archive lists of the update manager: every archive of the current
// answer, and (saved as "fileList.cfg" / "backFileList.cfg") the archives
// already downloaded. Stored through the dictionary wrapper of
// JsonSerialization: {"m_keys":[m_fileName...],"m_values":[entry...]}, each
// entry with its ten fields by name.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Client::Library::DownLoader {

class CDownLoadList {
public:
    class CDownLoadFileInfo {
    public:
        std::string m_downloadUrl;
        std::string m_fileName; // "/zips/foredownload/<name>" or "/zips/backdownload/<name>"
        std::string m_savePath; // "/zips/foredownload/" or "/zips/backdownload/"
        std::string m_md5;
        std::int32_t m_version = 0;
        std::int64_t m_size = 0;
        bool m_forceMd5 = false;
        std::int32_t m_downLoadPos = 0;
        bool m_optional = false;
        std::int32_t m_optionalTag = 0;
    };
    using CDownLoadFileInfoPtr = std::shared_ptr<CDownLoadFileInfo>;

    std::int32_t m_version = 0;
    bool m_forceMd5 = false;
    std::vector<CDownLoadFileInfoPtr> m_list;
};

using CDownLoadFileInfo = CDownLoadList::CDownLoadFileInfo;
using CDownLoadFileInfoPtr = CDownLoadList::CDownLoadFileInfoPtr;

void to_json(nlohmann::json& j, const CDownLoadFileInfo& v);
void from_json(const nlohmann::json& j, CDownLoadFileInfo& v);
void to_json(nlohmann::ordered_json& j, const CDownLoadFileInfo& v);
void from_json(const nlohmann::ordered_json& j, CDownLoadFileInfo& v);

} // namespace Client::Library::DownLoader
