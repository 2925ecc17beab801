#include "engine/net/WebRequest.h"

#include "engine/async/Awaitables.h"
#include "engine/async/Spin.h"
#include "engine/async/Worker.h"
#include "engine/core/Log.h"
#include "engine/runtime/Time.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <stdexcept>
#include <thread>

namespace engine::net {

namespace {

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string secondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// Scheme, host and port of an absolute URL, lower case ("" when it does not parse).
std::string originOf(const char* url) {
    CURLU* u = curl_url();
    if (!u) return {};
    std::string out;
    if (curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            out = std::string(scheme) + "://" + host + ":" + port;
            for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return out;
}

std::string hexOf(const unsigned char* d, unsigned n) {
    static const char* hex = "0123456789abcdef";
    std::string out(2 * n, '0');
    for (unsigned i = 0; i < n; ++i) {
        out[2 * i] = hex[d[i] >> 4];
        out[2 * i + 1] = hex[d[i] & 15];
    }
    return out;
}

// Frame times summed in double: allow for their rounding.
constexpr double kTimeEpsilon = 1e-6;

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// What the transfer thread writes while the request runs. The main thread
// reads the atomics at any time and the rest only once the transfer thread
// has handed the request back.
struct WebRequest::Transfer {
    WebRequest* owner = nullptr;
    // Taken from the transfer thread's pool when the transfer starts and
    // given back to it when the transfer ends, so that the main thread
    // neither creates nor destroys libcurl handles.
    CURL* easy = nullptr;
    // The request's header lines, each ended by a zero byte, and the list
    // libcurl reads them through (libcurl does not copy it): two
    // allocations for all the headers of a request, none per line.
    std::string headerLines;
    std::vector<curl_slist> headerNodes;
    curl_slist* headerList = nullptr; // the first node, or none
    std::uint64_t maxBody = 0;
    bool sendOnce = false; // a request with a body: never sent a second time
    bool follow = false;   // GET: follows redirects to the same origin
    bool post = false;
    std::string origin;     // of the first URL, worked out at the first redirect
    std::string currentUrl; // after redirects
    int redirects = 0;
    int sends = 0;

    // Written by the transfer thread only.
    std::string data;
    std::string statusLine;
    // The answer's header lines with a colon, each ended by '\n'; split
    // into name and value only when the main thread asks for them.
    std::string rawHeaders;
    CURLcode code = CURLE_OK;
    long status = 0;
    bool redirectRefused = false;
    // An error of our own (bound, refused re-send, exception); wins over curl's.
    char ownError[256] = {};

    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::int64_t> announced{-1};

    // The body's MD5, updated as it arrives (when asked for).
    EVP_MD_CTX* digest = nullptr;
    std::string md5;

    void setOwnError(const char* text, const char* detail = nullptr) noexcept {
        if (ownError[0]) return;
        if (detail) std::snprintf(ownError, sizeof ownError, "%s: %s", text, detail);
        else std::snprintf(ownError, sizeof ownError, "%s", text);
    }

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (digest) EVP_MD_CTX_free(digest);
    }

    bool restartDigest() { return !digest || EVP_DigestInit_ex(digest, EVP_md5(), nullptr) == 1; }
    // Sets the handle up for the request (transfer thread; the request's
    // method, URL and body do not change once it is sent).
    void configure() {
        const WebRequest& r = *owner;
        curl_easy_setopt(easy, CURLOPT_URL, currentUrl.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, owner);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, by origin, not by libcurl.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::onPrereq);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        if (maxBody < static_cast<std::uint64_t>(INT64_MAX))
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
        if (post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.m_body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.m_body.size()));
        } else if (r.m_method != "GET") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.m_method.c_str());
        }
        if (headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    }

    void finishDigest() {
        if (!digest) return;
        unsigned char d[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        if (EVP_DigestFinal_ex(digest, d, &n) == 1) md5 = hexOf(d, n);
    }

    // ---- libcurl callbacks (transfer thread). None of them lets an exception out. ----

    static std::size_t onBody(char* ptr, std::size_t size, std::size_t n, void* user) noexcept {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * n;
        try {
            if (t->data.size() + bytes > t->maxBody) {
                if (!t->ownError[0])
                    std::snprintf(t->ownError, sizeof t->ownError, "The body exceeds the limit of %llu bytes",
                                  static_cast<unsigned long long>(t->maxBody));
                return 0;
            }
            if (t->data.empty()) {
                curl_off_t length = -1;
                if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
                    t->data.reserve(static_cast<std::size_t>(
                        std::min<std::uint64_t>(static_cast<std::uint64_t>(length), t->maxBody)));
            }
            t->data.append(ptr, bytes);
            if (t->digest && EVP_DigestUpdate(t->digest, ptr, bytes) != 1) {
                t->setOwnError("The body's digest could not be computed");
                return 0;
            }
            t->received.store(t->data.size(), std::memory_order_relaxed);
            return bytes;
        } catch (const std::exception& e) {
            t->setOwnError("The body could not be kept", e.what());
        } catch (...) {
            t->setOwnError("The body could not be kept");
        }
        return 0;
    }

    static std::size_t onHeader(char* ptr, std::size_t size, std::size_t n, void* user) noexcept {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * n;
        try {
            std::size_t len = bytes;
            while (len > 0 && (ptr[len - 1] == '\n' || ptr[len - 1] == '\r')) --len;
            const std::string_view line(ptr, len);
            if (line.substr(0, 5) == "HTTP/") {
                // A new response (after a 100 Continue) starts over.
                t->statusLine.assign(line);
                t->rawHeaders.clear();
            } else if (line.find(':') != std::string_view::npos) {
                t->rawHeaders.append(line);
                t->rawHeaders.push_back('\n');
            }
            return bytes;
        } catch (const std::exception& e) {
            t->setOwnError("The answer's headers could not be kept", e.what());
        } catch (...) {
            t->setOwnError("The answer's headers could not be kept");
        }
        return 0;
    }

    // Called before each send of the request on a connection. libcurl sends
    // a request again by itself when a kept-alive connection closes before
    // any answer; a request with a body is refused that second send.
    static int onPrereq(void* user, char*, char*, int, int) noexcept {
        auto* t = static_cast<Transfer*>(user);
        if (++t->sends > 1 && t->sendOnce) {
            t->setOwnError("The connection closed before an answer; the request is not sent again");
            return CURL_PREREQFUNC_ABORT;
        }
        return CURL_PREREQFUNC_OK;
    }

    static int onProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t ulnow) noexcept {
        auto* t = static_cast<Transfer*>(user);
        t->sent.store(static_cast<std::uint64_t>(ulnow), std::memory_order_relaxed);
        if (dltotal > 0) t->announced.store(dltotal, std::memory_order_relaxed);
        return 0;
    }
};

// The transfer thread and the main thread's view of the requests in flight.
struct WebDriver {
    // ---- main thread ----
    std::vector<WebRequest::Ptr> inFlight; // handed to the transfer thread, not yet handed back
    std::size_t notDone = 0;
    bool watching = false;
    std::vector<WebRequest*> releasedBatch;

    // ---- shared ----
    struct Command {
        WebRequest* request;
        bool add; // else remove
    };
    std::mutex mutex;
    std::vector<Command> commands;
    std::vector<WebRequest*> released; // handed back to the main thread
    bool stopping = false;
    std::atomic<bool> commandsPending{false};
    std::atomic<bool> polling{false};
    std::atomic<std::uint64_t> handedBack{0};
    std::condition_variable handedBackSignal;

    // ---- transfer thread ----
    CURLM* multi = nullptr;
    std::thread thread;
    std::vector<Command> takenCommands;
    std::vector<WebRequest*> running;
    std::vector<WebRequest*> done;
    // Handles of ended transfers, kept for the next ones: a handle is
    // created once, not once per request. An ended transfer's handle waits
    // in usedHandles until the round has handed its requests back, and is
    // reset then, off the way of the answer.
    std::vector<CURL*> idleHandles;
    std::vector<CURL*> usedHandles;
    // Handles of transfers that completed this round: still on the multi
    // handle, taken off it once the round has handed its requests back.
    std::vector<CURL*> endedHandles;
    static constexpr std::size_t kIdleHandles = 16;

    CURL* takeHandle() {
        recycleHandles();
        if (idleHandles.empty()) return curl_easy_init();
        CURL* easy = idleHandles.back();
        idleHandles.pop_back();
        return easy;
    }

    // Takes the transfer's handle off the multi handle and keeps it for a
    // later transfer; the request keeps only what the handle produced.
    void retire(WebRequest::Transfer* t) noexcept {
        if (!t->easy) return;
        keepHandle(std::exchange(t->easy, nullptr));
    }

    void keepHandle(CURL* easy) noexcept {
        curl_multi_remove_handle(multi, easy);
        // Both lists have room for kIdleHandles reserved: no allocation here.
        if (idleHandles.size() + usedHandles.size() < kIdleHandles) usedHandles.push_back(easy);
        else curl_easy_cleanup(easy);
    }

    // The handles of completed transfers, whose requests are handed back.
    void releaseEnded() noexcept {
        for (CURL* easy : endedHandles) keepHandle(easy);
        endedHandles.clear();
    }

    void recycleHandles() noexcept {
        for (CURL* easy : usedHandles) {
            curl_easy_reset(easy);
            idleHandles.push_back(easy);
        }
        usedHandles.clear();
    }

    void dropIdleHandles() noexcept {
        recycleHandles();
        for (CURL* easy : idleHandles) curl_easy_cleanup(easy);
        idleHandles.clear();
    }

    static WebDriver& instance() {
        static WebDriver d;
        return d;
    }

    WebDriver() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~WebDriver() {
        // At exit: stop the thread; nothing is completed any more.
        stopThread();
        if (multi) curl_multi_cleanup(multi);
    }

    void ensureThread() {
        if (thread.joinable()) return;
        if (!multi) multi = curl_multi_init();
        {
            std::lock_guard lock(mutex);
            stopping = false;
        }
        running.reserve(64);
        done.reserve(64);
        endedHandles.reserve(64);
        idleHandles.reserve(kIdleHandles);
        usedHandles.reserve(kIdleHandles);
        thread = std::thread([this] { loop(); });
    }

    void stopThread() {
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        commandsPending.store(true);
        curl_multi_wakeup(multi);
        thread.join();
    }

    void command(WebRequest* req, bool add) {
        {
            std::lock_guard lock(mutex);
            commands.push_back({req, add});
        }
        commandsPending.store(true);
        if (polling.load()) curl_multi_wakeup(multi);
    }

    void start(const WebRequest::Ptr& req) {
        // Completions come back through the main-thread queue of this frame loop.
        async::Scheduler::instance().ensureAttached();
        ensureThread();
        inFlight.push_back(req);
        ++notDone;
        command(req.get(), true);
        if ((req->m_timeout > 0 || req->m_inactivity > 0) && !watching) watch();
    }

    // ---- transfer thread ----

    void loop() {
        for (;;) {
            try {
                if (!cycle()) break;
            } catch (const std::exception& e) {
                failRunning(e.what());
            } catch (...) {
                failRunning("unknown error");
            }
        }
        // Stopped: whatever runs is taken off the multi handle and handed back.
        releaseEnded();
        for (WebRequest* r : running) {
            r->m_transfer->setOwnError("Request aborted: the transfer layer shut down");
            retire(r->m_transfer.get());
        }
        dropIdleHandles();
        try {
            handBack(running);
        } catch (...) {
        }
        running.clear();
    }

    // One round: commands, transfers, completions, then a wait. False once stopped.
    bool cycle() {
        commandsPending.store(false);
        {
            std::lock_guard lock(mutex);
            if (stopping) return false;
            takenCommands.swap(commands);
        }
        for (const Command& c : takenCommands) {
            if (c.add) {
                WebRequest::Transfer* t = c.request->m_transfer.get();
                t->easy = takeHandle();
                if (!t->easy) {
                    t->setOwnError("The request could not be started: no libcurl handle");
                    done.push_back(c.request);
                    continue;
                }
                t->configure();
                const CURLMcode mc = curl_multi_add_handle(multi, t->easy);
                if (mc != CURLM_OK) {
                    t->setOwnError("The request could not be started", curl_multi_strerror(mc));
                    retire(t);
                    done.push_back(c.request);
                } else {
                    running.push_back(c.request);
                }
            } else {
                auto it = std::find(running.begin(), running.end(), c.request);
                if (it == running.end()) continue; // handed back already
                retire(c.request->m_transfer.get());
                running.erase(it);
                done.push_back(c.request);
            }
        }
        takenCommands.clear();

        int still = 0;
        curl_multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            WebRequest* req = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&req));
            if (!req) continue;
            completed(req, msg->data.result);
        }
        if (!done.empty()) handBack(done);
        done.clear();
        releaseEnded();
        recycleHandles();

        wait();
        return true;
    }

    void completed(WebRequest* req, CURLcode code) {
        WebRequest::Transfer* t = req->m_transfer.get();
        CURL* easy = t->easy;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && !t->ownError[0] && isRedirect(status) && t->follow) {
            char* location = nullptr;
            curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
            if (location && t->origin.empty()) t->origin = originOf(req->m_url.c_str());
            if (location && t->redirects < WebRequest::kMaxRedirects && !t->origin.empty() &&
                originOf(location) == t->origin) {
                ++t->redirects;
                t->currentUrl = location;
                t->data.clear();
                t->rawHeaders.clear();
                t->statusLine.clear();
                t->received.store(0);
                t->announced.store(-1);
                t->sends = 0;
                if (!t->restartDigest()) t->setOwnError("The body's digest could not be computed");
                curl_multi_remove_handle(multi, easy);
                curl_easy_setopt(easy, CURLOPT_URL, t->currentUrl.c_str());
                if (curl_multi_add_handle(multi, easy) == CURLM_OK) return;
                t->setOwnError("The redirect could not be followed");
            } else {
                t->redirectRefused = true;
            }
        } else if (isRedirect(status)) {
            t->redirectRefused = true;
        }
        t->code = code;
        t->status = status;
        if (code == CURLE_OK && !t->ownError[0]) t->finishDigest();
        curl_off_t v = 0;
        if (curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &v) == CURLE_OK)
            t->sent.store(static_cast<std::uint64_t>(v));
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &v) == CURLE_OK && v >= 0)
            t->announced.store(v);
        // The request is handed back first; its handle leaves the multi
        // handle after that, off the answer's way. From here on the request
        // no longer refers to the handle (its memory is the main thread's
        // once handed back).
        t->easy = nullptr;
        if (endedHandles.size() < endedHandles.capacity()) endedHandles.push_back(easy);
        else keepHandle(easy);
        running.erase(std::remove(running.begin(), running.end(), req), running.end());
        done.push_back(req);
    }

    // A round ended by an exception: every request the thread holds (running,
    // finished but not handed back, or handed in and not yet started) ends
    // with the error, so none is left without its completion.
    void failRunning(const char* why) noexcept {
        releaseEnded();
        for (WebRequest* r : running) {
            r->m_transfer->setOwnError("The transfer failed", why);
            retire(r->m_transfer.get());
        }
        auto held = [&](WebRequest* r) {
            return std::find(running.begin(), running.end(), r) != running.end() ||
                   std::find(done.begin(), done.end(), r) != done.end();
        };
        try {
            for (const Command& c : takenCommands)
                if (c.add && !held(c.request)) {
                    c.request->m_transfer->setOwnError("The transfer failed", why);
                    retire(c.request->m_transfer.get());
                    running.push_back(c.request);
                }
            running.insert(running.end(), done.begin(), done.end());
            handBack(running);
        } catch (...) {
        }
        running.clear();
        done.clear();
        takenCommands.clear();
    }

    // Hands requests back to the main thread, which runs the drain in its next frame.
    void handBack(const std::vector<WebRequest*>& list) {
        if (list.empty()) return;
        {
            std::lock_guard lock(mutex);
            released.insert(released.end(), list.begin(), list.end());
            handedBack.fetch_add(list.size());
        }
        handedBackSignal.notify_all();
        async::postToMainThread([] { instance().drain(); });
    }

    // How long the thread stays awake before it sleeps: while idle, looking
    // for the next command; while transfers run, looking at their sockets.
    // A request on a fast link is answered within this time, so its answer
    // is read as it arrives instead of after a wake-up of the thread.
    static constexpr auto kAwake = std::chrono::microseconds(200);

    // Returns once a socket is ready, libcurl's own timer runs out, or a command arrives.
    void wait() {
        if (running.empty()) {
            // Idle: the next request usually follows soon.
            async::spinUntil([this] { return commandsPending.load(); }, kAwake);
        } else if (!commandsPending.load()) {
            long due = -1;
            if (curl_multi_timeout(multi, &due) == CURLM_OK && due == 0) return;
            // Each look is a poll without waiting (a system call, dearer
            // than reading the clock), so the clock is read every turn.
            const auto until = std::chrono::steady_clock::now() + kAwake;
            int ready = 0;
            while (!commandsPending.load()) {
                if (curl_multi_poll(multi, nullptr, 0, 0, &ready) != CURLM_OK || ready > 0) return;
                if (std::chrono::steady_clock::now() >= until) break;
            }
        }
        if (commandsPending.load()) return;
        polling.store(true);
        if (!commandsPending.load()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        polling.store(false);
    }

    // ---- main thread ----

    void drain() {
        // The batch keeps its capacity from one drain to the next.
        std::vector<WebRequest*> batch = std::move(releasedBatch);
        batch.clear();
        {
            std::lock_guard lock(mutex);
            batch.swap(released);
        }
        for (WebRequest* raw : batch) {
            auto it = std::find_if(inFlight.begin(), inFlight.end(),
                                   [raw](const WebRequest::Ptr& p) { return p.get() == raw; });
            if (it == inFlight.end()) continue;
            WebRequest::Ptr req = std::move(*it);
            inFlight.erase(it);
            if (req->isDone()) continue; // aborted or timed out meanwhile
            try {
                req->adopt();
            } catch (...) {
                Log::exception(std::current_exception());
                req->finish(WebResult::ConnectionError, "The answer could not be read");
            }
        }
        batch.clear();
        releasedBatch = std::move(batch);
    }

    // Ends a request on the main thread before the transfer thread has handed it back.
    void end(WebRequest* req, WebResult result, std::string why) {
        if (req->isDone()) return;
        const bool handed = std::any_of(inFlight.begin(), inFlight.end(),
                                        [req](const WebRequest::Ptr& p) { return p.get() == req; });
        if (handed) command(req, false);
        req->finish(result, std::move(why));
    }

    // Once per frame while requests with a time limit are in flight.
    async::Task<void> watch() {
        watching = true;
        struct Flag {
            bool& f;
            ~Flag() { f = false; }
        } flag{watching};
        std::vector<WebRequest::Ptr> expired;
        for (;;) {
            co_await async::NextFrame{};
            const double now = Time::realtimeSinceStartupAsDouble();
            bool limited = false;
            for (const auto& req : inFlight) {
                if (req->isDone() || (req->m_timeout <= 0 && req->m_inactivity <= 0)) continue;
                limited = true;
                const std::uint64_t bytes = req->m_transfer->received.load(std::memory_order_relaxed);
                if (bytes != req->m_lastProgressBytes) {
                    req->m_lastProgressBytes = bytes;
                    req->m_lastProgressTime = now;
                }
                if (req->m_timeout > 0 && now - req->m_startTime + kTimeEpsilon >= req->m_timeout)
                    expired.push_back(req);
                else if (req->m_inactivity > 0 && now - req->m_lastProgressTime + kTimeEpsilon >= req->m_inactivity)
                    expired.push_back(req);
            }
            for (auto& req : expired) {
                if (req->m_timeout > 0 && now - req->m_startTime + kTimeEpsilon >= req->m_timeout)
                    end(req.get(), WebResult::ConnectionError, "Request timeout");
                else
                    end(req.get(), WebResult::ConnectionError,
                        "No data received for " + secondsText(req->m_inactivity) + " s");
            }
            expired.clear();
            if (!limited) break;
        }
    }

    void shutdown() {
        stopThread();
        drain();
        // The thread handed everything back; anything still listed was never started.
        auto left = std::move(inFlight);
        inFlight.clear();
        for (auto& req : left)
            if (!req->isDone())
                req->finish(WebResult::ConnectionError, "Request aborted: the transfer layer shut down");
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

WebRequest::~WebRequest() = default;

void WebRequest::setRequestHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("invalid request header '" + name + "'");
    for (auto& [n, v] : m_requestHeaders)
        if (iequals(n, name)) {
            v = value;
            return;
        }
    // Requests usually carry a dozen or more headers: room for them at once.
    if (m_requestHeaders.empty()) m_requestHeaders.reserve(kUsualHeaders);
    m_requestHeaders.emplace_back(name, value);
}

void WebRequest::setBody(std::string body) {
    if (m_sent) throw std::logic_error("the request was sent already");
    m_body = std::move(body);
}

const WebRequest::Headers& WebRequest::responseHeaders() const {
    if (!m_rawHeaders.empty()) {
        Headers parsed;
        const std::string_view raw(m_rawHeaders);
        std::size_t start = 0;
        while (start < raw.size()) {
            const std::size_t end = raw.find('\n', start);
            const std::string_view line = raw.substr(start, end - start);
            start = end + 1;
            const auto colon = line.find(':');
            std::string_view value = line.substr(colon + 1);
            const auto first = value.find_first_not_of(" \t");
            value = first == std::string_view::npos ? std::string_view() : value.substr(first);
            parsed.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        m_responseHeaders = std::move(parsed);
        m_rawHeaders.clear();
    }
    return m_responseHeaders;
}

std::optional<std::string> WebRequest::responseHeader(const std::string& name) const {
    for (const auto& [n, v] : responseHeaders())
        if (iequals(n, name)) return v;
    return std::nullopt;
}

std::uint64_t WebRequest::downloadedBytes() const {
    if (isDone() || !m_transfer) return m_downloaded;
    return m_transfer->received.load(std::memory_order_relaxed);
}

std::uint64_t WebRequest::uploadedBytes() const {
    if (isDone() || !m_transfer) return m_uploaded;
    return m_transfer->sent.load(std::memory_order_relaxed);
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    const std::int64_t total = m_transfer ? m_transfer->announced.load(std::memory_order_relaxed) : m_downloadTotal;
    if (total <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(total)));
}

float WebRequest::uploadProgress() const {
    if (isDone()) return 1.0f;
    if (m_body.empty()) return 0.0f;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(uploadedBytes()) / static_cast<double>(m_body.size())));
}

bool WebRequest::isFileUrl(const std::string& url) { return url.size() >= 7 && iequals(url.substr(0, 7), "file://"); }

bool WebRequest::isLocal(const std::string& url) { return isFileUrl(url) || url.find("://") == std::string::npos; }

std::string WebRequest::fileUrlToPath(const std::string& url) {
    std::string rest = isFileUrl(url) ? url.substr(7) : url;
    // file://localhost/path and file:///path name the same file.
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        int hi, lo;
        if (rest[i] == '%' && i + 2 < rest.size() && (hi = hexValue(rest[i + 1])) >= 0 &&
            (lo = hexValue(rest[i + 2])) >= 0) {
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(rest[i]);
        }
    }
    return out;
}

std::string WebRequest::escapePath(const std::string& path) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            char* escaped = curl_easy_escape(nullptr, path.data() + start, static_cast<int>(end - start));
            if (!escaped) throw std::bad_alloc();
            out += escaped;
            curl_free(escaped);
        }
        if (end == path.size()) break;
        out += '/';
        start = end + 1;
    }
    return out;
}

std::size_t WebRequest::activeCount() { return WebDriver::instance().notDone; }

std::uint64_t WebRequest::bytesInFlight() {
    std::uint64_t n = 0;
    for (const auto& req : WebDriver::instance().inFlight)
        if (!req->isDone()) n += req->m_transfer->received.load(std::memory_order_relaxed);
    return n;
}

std::uint64_t WebRequest::completions() { return WebDriver::instance().handedBack.load(); }

bool WebRequest::waitForCompletion(std::uint64_t seen, double maxSeconds) {
    WebDriver& d = WebDriver::instance();
    std::unique_lock lock(d.mutex);
    return d.handedBackSignal.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                                       [&] { return d.handedBack.load() > seen; });
}

void WebRequest::shutdown() { WebDriver::instance().shutdown(); }

void WebRequest::finish(WebResult result, std::string error) {
    if (isDone()) return;
    if (m_transfer && WebDriver::instance().notDone > 0) --WebDriver::instance().notDone;
    m_result = result;
    m_error = std::move(error);
    if (result != WebResult::Success) m_bodyMd5.clear();
    if (m_transfer && result != WebResult::Success) {
        // Figures of an unfinished transfer as far as they went.
        m_downloaded = m_transfer->received.load(std::memory_order_relaxed);
        m_uploaded = m_transfer->sent.load(std::memory_order_relaxed);
    }
    if (m_done) {
        auto done = std::move(*m_done);
        m_done.reset();
        done.setResult();
    }
}

// The transfer thread has handed the request back: take its results.
void WebRequest::adopt() {
    Transfer& t = *m_transfer;
    m_responseCode = t.status;
    m_rawHeaders = std::move(t.rawHeaders);
    m_data = std::move(t.data);
    m_bodyMd5 = std::move(t.md5);
    m_downloaded = m_data.size();
    m_uploaded = t.sent.load();
    m_downloadTotal = t.announced.load();
    if (t.ownError[0]) {
        finish(WebResult::ConnectionError, t.ownError);
        return;
    }
    if (t.code != CURLE_OK) {
        if (t.code == CURLE_FILESIZE_EXCEEDED) {
            finish(WebResult::ConnectionError, "The body exceeds the limit of " + std::to_string(t.maxBody) + " bytes");
            return;
        }
        // libcurl's words for the code: stable text, no addresses or timings.
        finish(WebResult::ConnectionError, curl_easy_strerror(t.code));
        return;
    }
    if (m_downloadTotal >= 0 && m_method != "HEAD" && static_cast<std::uint64_t>(m_downloadTotal) != m_downloaded) {
        finish(WebResult::ConnectionError, "Received " + std::to_string(m_downloaded) + " of the " +
                                               std::to_string(m_downloadTotal) + " bytes announced");
        return;
    }
    if (t.status >= 300 && (t.status >= 400 || t.redirectRefused)) {
        // "HTTP/1.1 404 Not Found" -> "HTTP 404 Not Found"
        std::string reason;
        if (auto sp = t.statusLine.find(' '); sp != std::string::npos) {
            if (auto sp2 = t.statusLine.find(' ', sp + 1); sp2 != std::string::npos)
                reason = t.statusLine.substr(sp2 + 1);
        }
        std::string why = "HTTP " + std::to_string(t.status) + (reason.empty() ? "" : " " + reason);
        if (t.status < 400) why += " (redirect not followed)";
        else if (m_data.empty()) why += " with an empty body";
        finish(WebResult::ProtocolError, std::move(why));
        return;
    }
    finish(WebResult::Success, {});
}

async::Task<void> WebRequest::send() {
    if (m_sent) throw std::logic_error("the request was sent already");
    m_sent = true;
    m_startTime = m_lastProgressTime = Time::realtimeSinceStartupAsDouble();
    m_done.emplace();
    async::Task<void> task = m_done->task();
    if (isLocal(m_url)) {
        readLocal();
        return task;
    }
    auto t = std::make_unique<Transfer>();
    t->owner = this;
    t->maxBody = m_maxBody;
    t->sendOnce = m_method != "GET" && m_method != "HEAD";
    t->follow = m_method == "GET";
    t->post = m_method == "POST";
    t->currentUrl = m_url;
    if (m_digestBody) {
        t->digest = EVP_MD_CTX_new();
        if (!t->digest || !t->restartDigest()) {
            finish(WebResult::ConnectionError, "The body's digest could not be set up");
            return task;
        }
    }
    // "Name:" would remove the header; "Name;" sends it with an empty value.
    // libcurl would add a form Content-Type; a POST carries only the one set here.
    const bool removeType = t->post && std::none_of(m_requestHeaders.begin(), m_requestHeaders.end(),
                                                    [](const auto& h) { return iequals(h.first, "Content-Type"); });
    static constexpr std::string_view kNoExpect = "Expect:";
    static constexpr std::string_view kNoType = "Content-Type:";
    std::size_t bytes = 0;
    for (const auto& [n, v] : m_requestHeaders) bytes += n.size() + (v.empty() ? 1 : 2 + v.size()) + 1;
    if (t->post) bytes += kNoExpect.size() + 1;
    if (removeType) bytes += kNoType.size() + 1;
    std::string& lines = t->headerLines;
    // Room for every line at once: the lines do not move while the list is made.
    lines.reserve(bytes);
    std::vector<curl_slist>& nodes = t->headerNodes;
    nodes.reserve(m_requestHeaders.size() + 2);
    auto addLine = [&](std::string_view a, std::string_view b, std::string_view c) {
        const std::size_t start = lines.size();
        lines.append(a).append(b).append(c).push_back('\0');
        nodes.push_back(curl_slist{lines.data() + start, nullptr});
    };
    for (const auto& [n, v] : m_requestHeaders) {
        if (v.empty()) addLine(n, ";", {});
        else addLine(n, ": ", v);
    }
    if (t->post) addLine(kNoExpect, {}, {});
    if (removeType) addLine(kNoType, {}, {});
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
    t->headerList = nodes.empty() ? nullptr : nodes.data();
    m_transfer = std::move(t);
    WebDriver::instance().start(shared_from_this());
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
        std::string md5;
        std::string error;
    };
    auto job = [path, limit = m_maxBody, digest = m_digestBody] {
        Outcome o;
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec && size > limit) {
            o.error = "The file " + path + " exceeds the limit of " + std::to_string(limit) + " bytes";
            return o;
        }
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
        if (o.data.size() > limit) {
            o.error = "The file " + path + " exceeds the limit of " + std::to_string(limit) + " bytes";
            o.data.clear();
            return o;
        }
        if (digest) {
            unsigned char d[EVP_MAX_MD_SIZE];
            unsigned n = 0;
            if (EVP_Digest(o.data.data(), o.data.size(), d, &n, EVP_md5(), nullptr) != 1) {
                o.error = "The digest of " + path + " could not be computed";
                o.data.clear();
                return o;
            }
            o.md5 = hexOf(d, n);
        }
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
    m_bodyMd5 = std::move(o.md5);
    m_downloaded = m_data.size();
    m_downloadTotal = static_cast<std::int64_t>(m_data.size());
    m_responseCode = 200;
    finish(WebResult::Success, {});
}

void WebRequest::abort() {
    if (isDone() || !m_sent) return;
    if (m_transfer) WebDriver::instance().end(this, WebResult::ConnectionError, "Request aborted");
    else finish(WebResult::ConnectionError, "Request aborted");
}

} // namespace engine::net
