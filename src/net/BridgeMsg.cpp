#include "net/BridgeMsg.h"

#include "engine/core/Format.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Client::Library {

std::string BridgeBody::ToString() const { return "BridgeBody.msg = " + msg; }

BridgeMsg::BridgeMsg(std::string type_, std::string address_) : type(std::move(type_)), address(std::move(address_)) {}

BridgeMsg::BridgeMsg(std::string type_, std::string address_, std::optional<BridgeHeaders> headers_, std::string body_)
    : type(std::move(type_)), address(std::move(address_)), body(BridgeBody(std::move(body_))),
      headers(headers_ ? std::move(headers_) : BridgeHeaders{}) {}

BridgeMsg::BridgeMsg(std::string type_, std::string address_, std::optional<BridgeHeaders> headers_, std::string body_,
                     std::string replyAddress_)
    : BridgeMsg(std::move(type_), std::move(address_), std::move(headers_), std::move(body_)) {
    replyAddress = std::move(replyAddress_);
}

std::string BridgeMsg::ToString() const {
    return engine::format("type {0}, address {1}, replyAddress {2}, body {3}", type, address, replyAddress.value_or(""),
                          body ? body->ToString() : std::string());
}

namespace {

// ---- writing: the few shapes of an outgoing frame, straight into bytes ----

// Length of the valid UTF-8 sequence at s[i], 0 when it is not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const std::size_t left = s.size() - i;
    const unsigned char c = b(i);
    auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(i + 1) || !cont(i + 2)) return 0;
        if (c == 0xE0 && b(i + 1) < 0xA0) return 0; // overlong
        if (c == 0xED && b(i + 1) > 0x9F) return 0; // surrogates
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xF0 && b(i + 1) < 0x90) return 0;
        if (c == 0xF4 && b(i + 1) > 0x8F) return 0;
        return 4;
    }
    return 0;
}

// A JSON string; bytes that are not UTF-8 become U+FFFD.
void appendString(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t run = i;
        while (run < s.size()) {
            const auto c = static_cast<unsigned char>(s[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++run;
        }
        out.append(s.data() + i, run - i);
        i = run;
        if (i >= s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8Length(s, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s.data() + i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
        ++i;
    }
    out.push_back('"');
}

void appendField(std::string& out, const char* name, std::string_view value) {
    out.push_back(out.size() > 1 ? ',' : '{');
    out.push_back('"');
    out += name;
    out += "\":";
    appendString(out, value);
}

// ---- reading: a strict JSON reader that keeps only the frame's fields ----

class Reader {
public:
    Reader(const char* p, const char* end) : m_p(p), m_end(end) {}

    BridgeMsg frame() {
        BridgeMsg m;
        ws();
        object(
            [&](const std::string& key) {
                if (key == "type") stringOr(m.type);
                else if (key == "address") stringOr(m.address);
                else if (key == "replyAddress") {
                    std::string v;
                    if (stringOr(v)) m.replyAddress = std::move(v);
                    else m.replyAddress.reset();
                } else if (key == "body") body(m);
                else if (key == "headers") headers(m);
                else skip();
            },
            /*optional=*/false);
        ws();
        if (m_p != m_end) fail("text after the object");
        return m;
    }

private:
    [[noreturn]] static void fail(const char* what) { throw std::runtime_error(std::string("bridge frame: ") + what); }

    void ws() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) ++m_p;
    }
    char peek() {
        ws();
        if (m_p >= m_end) fail("unexpected end");
        return *m_p;
    }
    void expect(char c) {
        if (peek() != c) fail("unexpected character");
        ++m_p;
    }

    // Calls member(key) for each member of an object; false (nothing read)
    // when the value is not an object and `optional` is set.
    template <typename F>
    bool object(F member, bool optional) {
        if (peek() != '{') {
            if (optional) return false;
            fail("not a JSON object");
        }
        if (++m_depth > kMaxDepth) fail("nested too deeply");
        ++m_p;
        if (peek() == '}') {
            ++m_p;
            --m_depth;
            return true;
        }
        for (;;) {
            if (peek() != '"') fail("a member name must be a string");
            std::string key = string();
            expect(':');
            member(key);
            const char c = peek();
            ++m_p;
            if (c == '}') break;
            if (c != ',') fail("expected , or }");
        }
        --m_depth;
        return true;
    }

    // A string value into out (true), or any other value skipped (false).
    bool stringOr(std::string& out) {
        if (peek() == '"') {
            out = string();
            return true;
        }
        skip();
        return false;
    }
    // A string value as its text; any other value as its JSON text.
    std::string text() {
        if (peek() == '"') return string();
        const char* from = m_p;
        skip();
        return std::string(from, m_p);
    }

    void body(BridgeMsg& m) {
        BridgeBody b;
        if (object(
                [&](const std::string& key) {
                    if (key == "msg" && peek() != 'n') b.msg = text();
                    else skip();
                },
                true))
            m.body = std::move(b);
        else m.body.reset();
    }
    void headers(BridgeMsg& m) {
        BridgeHeaders h;
        if (object([&](const std::string& key) { h[key] = text(); }, true)) m.headers = std::move(h);
        else m.headers.reset();
    }

    void skip() {
        const char c = peek();
        if (c == '"') {
            string();
        } else if (c == '{') {
            object([&](const std::string&) { skip(); }, false);
        } else if (c == '[') {
            if (++m_depth > kMaxDepth) fail("nested too deeply");
            ++m_p;
            if (peek() == ']') {
                ++m_p;
            } else {
                for (;;) {
                    skip();
                    const char d = peek();
                    ++m_p;
                    if (d == ']') break;
                    if (d != ',') fail("expected , or ]");
                }
            }
            --m_depth;
        } else if (c == 't') {
            word("true");
        } else if (c == 'f') {
            word("false");
        } else if (c == 'n') {
            word("null");
        } else {
            number();
        }
    }
    void word(const char* w) {
        for (const char* q = w; *q; ++q, ++m_p)
            if (m_p >= m_end || *m_p != *q) fail("bad literal");
    }
    void number() {
        auto digits = [&] {
            const char* from = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
            if (m_p == from) fail("bad number");
        };
        if (m_p < m_end && *m_p == '-') ++m_p;
        if (m_p < m_end && *m_p == '0') ++m_p;
        else digits();
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            digits();
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            digits();
        }
    }
    unsigned hex4() {
        if (m_end - m_p < 4) fail("bad escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else fail("bad escape");
        }
        return v;
    }
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    std::string string() {
        ++m_p; // the opening quote
        std::string out;
        for (;;) {
            const char* run = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20) ++m_p;
            out.append(run, m_p);
            if (m_p >= m_end) fail("unterminated string");
            const char c = *m_p++;
            if (c == '"') return out;
            if (c != '\\') fail("control character in a string");
            if (m_p >= m_end) fail("bad escape");
            switch (*m_p++) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    const char* back = m_p;
                    m_p += 2;
                    const unsigned low = hex4();
                    if (low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else m_p = back;
                }
                if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD; // a lone surrogate
                appendUtf8(out, cp);
                break;
            }
            default: fail("bad escape");
            }
        }
    }

    static constexpr int kMaxDepth = 256;
    const char* m_p;
    const char* m_end;
    int m_depth = 0;
};

} // namespace

std::vector<std::uint8_t> BridgeMsg::Encode() const {
    std::string out;
    out.reserve(64 + type.size() + address.size() + (body ? body->msg.size() : 0));
    appendField(out, "type", type);
    appendField(out, "address", address);
    if (replyAddress) appendField(out, "replyAddress", *replyAddress);
    if (headers) {
        out += ",\"headers\":{";
        bool first = true;
        for (const auto& [k, v] : *headers) {
            if (!first) out.push_back(',');
            first = false;
            appendString(out, k);
            out.push_back(':');
            appendString(out, v);
        }
        out.push_back('}');
    }
    if (body) {
        out += ",\"body\":{\"msg\":";
        appendString(out, body->msg);
        out.push_back('}');
    }
    out.push_back('}');
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

BridgeMsg BridgeMsg::Decode(const std::uint8_t* data, std::size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    return Reader(p, p + size).frame();
}

std::string NewUuid() {
    // Random bytes are drawn for 64 addresses at a time: one request each
    // would cost more than the rest of the frame it goes into.
    thread_local unsigned char pool[16 * 64];
    thread_local std::size_t used = sizeof pool;
    if (used == sizeof pool) {
        if (RAND_bytes(pool, sizeof pool) != 1) throw std::runtime_error("no random bytes for a UUID");
        used = 0;
    }
    unsigned char b[16];
    std::memcpy(b, pool + used, sizeof b);
    OPENSSL_cleanse(pool + used, sizeof b);
    used += sizeof b;
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[b[i] >> 4]);
        out.push_back(hex[b[i] & 0x0F]);
    }
    return out;
}

} // namespace Client::Library
