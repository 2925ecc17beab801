#pragma once
// The devserver's update service: the update server's side of the client's
// hot update (docs/update.md). POST .../resource/checkGameResource answers a
// CheckResourceReq from a folder of versions; GET /updates/archives/<version>/
// <fore|back>/<name> serves the archives (HTTP ranges supported).
//
// Folder of versions (the configuration's "root"):
//   <root>/<version>/fore/*.zip        the foreground archives of that version
//   <root>/<version>/fore/files.txt    the files they install: "path,md5,size[,step]" per line
//   <root>/<version>/back/*.zip        the background archives (optional)
//   <root>/<version>/back/files.txt
// The latest version is the configuration's "latest", else the greatest
// folder name (dotted numbers compared part by part). A client on another
// version gets the latest foreground set (status bit 1); a client whose
// background update is not done (hasBackUpdated) gets the background set
// (bit 2). Archive sizes and MD5 digests are those of the files.
//
// Configuration (--updates-config FILE, JSON; every key optional; or only
// the folder with --updates-root DIR, which also overrides "root"):
//   {"root": "versions",               // relative to the configuration file's folder
//    "latest": "1.0.2",
//    "status": 5,                      // forces the status bits (lists stay as computed)
//    "noHintSize": 0, "storeUrl": "...", "bundleUrl": "...",
//    "rawAnswer": "{...}",             // answers this text instead ("{HOST}" becomes host:port)
//    "checkFaults": [{"answer": "code" | "badJson" | "null" | "http500", "times": N}],
//    "archiveFaults": [{"archive": "a.zip", "kind": "missing" | "stall" | "wrongSize" | "wrongMd5", "times": N}]}
// A fault applies to the next N matching requests ("times" 0 or absent:
// every one). "code" answers {"code":500,...}, "badJson" a cut JSON text,
// "null" the JSON null, "http500" an HTTP 500; "missing" gives 404, "stall"
// sends half the archive and then nothing until the service stops or the
// stall is released, "wrongSize" one byte too many, "wrongMd5" one byte
// changed. Thread-safe: httplib runs handlers on its worker threads.
#include "Service.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

struct UpdateConfig {
    struct CheckFault {
        std::string answer;
        int times = 0;
    };
    struct ArchiveFault {
        std::string archive;
        std::string kind;
        int times = 0;
    };
    std::string root;
    std::string latest;
    std::optional<int> status;
    std::int64_t noHintSize = 0;
    std::string storeUrl;
    std::string bundleUrl;
    // An answer text given whole ("{HOST}" becomes host:port of the request).
    std::optional<std::string> rawAnswer;
    std::vector<CheckFault> checkFaults;
    std::vector<ArchiveFault> archiveFaults;

    // Throws std::exception on a bad configuration.
    static UpdateConfig FromJson(const nlohmann::json& j, const std::string& baseFolder);
};

class UpdateService final : public Service {
public:
    static constexpr const char* ARCHIVE_PATH = "/updates/archives";

    UpdateService() = default;
    explicit UpdateService(UpdateConfig config) : m_config(std::move(config)) {}
    ~UpdateService() override;

    // Reads --updates-config and --updates-root; throws std::exception on a bad file.
    void configure(const Settings& settings) override;
    void addRoutes(httplib::Server& http) override;
    // Lets stalled transfers go.
    void stop() override;

    // ---- for tests and tools (thread-safe) ----
    UpdateConfig Config() const;
    void SetConfig(UpdateConfig config);
    void AddCheckFault(UpdateConfig::CheckFault fault);
    void AddArchiveFault(UpdateConfig::ArchiveFault fault);
    // Bodies of the check requests, in order.
    std::vector<std::string> CheckRequests() const;
    // Names of the archives asked for, in order (each range request counts).
    std::vector<std::string> ArchiveRequests() const;
    // Transfers waiting in a stall.
    int Stalled() const;
    void ReleaseStalls();

    // The answer to a request body (host:port names the archive URLs).
    std::string Answer(const std::string& requestBody, const std::string& host) const;

private:
    void HandleCheck(const httplib::Request& req, httplib::Response& res);
    void HandleArchive(const httplib::Request& req, httplib::Response& res);
    std::string LatestVersion() const;
    std::string DigestOf(const std::string& path) const;

    mutable std::mutex m_mutex;
    UpdateConfig m_config;
    std::vector<std::string> m_checks;
    std::vector<std::string> m_archives;
    std::condition_variable m_stallWake;
    int m_stalled = 0;
    std::uint64_t m_releaseGeneration = 0;
    bool m_stopping = false;
    mutable std::map<std::string, std::pair<std::string, std::string>> m_digests; // path -> (stamp, md5)
};

} // namespace devserver
