// The game-server wire format of HttpAdapter: request body, headers, the
// result code of an answer (docs/game-http.md).
#include "net/HttpAdapter.h"

#include "net/ExceptionDesp.h"
#include "net/HttpClientContext.h"
#include "net/HttpResp.h"
#include "platform/Md5Digest.h"
#include "platform/XXTEA.h"

#include "engine/runtime/Application.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstring>

namespace Client::Library {

namespace {
std::string Base64(const std::string& text) {
    if (text.empty()) return {};
    // Four characters for each started group of three bytes, plus one for the zero byte
    // EVP_EncodeBlock writes at the end: 5 bytes need 8 + 1. The resize below cuts that zero off
    // again, since the returned count leaves it out.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

// Each byte as two upper-case hexadecimal digits, the whole text in lower case.
std::string DigestText(const std::uint8_t* d, std::size_t n) {
    static const char upper[] = "0123456789ABCDEF";
    std::string s(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        s[2 * i] = upper[d[i] >> 4];
        s[2 * i + 1] = upper[d[i] & 15];
    }
    for (char& c : s)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
} // namespace

// The empty case is settled before encrypted is looked at, so its four zero bytes go out as they
// are even while encryption is on. Otherwise the leading zero byte is part of what gets encrypted:
// a 3-byte request makes a 4-byte plain text.
Bytes HttpAdapter::FormatRequestData(const Bytes& request, const Bytes& key, bool encrypted) {
    if (request.empty()) return Bytes(4, 0);
    Bytes plain;
    plain.reserve(request.size() + 1);
    plain.push_back(0);
    plain.insert(plain.end(), request.begin(), request.end());
    if (!encrypted) return plain;
    return XXTEA::Encrypt(plain, key);
}

HttpAdapter::Headers HttpAdapter::BuildHeaders(const HttpSession& session, const std::string& url, bool isRetrying,
                                               const std::string& timeStamp, bool hideMask, bool isGuiding,
                                               std::int32_t guideId) {
    Headers h;
    h.reserve(16);
    h.emplace_back("Session", session.cookie);
    h.emplace_back("Accept", __POST_CONTENT_TYPE);
    h.emplace_back("Content-Type", __POST_CONTENT_TYPE);
    h.emplace_back("URL", url);
    h.emplace_back("Retry", isRetrying ? "True" : "False");
    h.emplace_back("SysTblVersion", std::to_string(session.sysTblVersion));
    h.emplace_back("Timestamp", timeStamp);
    h.emplace_back("lan", HttpClientContext::Language());
    h.emplace_back("version", HttpClientContext::ResVersion());
    h.emplace_back("appVersion", HttpClientContext::AppInstallVersion());
    h.emplace_back("ResVersion", HttpClientContext::AppDataVersion());
    h.emplace_back("guiding", isGuiding ? "True" : "False");
    // A request with hideMask ends here with 13 headers: its guideId is sent as 0 whatever was
    // passed, though "guiding" above still follows isGuiding. Other requests carry 16.
    if (hideMask) {
        h.emplace_back("guideId", "0");
        return h;
    }
    h.emplace_back("guideId", std::to_string(guideId));
    h.emplace_back("gameBundleId", engine::Application::identifier());
    h.emplace_back("gameVersion", engine::Application::version());
    h.emplace_back("wuvoSdkParms", Base64(HttpClientContext::ExtraSdkParams()));
    return h;
}

// "HTTP 503 (try 2)" gives 503, as only the first run of digits counts, and a minus sign before it
// is not part of the run. Without a digit, run stays the whole text, which from_chars refuses, so
// the result is 800.
int HttpAdapter::ParseErrorCode(const std::string& text) {
    std::string run = text;
    const auto first = text.find_first_of(__NUMBER_CHARS);
    if (first != std::string::npos) {
        // strchr also finds the zero that ends __NUMBER_CHARS, so the loop has to rule out a zero
        // byte in the text itself or it would pass for a digit.
        auto end = first;
        while (end < text.size() && std::strchr(__NUMBER_CHARS, text[end]) && text[end] != '\0') ++end;
        run = text.substr(first, end - first);
    }
    int code = 0;
    auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), code);
    // A run too large for an int, such as 99999999999, sets ec and so becomes 800 too.
    if (run.empty() || ec != std::errc() || ptr != run.data() + run.size()) return CODE_TIMEOUT;
    return code;
}

// Byte 0 is the status, bytes 1 to 16 the digest, and the payload it is computed over starts at
// 17. A 17-byte body is therefore compared with the MD5 of no bytes.
bool HttpAdapter::CheckDigest(const std::uint8_t* body, std::size_t size) {
    if (size < 17) return false;
    const auto digest = VESKUtility::Md5Digest::Of(
        std::string_view(reinterpret_cast<const char*>(body + 17), size - 17));
    return DigestText(body + 1, 16) == DigestText(digest.data(), digest.size());
}

HttpAdapter::Outcome HttpAdapter::ReadAnswer(const std::string& body, const std::optional<Bytes>& sessionKey,
                                             bool encrypted) {
    Outcome out;
    if (body.empty()) {
        out.code = CODE_EMPTY;
        return out;
    }
    // 18 is one status byte, 16 digest bytes and at least one byte of payload, so length below is
    // never 0.
    if (body.size() < 18) {
        out.code = CODE_SHORT;
        return out;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    if (!CheckDigest(bytes, body.size())) {
        out.code = CODE_DIGEST;
        return out;
    }
    const std::uint8_t status = bytes[0];
    const std::uint8_t* payload = bytes + 17;
    const std::size_t length = body.size() - 17;
    if (status == 0) {
        std::shared_ptr<HttpResp> resp;
        if (!encrypted) {
            resp = HttpResp::Parse(payload, length);
        } else if (sessionKey) {
            auto plain = XXTEA::Decrypt(payload, length, sessionKey->data(), sessionKey->size());
            if (plain) resp = HttpResp::Parse(*plain);
        }
        // Still null when the response does not parse, when decryption fails, and when the answer
        // is encrypted but the session has no key yet.
        if (!resp) {
            out.code = CODE_BAD_PAYLOAD;
            return out;
        }
        out.code = 0;
        out.resp = resp->resp;
        // Moving empties the local pointer, so resp->resp has to be copied out before this.
        out.data = std::move(resp);
        return out;
    }
    out.code = status;
    // An error with one byte of payload has no description to read: an 18-byte body with status 5
    // ends as 800, not 5.
    if (length <= 1) {
        out.code = CODE_TIMEOUT;
        return out;
    }
    // Error descriptions are parsed as received; unlike a response, they are not decrypted even
    // when encrypted is set.
    auto desp = ExceptionDesp::Parse(payload, length);
    if (!desp) {
        // An error answer whose description cannot be read.
        out.code = CODE_TIMEOUT;
        return out;
    }
    // The description's code is the result, whatever the status byte said:
    // 0 reads as an empty answer, below 0 as a failure nobody is told of.
    out.code = desp->code;
    out.action = desp->action;
    out.text = desp->desp.value_or("");
    // Gives code 0 a present but empty byte list, so it looks like a success with nothing in it,
    // while data still holds the description.
    if (out.code == 0) out.resp = Bytes{};
    out.data = std::move(desp);
    return out;
}

} // namespace Client::Library
