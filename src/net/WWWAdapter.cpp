/*
 * Wraps one web request so that callers can poll it for progress, body and a short error text. The
 * two factories configure and send the request before the adapter exists, so an adapter from them
 * is already under way. Once Dispose has dropped the request, the getters answer with fixed
 * values: done, progress 0, empty body and no error.
 */
#include "net/WWWAdapter.h"

#include <stdexcept>

namespace Client::Library {

using engine::net::WebRequest;
using engine::net::WebResult;

WWWAdapter::~WWWAdapter() { Dispose(); }

std::shared_ptr<WWWAdapter> WWWAdapter::WWWGet(const std::string& url) {
    auto req = WebRequest::get(url);
    req->send();
    return std::make_shared<WWWAdapter>(std::move(req));
}

std::shared_ptr<WWWAdapter> WWWAdapter::WWWPost(const std::string& url, const std::vector<std::uint8_t>& bytes,
                                                const Headers& headers, std::uint64_t maxAnswerBytes) {
    auto req = WebRequest::post(url, std::string(bytes.begin(), bytes.end()), "");
    for (const auto& [name, value] : headers) req->setRequestHeader(name, value);
    req->setMaxBodyBytes(maxAnswerBytes);
    req->send();
    return std::make_shared<WWWAdapter>(std::move(req));
}

void WWWAdapter::Dispose() {
    // Makes a second call harmless, which matters because the destructor calls Dispose too.
    if (!m_webRequest) return;
    m_webRequest->abort();
    m_webRequest.reset();
}

bool WWWAdapter::isDone() const { return !m_webRequest || m_webRequest->isDone(); }

float WWWAdapter::progress() const { return m_webRequest ? m_webRequest->downloadProgress() : 0.0f; }

const std::string& WWWAdapter::body() const {
    static const std::string empty;
    return m_webRequest ? m_webRequest->data() : empty;
}

std::vector<std::uint8_t> WWWAdapter::bytes() const {
    const std::string& b = body();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

std::optional<std::string> WWWAdapter::error() const {
    if (!m_webRequest) return std::nullopt;
    switch (m_webRequest->result()) {
    case WebResult::ConnectionError: return std::string("800");
    case WebResult::ProtocolError:
        // The status is recognised by searching the error text for "503", so this depends on the
        // web layer writing the code into that text.
        if (m_webRequest->error().find("503") != std::string::npos) return std::string("503");
        return std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace Client::Library
