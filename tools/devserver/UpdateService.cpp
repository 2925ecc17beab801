#include "UpdateService.h"

#include "platform/FileTools.h"
#include "update/UpdateProtocol.h"
#include "update/VersionNumber.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace devserver {

namespace fs = std::filesystem;
using Client::Library::DownLoader::CheckResourceReq;
using Client::Library::DownLoader::CheckResourceResp;
using Client::Library::DownLoader::SavedFileInfo;
using Client::Library::DownLoader::UrlInfo;
using Client::Library::DownLoader::VersionNumber;

namespace {

bool safeName(const std::string& s) {
    return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\") == std::string::npos &&
           std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20; });
}

// "path,md5,size[,step]" lines.
std::vector<std::shared_ptr<SavedFileInfo>> readFileList(const std::string& path) {
    std::vector<std::shared_ptr<SavedFileInfo>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ',')) f.push_back(field);
        if (f.size() < 3) continue;
        auto info = std::make_shared<SavedFileInfo>();
        info->filePath = f[0];
        info->md5 = f[1];
        info->size = std::stoll(f[2]);
        if (f.size() > 3) info->resStep = std::stoi(f[3]);
        out.push_back(info);
    }
    return out;
}

// The zip archives of a folder, by name.
std::vector<fs::path> archivesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_regular_file() && e.path().extension() == ".zip") out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Takes one use of the first fault that matches; false when none does.
template <typename F, typename Match>
bool takeFault(std::vector<F>& faults, Match match, F* taken) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (!match(*it)) continue;
        if (taken) *taken = *it;
        if (it->times > 0 && --it->times == 0) faults.erase(it);
        return true;
    }
    return false;
}

} // namespace

UpdateConfig UpdateConfig::FromJson(const nlohmann::json& j, const std::string& baseFolder) {
    if (!j.is_object()) throw std::runtime_error("the update configuration is not a JSON object");
    UpdateConfig c;
    if (j.contains("root")) {
        fs::path root = j.at("root").get<std::string>();
        if (root.is_relative() && !baseFolder.empty()) root = fs::path(baseFolder) / root;
        c.root = root.string();
    }
    if (j.contains("latest")) c.latest = j.at("latest").get<std::string>();
    if (j.contains("status") && !j.at("status").is_null()) c.status = j.at("status").get<int>();
    if (j.contains("noHintSize")) c.noHintSize = j.at("noHintSize").get<std::int64_t>();
    if (j.contains("storeUrl")) c.storeUrl = j.at("storeUrl").get<std::string>();
    if (j.contains("bundleUrl")) c.bundleUrl = j.at("bundleUrl").get<std::string>();
    if (j.contains("rawAnswer")) c.rawAnswer = j.at("rawAnswer").get<std::string>();
    for (const auto& f : j.value("checkFaults", nlohmann::json::array())) {
        CheckFault cf{f.at("answer").get<std::string>(), f.value("times", 0)};
        if (cf.answer != "code" && cf.answer != "badJson" && cf.answer != "null" && cf.answer != "http500")
            throw std::runtime_error("unknown check fault " + cf.answer);
        c.checkFaults.push_back(cf);
    }
    for (const auto& f : j.value("archiveFaults", nlohmann::json::array())) {
        ArchiveFault af{f.at("archive").get<std::string>(), f.at("kind").get<std::string>(), f.value("times", 0)};
        if (af.kind != "missing" && af.kind != "stall" && af.kind != "wrongSize" && af.kind != "wrongMd5")
            throw std::runtime_error("unknown archive fault " + af.kind);
        c.archiveFaults.push_back(af);
    }
    return c;
}

UpdateService::~UpdateService() { stop(); }

void UpdateService::configure(const Settings& settings) {
    const std::string file = settings.optionOf("updates-config");
    const std::string root = settings.optionOf("updates-root");
    if (file.empty() && root.empty()) return;
    UpdateConfig config = Config();
    if (!file.empty()) {
        std::ifstream in(file);
        if (!in) throw std::runtime_error("cannot read " + file);
        config = UpdateConfig::FromJson(nlohmann::json::parse(in), fs::absolute(file).parent_path().string());
    }
    if (!root.empty()) config.root = fs::absolute(root).string();
    // A folder of versions that is not there is a typo, not an empty server.
    std::error_code ec;
    if (!config.root.empty() && !fs::is_directory(config.root, ec))
        throw std::runtime_error("the folder of versions " + config.root + " is not a folder");
    SetConfig(std::move(config));
}

UpdateConfig UpdateService::Config() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

void UpdateService::SetConfig(UpdateConfig config) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = std::move(config);
}

void UpdateService::AddCheckFault(UpdateConfig::CheckFault fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.checkFaults.push_back(std::move(fault));
}

void UpdateService::AddArchiveFault(UpdateConfig::ArchiveFault fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.archiveFaults.push_back(std::move(fault));
}

std::vector<std::string> UpdateService::CheckRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_checks;
}

std::vector<std::string> UpdateService::ArchiveRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_archives;
}

int UpdateService::Stalled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stalled;
}

void UpdateService::ReleaseStalls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_releaseGeneration;
    m_stallWake.notify_all();
}

void UpdateService::stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_stallWake.notify_all();
}

std::string UpdateService::LatestVersion() const {
    if (!m_config.latest.empty()) return m_config.latest;
    std::string best;
    std::optional<VersionNumber> bestNumber;
    std::error_code ec;
    if (m_config.root.empty() || !fs::is_directory(m_config.root, ec)) return best;
    for (const auto& e : fs::directory_iterator(m_config.root)) {
        if (!e.is_directory()) continue;
        const std::string name = e.path().filename().string();
        auto number = VersionNumber::Parse(name);
        bool better = best.empty();
        if (!better && number && bestNumber) better = *number > *bestNumber;
        else if (!better && !bestNumber) better = name > best;
        if (better) {
            best = name;
            bestNumber = number;
        }
    }
    return best;
}

std::string UpdateService::DigestOf(const std::string& path) const {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    const auto time = fs::last_write_time(path, ec).time_since_epoch().count();
    const std::string stamp = std::to_string(size) + ":" + std::to_string(time);
    auto it = m_digests.find(path);
    if (it != m_digests.end() && it->second.first == stamp) return it->second.second;
    std::string md5 = Client::Library::VESKUtility::FileTools::GetMD5HashFromFile(path);
    m_digests[path] = {stamp, md5};
    return md5;
}

std::string UpdateService::Answer(const std::string& requestBody, const std::string& host) const {
    if (m_config.rawAnswer) {
        std::string text = *m_config.rawAnswer;
        for (std::size_t at = text.find("{HOST}"); at != std::string::npos; at = text.find("{HOST}", at + host.size()))
            text.replace(at, 6, host);
        return text;
    }
    const auto j = nlohmann::json::parse(requestBody);
    const std::string clientVersion = j.value("version", std::string());
    const bool hasBackUpdated = j.value("hasBackUpdated", false);
    CheckResourceResp resp;
    const std::string latest = LatestVersion();
    resp.version = latest.empty() ? clientVersion : latest;
    resp.noHintSize = m_config.noHintSize;
    resp.storeUrl = m_config.storeUrl;
    resp.bundleUrl = m_config.bundleUrl;
    auto fill = [&](const char* kind, std::vector<std::shared_ptr<UrlInfo>>& urls,
                    std::vector<std::shared_ptr<SavedFileInfo>>& files) {
        const fs::path folder = fs::path(m_config.root) / latest / kind;
        for (const auto& a : archivesIn(folder)) {
            auto u = std::make_shared<UrlInfo>();
            u->url = "http://" + host + ARCHIVE_PATH + "/" + latest + "/" + kind + "/" + a.filename().string();
            std::error_code ec;
            u->size = static_cast<std::int64_t>(fs::file_size(a, ec));
            u->md5 = DigestOf(a.string());
            urls.push_back(u);
        }
        files = readFileList((folder / "files.txt").string());
    };
    if (!latest.empty() && !m_config.root.empty()) {
        if (clientVersion != latest) fill("fore", resp.updateFiles, resp.updateSavedFiles);
        if (hasBackUpdated) fill("back", resp.backUpdateFiles, resp.backUpdateSavedFiles);
    }
    if (!resp.updateFiles.empty()) resp.status |= 1;
    if (!resp.backUpdateFiles.empty()) resp.status |= 2;
    if (m_config.status) resp.status = *m_config.status;
    return resp.ToJson();
}

void UpdateService::addRoutes(httplib::Server& http) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    http.Post(R"(.*resource/checkGameResource)",
              [this](const httplib::Request& req, httplib::Response& res) { HandleCheck(req, res); });
    http.Get(std::string(ARCHIVE_PATH) + R"(/([^/]+)/(fore|back)/([^/]+))",
             [this](const httplib::Request& req, httplib::Response& res) { HandleArchive(req, res); });
}

void UpdateService::HandleCheck(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_checks.push_back(req.body);
    UpdateConfig::CheckFault fault;
    if (takeFault(
            m_config.checkFaults, [](const UpdateConfig::CheckFault&) { return true; }, &fault)) {
        if (fault.answer == "code") res.set_content(R"({"code":500,"msg":"server busy"})", "application/json");
        else if (fault.answer == "badJson") res.set_content(R"({"status":1,"updateFiles":[)", "application/json");
        else if (fault.answer == "null") res.set_content("null", "application/json");
        else {
            res.status = 500;
            res.set_content("server error", "text/plain");
        }
        return;
    }
    try {
        res.set_content(Answer(req.body, req.get_header_value("Host")), "application/json");
    } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(std::string("bad request: ") + e.what(), "text/plain");
    }
}

void UpdateService::HandleArchive(const httplib::Request& req, httplib::Response& res) {
    const std::string version = req.matches[1];
    const std::string kind = req.matches[2];
    const std::string name = req.matches[3];
    std::unique_lock<std::mutex> lock(m_mutex);
    m_archives.push_back(name);
    if (!safeName(version) || !safeName(name) || m_config.root.empty()) {
        res.status = 404;
        return;
    }
    const fs::path path = fs::path(m_config.root) / version / kind / name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        res.status = 404;
        return;
    }
    UpdateConfig::ArchiveFault fault;
    const bool faulted = takeFault(
        m_config.archiveFaults, [&](const UpdateConfig::ArchiveFault& f) { return f.archive == name; }, &fault);
    if (faulted && fault.kind == "missing") {
        res.status = 404;
        return;
    }
    std::string data;
    {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (faulted && fault.kind == "wrongSize") data.push_back('\0');
    if (faulted && fault.kind == "wrongMd5" && !data.empty()) data[data.size() / 2] ^= 0x5a;
    if (faulted && fault.kind == "stall") {
        auto shared = std::make_shared<std::string>(std::move(data));
        const std::size_t half = shared->size() / 2;
        const std::uint64_t generation = m_releaseGeneration;
        res.set_content_provider(shared->size(), "application/zip",
                                 [this, shared, half, generation](std::size_t offset, std::size_t,
                                                                  httplib::DataSink& sink) {
                                     if (offset < half) return sink.write(shared->data() + offset, half - offset);
                                     std::unique_lock<std::mutex> l(m_mutex);
                                     ++m_stalled;
                                     m_stallWake.wait_for(l, std::chrono::seconds(600), [&] {
                                         return m_stopping || m_releaseGeneration != generation;
                                     });
                                     --m_stalled;
                                     return false; // the transfer ends unfinished
                                 });
        return;
    }
    lock.unlock();
    res.set_content(std::move(data), "application/zip");
}

DEVSERVER_SERVICE("updates", UpdateService);

} // namespace devserver
