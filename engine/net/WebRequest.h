#pragma once
// HTTP GET and POST over libcurl's multi interface, run by one transfer
// thread; file:// URLs and plain paths are read from disk on a worker. One
// request is sent once.
//
//   auto req = WebRequest::get(url);
//   req->setRequestHeader("Accept", "application/json");   // sent in the order set
//   req->setInactivityTimeout(30);                         // engine real-time seconds without a byte
//   co_await req->send();                                   // never faults: read result()
//   if (req->result() == WebResult::Success) use(req->data());
//
// Results: Success; ConnectionError (no answer, aborted, timed out, a body
// over its bound, a cut body, file not readable), ProtocolError (an HTTP
// status of 300 or above that was not followed; responseCode() holds it).
// error() says why in words (libcurl's text, "HTTP 500 Internal Server Error
// with an empty body", "Request timeout", ...); it is empty on success.
//
// What a caller can rely on (docs/net.md):
// - Every sent request completes exactly once: finished, failed, aborted,
//   timed out, or ended by shutdown(). Completion is seen on the main thread:
//   isDone() turns true and the task of send() finishes in the same step.
// - The body is kept in memory up to maxBodyBytes() (default
//   kDefaultMaxBodyBytes); more ends the request as a ConnectionError.
// - A GET follows up to kMaxRedirects redirects to the same scheme, host and
//   port; a redirect elsewhere, and any redirect of a POST, is not followed
//   and ends as a ProtocolError with the 3xx status and its body.
// - A POST is sent at most once: when a kept-alive connection closes before
//   an answer, the request fails instead of being sent again.
// Main thread only.
#include "engine/async/Task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError };

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using Ptr = std::shared_ptr<WebRequest>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // Bound on a received body unless the request sets its own.
    static constexpr std::uint64_t kDefaultMaxBodyBytes = 256ull * 1024 * 1024;
    // Redirects a GET follows at most.
    static constexpr int kMaxRedirects = 8;

    static Ptr get(std::string url);
    // An empty contentType sends no Content-Type header at all.
    static Ptr post(std::string url, std::string body, std::string contentType = "application/octet-stream");

    WebRequest(std::string method, std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return m_url; }
    const std::string& method() const { return m_method; }
    // Adds a header, or replaces the value of one already set (keeping its place).
    void setRequestHeader(const std::string& name, const std::string& value);
    const Headers& requestHeaders() const { return m_requestHeaders; }
    // Seconds of engine real time the whole request may take (0: no limit).
    void setTimeout(double seconds) { m_timeout = seconds; }
    double timeout() const { return m_timeout; }
    // Seconds of engine real time without a received byte after which the
    // request gives up ("No data received for N s"; 0: no limit).
    void setInactivityTimeout(double seconds) { m_inactivity = seconds; }
    double inactivityTimeout() const { return m_inactivity; }
    // Most bytes of body kept; a larger body (announced or received) ends the
    // request as a ConnectionError.
    void setMaxBodyBytes(std::uint64_t bytes) { m_maxBody = bytes; }
    std::uint64_t maxBodyBytes() const { return m_maxBody; }
    // Also computes the MD5 digest of the body as it arrives (bodyMd5()).
    void setDigestBody(bool digest) { m_digestBody = digest; }
    // Throws std::logic_error once sent.
    void setBody(std::string body);
    const std::string& body() const { return m_body; }

    // Starts the request; the task finishes (on the main thread) when it is
    // done. Throws std::logic_error when it was sent already.
    async::Task<void> send();
    bool isSent() const { return m_sent; }
    bool isDone() const { return m_result != WebResult::InProgress; }
    WebResult result() const { return m_result; }
    long responseCode() const { return m_responseCode; }
    // Empty on success.
    const std::string& error() const { return m_error; }

    // The body; empty until the request is done.
    const std::string& data() const { return m_data; }
    std::string text() const { return m_data; }
    // Moves the received bytes out.
    std::string takeData() { return std::move(m_data); }
    // With setDigestBody: the MD5 of the body as 32 lower-case hexadecimal
    // digits, once the request has succeeded; empty otherwise.
    const std::string& bodyMd5() const { return m_bodyMd5; }
    // Body bytes received so far (updated while the transfer runs).
    std::uint64_t downloadedBytes() const;
    std::uint64_t uploadedBytes() const;
    // 0..1; 1 once done. Download progress stays 0 while the size is unknown.
    float downloadProgress() const;
    float uploadProgress() const;
    const Headers& responseHeaders() const;
    // Case-insensitive lookup of a response header.
    std::optional<std::string> responseHeader(const std::string& name) const;

    // Ends a running request as a connection error ("Request aborted").
    void abort();

    static bool isFileUrl(const std::string& url);
    // Whether the address is read from disk (a file:// URL or a plain path).
    static bool isLocal(const std::string& url);
    // The path of a file:// URL, percent-decoded.
    static std::string fileUrlToPath(const std::string& url);
    // Percent-encodes every byte of each "/"-separated segment except the
    // unreserved characters (letters, digits, "-", ".", "_", "~").
    static std::string escapePath(const std::string& path);

    // Requests sent and not yet done (for tests and diagnostics).
    static std::size_t activeCount();
    // Body bytes received so far by the requests in flight (for tests and
    // diagnostics).
    static std::uint64_t bytesInFlight();
    // Transfers the transfer thread has handed back to the main thread so
    // far. A host without other work, a test or a benchmark can block until
    // the next one arrives instead of spinning: true when one came within
    // maxSeconds. (The main thread sees it in its next frame.)
    static std::uint64_t completions();
    static bool waitForCompletion(std::uint64_t seen, double maxSeconds);
    // Ends every request in flight as a ConnectionError ("Request aborted:
    // the transfer layer shut down"), completing each on the calling (main)
    // thread, and stops the transfer thread; a later send starts it again.
    static void shutdown();

    struct Transfer; // the part the transfer thread writes (internal)

private:
    friend struct WebDriver;
    void finish(WebResult result, std::string error);
    void adopt();
    async::Task<void> readLocal();

    std::string m_method;
    std::string m_url;
    std::string m_body;
    static constexpr std::size_t kUsualHeaders = 24;
    Headers m_requestHeaders;
    double m_timeout = 0;
    double m_inactivity = 0;
    std::uint64_t m_maxBody = kDefaultMaxBodyBytes;
    bool m_digestBody = false;
    double m_startTime = 0;
    double m_lastProgressTime = 0;
    std::uint64_t m_lastProgressBytes = 0;
    bool m_sent = false;

    WebResult m_result = WebResult::InProgress;
    long m_responseCode = 0;
    std::string m_error;
    std::string m_data;
    std::string m_bodyMd5;
    // The header lines as received until responseHeaders() first splits them.
    mutable std::string m_rawHeaders;
    mutable Headers m_responseHeaders;
    std::uint64_t m_downloaded = 0;
    std::uint64_t m_uploaded = 0;
    std::int64_t m_downloadTotal = -1;

    std::unique_ptr<Transfer> m_transfer;
    std::optional<async::TaskSource<void>> m_done; // finishes send()
};

} // namespace engine::net
