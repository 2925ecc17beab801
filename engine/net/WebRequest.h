#pragma once
// HTTP GET and POST over libcurl's multi interface, driven once per frame
// from the main thread; file:// URLs and plain paths are read from disk on a
// worker. One request is sent once.
//
//   auto req = WebRequest::get(url);
//   req->setRequestHeader("Accept", "application/json");   // sent in the order set
//   req->setTimeout(10);                                    // engine real-time seconds
//   co_await req->send();                                   // never faults: read result()
//   if (req->result() == WebResult::Success) use(req->data());
//
// Results: Success; ConnectionError (no answer, aborted, timed out, file not
// readable), ProtocolError (an HTTP status of 400 or above; responseCode()
// holds it and error() the status line). Main thread only.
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

    static Ptr get(std::string url);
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
    // Seconds of engine real time before the request gives up (0: never).
    void setTimeout(double seconds) { m_timeout = seconds; }
    double timeout() const { return m_timeout; }
    void setBody(std::string body) { m_body = std::move(body); }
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

    const std::string& data() const { return m_data; }
    std::string text() const { return m_data; }
    // Moves the received bytes out.
    std::string takeData() { return std::move(m_data); }
    std::uint64_t downloadedBytes() const { return m_downloaded; }
    std::uint64_t uploadedBytes() const { return m_uploaded; }
    // 0..1; 1 once done. Download progress stays 0 while the size is unknown.
    float downloadProgress() const;
    float uploadProgress() const;
    const Headers& responseHeaders() const { return m_responseHeaders; }
    // Case-insensitive lookup of a response header.
    std::optional<std::string> responseHeader(const std::string& name) const;

    // Ends a running request as a connection error ("Request aborted").
    void abort();

    static bool isFileUrl(const std::string& url);
    // Whether the address is read from disk (a file:// URL or a plain path).
    static bool isLocal(const std::string& url);
    // The path of a file:// URL, percent-decoded.
    static std::string fileUrlToPath(const std::string& url);

    // Requests in flight (for tests and diagnostics).
    static std::size_t activeCount();

private:
    friend struct WebDriver;
    void finish(WebResult result, std::string error);
    async::Task<void> readLocal();

    std::string m_method;
    std::string m_url;
    std::string m_body;
    Headers m_requestHeaders;
    double m_timeout = 0;
    double m_startTime = 0;
    bool m_sent = false;

    WebResult m_result = WebResult::InProgress;
    long m_responseCode = 0;
    std::string m_error;
    std::string m_data;
    std::string m_statusLine;
    Headers m_responseHeaders;
    std::uint64_t m_downloaded = 0;
    std::uint64_t m_uploaded = 0;
    std::int64_t m_downloadTotal = -1;

    void* m_easy = nullptr;     // CURL*
    void* m_headerList = nullptr; // curl_slist*
    std::optional<async::TaskSource<void>> m_done; // finishes send()
};

} // namespace engine::net
