/*
 * Converts the update protocol's types to and from JSON. Writing builds an ordered object one key
 * at a time, so the order of the assignments is the order on the wire. Reading goes through field,
 * read and readList, which share one rule for absent and null values, and the list readers reach
 * the from_json overloads for their entries. Wrong types surface as exceptions, so a caller gets a
 * whole answer or none.
 */
#include "update/UpdateProtocol.h"

#include "platform/JsonSerialization.h"
#include "platform/JsonUtil.h"

namespace Client::Library::DownLoader {

using Json = nlohmann::ordered_json;

namespace {

// A field of the answer when it is there and not null.
const Json* field(const Json& j, const char* name) {
    // On a value that is not an object find gives end(), so such a value looks like one with no
    // fields; callers therefore check is_object() first.
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

// A number its field cannot hold (out of range, or a fraction for a whole
// number) is refused with out_of_range, not wrapped or cut.
template <typename T>
void read(const Json& j, const char* name, T& out) {
    // When the field is absent or null, out is not touched: the default survives only if the
    // target is freshly constructed.
    if (const Json* v = field(j, name)) VESKUtility::detail::readChecked(*v, out);
}

// Unlike read, this empties the target first, so an absent or null list never leaves old entries
// behind.
template <typename T>
void readList(const Json& j, const char* name, std::vector<std::shared_ptr<T>>& out) {
    out.clear();
    const Json* v = field(j, name);
    if (!v) return;
    if (!v->is_array()) throw Json::type_error::create(302, std::string("field ") + name + " is not an array", v);
    out.reserve(v->size());
    for (const auto& item : *v) {
        // A null entry keeps its place as a null pointer, so users of the list must test each one.
        // ToJson skips them: [a, null, b] is read as three entries and written back as two.
        if (item.is_null()) {
            out.push_back(nullptr);
            continue;
        }
        auto p = std::make_shared<T>();
        // Picks the from_json overload for T, whose exception passes through and abandons the
        // whole list.
        item.get_to(*p);
        out.push_back(std::move(p));
    }
}

} // namespace

void to_json(Json& j, const SavedFileInfo& v) {
    j = Json::object();
    j["filePath"] = v.filePath;
    j["md5"] = v.md5;
    j["size"] = v.size;
    j["resStep"] = v.resStep;
}

void from_json(const Json& j, SavedFileInfo& v) {
    // Without this check a bare number or string in the list would quietly become an entry full of
    // defaults.
    if (!j.is_object()) throw Json::type_error::create(302, "a file entry is not an object", &j);
    read(j, "filePath", v.filePath);
    read(j, "md5", v.md5);
    read(j, "size", v.size);
    read(j, "resStep", v.resStep);
}

void to_json(Json& j, const UrlInfo& v) {
    j = Json::object();
    j["url"] = v.url;
    j["size"] = v.size;
    j["md5"] = v.md5;
}

void from_json(const Json& j, UrlInfo& v) {
    if (!j.is_object()) throw Json::type_error::create(302, "an archive entry is not an object", &j);
    read(j, "url", v.url);
    read(j, "size", v.size);
    read(j, "md5", v.md5);
}

std::string CheckResourceReq::ToJson() const {
    Json j = Json::object();
    j["version"] = version;
    j["zoneTag"] = zoneTag;
    j["channel"] = channel;
    j["platform"] = platform;
    j["hasBackUpdated"] = hasBackUpdated;
    j["installVersion"] = installVersion;
    // Starting from an array makes a null or empty fileInfos go out as [] instead of null.
    Json list = Json::array();
    if (fileInfos)
        for (const auto& info : *fileInfos)
            if (info) list.push_back(*info);
    j["fileInfos"] = std::move(list);
    j["resStep"] = resStep;
    // dump throws a type_error if a string is not valid UTF-8.
    return j.dump();
}

std::string CheckResourceResp::ToJson() const {
    auto urls = [](const std::vector<UrlInfoPtr>& v) {
        Json a = Json::array();
        for (const auto& u : v)
            if (u) a.push_back(*u);
        return a;
    };
    auto infos = [](const std::vector<SavedFileInfoPtr>& v) {
        Json a = Json::array();
        for (const auto& u : v)
            if (u) a.push_back(*u);
        return a;
    };
    Json j = Json::object();
    j["status"] = status;
    j["updateFiles"] = urls(updateFiles);
    j["backUpdateFiles"] = urls(backUpdateFiles);
    j["storeUrl"] = storeUrl;
    j["version"] = version;
    j["noHintSize"] = noHintSize;
    j["bundleUrl"] = bundleUrl;
    j["updateSavedFiles"] = infos(updateSavedFiles);
    j["backUpdateSavedFiles"] = infos(backUpdateSavedFiles);
    return j.dump();
}

std::shared_ptr<CheckResourceResp> CheckResourceResp::FromJson(const std::string& text) {
    // Runs ahead of the parser, so text refused here is never parsed.
    Client::Library::JsonUtil::CheckText(text);
    Json j = Json::parse(text);
    if (j.is_null()) return nullptr;
    if (!j.is_object()) throw Json::type_error::create(302, "the answer is not an object", &j);
    auto r = std::make_shared<CheckResourceResp>();
    read(j, "status", r->status);
    readList(j, "updateFiles", r->updateFiles);
    readList(j, "backUpdateFiles", r->backUpdateFiles);
    read(j, "storeUrl", r->storeUrl);
    read(j, "version", r->version);
    read(j, "noHintSize", r->noHintSize);
    read(j, "bundleUrl", r->bundleUrl);
    readList(j, "updateSavedFiles", r->updateSavedFiles);
    readList(j, "backUpdateSavedFiles", r->backUpdateSavedFiles);
    return r;
}

} // namespace Client::Library::DownLoader
