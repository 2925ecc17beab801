/*
 * Converts one archive entry to and from JSON. The four public functions forward to two templates,
 * so nlohmann's sorted and ordered JSON types share one set of keys. Writing stores all ten fields
 * while reading accepts gaps, so both templates must name the same keys.
 */
#include "update/CDownLoadList.h"

#include "platform/JsonSerialization.h"

namespace Client::Library::DownLoader {

namespace {

template <typename Json>
void write(Json& j, const CDownLoadFileInfo& v) {
    j = Json::object();
    j["m_downloadUrl"] = v.m_downloadUrl;
    j["m_fileName"] = v.m_fileName;
    j["m_savePath"] = v.m_savePath;
    j["m_md5"] = v.m_md5;
    j["m_version"] = v.m_version;
    j["m_size"] = v.m_size;
    j["m_forceMd5"] = v.m_forceMd5;
    j["m_downLoadPos"] = v.m_downLoadPos;
    j["m_optional"] = v.m_optional;
    j["m_optionalTag"] = v.m_optionalTag;
}

// A number its field cannot hold (out of range, or a fraction for a whole
// number) is refused with out_of_range, not wrapped or cut.
template <typename Json, typename T>
void field(const Json& j, const char* name, T& out) {
    // A missing or null key leaves the field as it was, so a fresh entry keeps its default, such
    // as m_size 0.
    auto it = j.find(name);
    if (it != j.end() && !it->is_null()) VESKUtility::detail::readChecked(*it, out);
}

// Fields are assigned one after another, so a refused value throws with the earlier ones already
// overwritten.
template <typename Json>
void read(const Json& j, CDownLoadFileInfo& v) {
    if (!j.is_object()) throw Json::type_error::create(302, "an archive entry is not an object", &j);
    field(j, "m_downloadUrl", v.m_downloadUrl);
    field(j, "m_fileName", v.m_fileName);
    field(j, "m_savePath", v.m_savePath);
    field(j, "m_md5", v.m_md5);
    field(j, "m_version", v.m_version);
    field(j, "m_size", v.m_size);
    field(j, "m_forceMd5", v.m_forceMd5);
    field(j, "m_downLoadPos", v.m_downLoadPos);
    field(j, "m_optional", v.m_optional);
    field(j, "m_optionalTag", v.m_optionalTag);
}

} // namespace

// nlohmann finds these overloads by argument-dependent lookup, so they must stay in the entry
// type's namespace.
void to_json(nlohmann::json& j, const CDownLoadFileInfo& v) { write(j, v); }
void from_json(const nlohmann::json& j, CDownLoadFileInfo& v) { read(j, v); }
void to_json(nlohmann::ordered_json& j, const CDownLoadFileInfo& v) { write(j, v); }
void from_json(const nlohmann::ordered_json& j, CDownLoadFileInfo& v) { read(j, v); }

} // namespace Client::Library::DownLoader
