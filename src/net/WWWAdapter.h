#pragma once
// WWWAdapter: AbstractWWWAdapter over the engine's web request. The adapter
// owns the request; Dispose aborts it when still running and releases it.
// Other HTTP errors than 503 give no error text: their body is read like an
// answer. Main thread only.
#include "net/AbstractWWWAdapter.h"
#include "net/IHttpResp.h"

#include "engine/net/WebRequest.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

class WWWAdapter : public AbstractWWWAdapter {
public:
    // Headers are set in this order.
    using Headers = std::vector<std::pair<std::string, std::string>>;

    explicit WWWAdapter(engine::net::WebRequest::Ptr request) : m_webRequest(std::move(request)) {}
    ~WWWAdapter() override;

    // A GET of url, sent at once.
    static std::shared_ptr<WWWAdapter> WWWGet(const std::string& url);
    // A POST of url with the body as it is (also when empty) and the headers
    // in order, sent at once; an answer longer than maxAnswerBytes fails as a
    // network failure. A header the web layer refuses (a name or value with
    // a line break) throws std::invalid_argument and nothing is sent. A
    // redirect is not followed: its answer is read like any other.
    static std::shared_ptr<WWWAdapter> WWWPost(
        const std::string& url, const std::vector<std::uint8_t>& bytes, const Headers& headers,
        std::uint64_t maxAnswerBytes = engine::net::WebRequest::kDefaultMaxBodyBytes);

    void Dispose() override;
    bool isDone() const override;
    float progress() const override;
    std::vector<std::uint8_t> bytes() const override;
    std::optional<std::string> error() const override;

    // The body without a copy (empty once disposed).
    const std::string& body() const;
    const engine::net::WebRequest::Ptr& request() const { return m_webRequest; }

private:
    engine::net::WebRequest::Ptr m_webRequest;
};

} // namespace Client::Library
