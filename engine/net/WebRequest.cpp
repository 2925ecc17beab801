#include "engine/net/WebRequest.h"

#include "engine/async/Awaitables.h"
#include "engine/async/Worker.h"
#include "engine/core/Log.h"
#include "engine/runtime/Time.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine::net {

namespace {

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::size_t onBody(char* ptr, std::size_t size, std::size_t n, void* user) {
    auto* self = static_cast<std::string*>(user);
    self->append(ptr, size * n);
    return size * n;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// The one multi handle and the per-frame poll of every request in flight.
struct WebDriver {
    CURLM* multi = nullptr;
    std::vector<WebRequest::Ptr> active;
    bool polling = false;

    static WebDriver& instance() {
        static WebDriver* d = new WebDriver();
        return *d;
    }
    WebDriver() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }

    bool inPerform = false;

    void add(const WebRequest::Ptr& req) {
        curl_multi_add_handle(multi, static_cast<CURL*>(req->m_easy));
        active.push_back(req);
        if (!inPerform) perform();
        if (!polling) poll();
    }

    static std::size_t onHeader(char* ptr, std::size_t size, std::size_t n, void* user) {
        auto* req = static_cast<WebRequest*>(user);
        std::string line(ptr, size * n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a redirect or a 100 Continue) starts over.
            req->m_statusLine = line;
            req->m_responseHeaders.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            std::size_t start = value.find_first_not_of(" \t");
            req->m_responseHeaders.emplace_back(line.substr(0, colon), start == std::string::npos ? "" : value.substr(start));
        }
        return size * n;
    }

    void remove(WebRequest* req) {
        if (req->m_easy) curl_multi_remove_handle(multi, static_cast<CURL*>(req->m_easy));
        active.erase(std::remove_if(active.begin(), active.end(), [req](const WebRequest::Ptr& p) { return p.get() == req; }),
                     active.end());
    }

    void perform() {
        inPerform = true;
        int running = 0;
        curl_multi_perform(multi, &running);
        std::vector<std::pair<WebRequest::Ptr, CURLcode>> done;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            WebRequest* req = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&req));
            if (req) done.emplace_back(req->shared_from_this(), msg->data.result);
        }
        inPerform = false;
        // Completion resumes awaiting code, which may send new requests.
        for (auto& [req, code] : done) completeTransfer(req.get(), code);
    }

    void completeTransfer(WebRequest* req, CURLcode code) {
        auto keep = req->shared_from_this();
        updateProgress(*req);
        CURL* easy = static_cast<CURL*>(req->m_easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        req->m_responseCode = status;
        remove(req);
        if (code != CURLE_OK) {
            req->finish(WebResult::ConnectionError, curl_easy_strerror(code));
        } else if (status >= 400) {
            std::string line = req->m_statusLine.empty() ? "HTTP error " + std::to_string(status) : req->m_statusLine;
            req->finish(WebResult::ProtocolError, line);
        } else {
            req->finish(WebResult::Success, {});
        }
    }

    static void updateProgress(WebRequest& req) {
        CURL* easy = static_cast<CURL*>(req.m_easy);
        if (!easy) return;
        curl_off_t v = 0;
        if (curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &v) == CURLE_OK) req.m_downloaded = static_cast<std::uint64_t>(v);
        if (curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &v) == CURLE_OK) req.m_uploaded = static_cast<std::uint64_t>(v);
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &v) == CURLE_OK) req.m_downloadTotal = v;
    }

    // Runs while requests are in flight: one perform and one timeout check per frame.
    async::Task<void> poll() {
        polling = true;
        struct Guard {
            WebDriver* d;
            bool finished = false;
            ~Guard() {
                d->polling = false;
                // Destroyed mid-way (the scheduler was reset): nothing will
                // await these requests any more.
                if (!finished) d->dropAll();
            }
        } guard{this};
        while (!active.empty()) {
            co_await async::NextFrame{};
            perform();
            const double now = Time::realtimeSinceStartupAsDouble();
            auto snapshot = active;
            for (auto& req : snapshot) {
                if (req->isDone()) continue;
                updateProgress(*req);
                if (req->m_timeout > 0 && now - req->m_startTime >= req->m_timeout) {
                    remove(req.get());
                    req->finish(WebResult::ConnectionError, "Request timeout");
                }
            }
        }
        guard.finished = true;
    }

    void dropAll() {
        auto all = std::move(active);
        active.clear();
        for (auto& req : all) {
            if (req->m_easy) curl_multi_remove_handle(multi, static_cast<CURL*>(req->m_easy));
            req->m_result = WebResult::ConnectionError;
            req->m_error = "Request aborted";
            req->m_done.reset();
        }
    }
};

WebRequest::Ptr WebRequest::get(std::string url) { return std::make_shared<WebRequest>("GET", std::move(url)); }

WebRequest::Ptr WebRequest::post(std::string url, std::string body, std::string contentType) {
    auto r = std::make_shared<WebRequest>("POST", std::move(url));
    r->m_body = std::move(body);
    if (!contentType.empty()) r->setRequestHeader("Content-Type", contentType);
    return r;
}

WebRequest::WebRequest(std::string method, std::string url) : m_method(std::move(method)), m_url(std::move(url)) {}

WebRequest::~WebRequest() {
    if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
    if (m_headerList) curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
}

void WebRequest::setRequestHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("invalid request header '" + name + "'");
    for (auto& [n, v] : m_requestHeaders)
        if (iequals(n, name)) {
            v = value;
            return;
        }
    m_requestHeaders.emplace_back(name, value);
}

std::optional<std::string> WebRequest::responseHeader(const std::string& name) const {
    for (const auto& [n, v] : m_responseHeaders)
        if (iequals(n, name)) return v;
    return std::nullopt;
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    if (m_downloadTotal <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(m_downloaded) / static_cast<double>(m_downloadTotal)));
}

float WebRequest::uploadProgress() const {
    if (isDone()) return 1.0f;
    if (m_body.empty()) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(m_uploaded) / static_cast<double>(m_body.size())));
}

bool WebRequest::isFileUrl(const std::string& url) {
    return url.size() >= 7 && iequals(url.substr(0, 7), "file://");
}

bool WebRequest::isLocal(const std::string& url) { return isFileUrl(url) || url.find("://") == std::string::npos; }

std::string WebRequest::fileUrlToPath(const std::string& url) {
    std::string rest = isFileUrl(url) ? url.substr(7) : url;
    // file://localhost/path and file:///path name the same file.
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        int hi, lo;
        if (rest[i] == '%' && i + 2 < rest.size() && (hi = hexValue(rest[i + 1])) >= 0 && (lo = hexValue(rest[i + 2])) >= 0) {
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(rest[i]);
        }
    }
    return out;
}

std::size_t WebRequest::activeCount() { return WebDriver::instance().active.size(); }

void WebRequest::finish(WebResult result, std::string error) {
    if (isDone()) return;
    m_result = result;
    m_error = std::move(error);
    if (m_done) {
        auto done = std::move(*m_done);
        m_done.reset();
        done.setResult();
    }
}

async::Task<void> WebRequest::send() {
    if (m_sent) throw std::logic_error("the request was sent already");
    m_sent = true;
    m_startTime = Time::realtimeSinceStartupAsDouble();
    m_done.emplace();
    async::Task<void> task = m_done->task();
    if (isLocal(m_url)) {
        readLocal();
        return task;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        finish(WebResult::ConnectionError, "cannot create a request");
        return task;
    }
    m_easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &m_data);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebDriver::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_slist* list = nullptr;
    // "Name:" would remove the header; "Name;" sends it with an empty value.
    for (const auto& [n, v] : m_requestHeaders)
        list = curl_slist_append(list, (v.empty() ? n + ";" : n + ": " + v).c_str());
    if (m_method == "POST") {
        list = curl_slist_append(list, "Expect:");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_body.size()));
    } else if (m_method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_method.c_str());
    }
    m_headerList = list;
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    WebDriver::instance().add(shared_from_this());
    return task;
}

async::Task<void> WebRequest::readLocal() {
    auto self = shared_from_this();
    if (m_method != "GET") {
        finish(WebResult::ConnectionError, "only GET can read a local file");
        co_return;
    }
    std::string path = fileUrlToPath(m_url);
    struct Outcome {
        bool ok = false;
        std::string data;
        std::string error;
    };
    auto job = [path] {
        Outcome o;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            o.error = "Cannot read file " + path + ": " + std::strerror(errno);
            return o;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        if (in.bad()) {
            o.error = "Cannot read file " + path;
            return o;
        }
        o.data = ss.str();
        o.ok = true;
        return o;
    };
    Outcome o;
    try {
        o = co_await async::RunOnWorker(job);
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    if (isDone()) co_return; // aborted meanwhile
    if (!o.ok) {
        finish(WebResult::ConnectionError, o.error);
        co_return;
    }
    m_data = std::move(o.data);
    m_downloaded = m_data.size();
    m_downloadTotal = static_cast<std::int64_t>(m_data.size());
    m_responseCode = 200;
    finish(WebResult::Success, {});
}

void WebRequest::abort() {
    if (isDone() || !m_sent) return;
    if (m_easy) WebDriver::instance().remove(this);
    finish(WebResult::ConnectionError, "Request aborted");
}

} // namespace engine::net
