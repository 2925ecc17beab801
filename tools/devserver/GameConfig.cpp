#include "GameConfig.h"

#include "proto/gm_pay.pb.h"

#include <openssl/evp.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver {

using nlohmann::json;

std::string Base64Encode(const std::string& bytes) {
    if (bytes.empty()) return {};
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Base64Decode(const std::string& text) {
    if (text.empty()) return {};
    if (text.size() % 4 != 0) throw std::invalid_argument("not Base64 text");
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
            throw std::invalid_argument("not Base64 text");
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) throw std::invalid_argument("not Base64 text");
    std::size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

namespace {
std::string HexDecode(const std::string& hex) {
    if (hex.size() % 2) throw std::invalid_argument("bundleKeyHex: an odd number of hexadecimal digits");
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("bundleKeyHex: not hexadecimal");
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    return out;
}

template <typename T>
T Get(const json& j, const char* key, T fallback) {
    if (!j.contains(key)) return fallback;
    try {
        return j.at(key).get<T>();
    } catch (const json::exception& e) {
        throw std::invalid_argument(std::string(key) + ": " + e.what());
    }
}

std::string GmPayAnswer() {
    vesk::net::GMPayResp r;
    r.set_result(0);
    return r.SerializePartialAsString();
}
} // namespace

AnswerSpec AnswerSpec::Echo() {
    AnswerSpec a;
    a.echo = true;
    return a;
}
AnswerSpec AnswerSpec::Reply(std::string resp) {
    AnswerSpec a;
    a.resp = std::move(resp);
    return a;
}
AnswerSpec AnswerSpec::Error(std::int32_t code, std::int32_t action, std::string desp, int status) {
    AnswerSpec a;
    a.kind = Kind::Error;
    a.code = code;
    a.action = action;
    a.desp = std::move(desp);
    a.status = status;
    return a;
}
AnswerSpec AnswerSpec::Http(int status, std::string body) {
    AnswerSpec a;
    a.kind = Kind::Http;
    a.httpStatus = status;
    a.body = std::move(body);
    return a;
}
AnswerSpec AnswerSpec::Raw(std::string body) {
    AnswerSpec a;
    a.kind = Kind::Raw;
    a.body = std::move(body);
    return a;
}
AnswerSpec AnswerSpec::Hold(double seconds) {
    AnswerSpec a;
    a.kind = Kind::Hold;
    a.seconds = seconds;
    return a;
}
AnswerSpec AnswerSpec::BadEcho() {
    AnswerSpec a;
    a.kind = Kind::BadEcho;
    return a;
}

AnswerSpec AnswerSpec::FromJson(const json& j) {
    if (!j.is_object() || j.size() != 1) throw std::invalid_argument("an answer is an object with one key");
    const auto first = j.begin();
    const std::string kind = first.key();
    const json& v = first.value();
    try {
        if (kind == "reply") {
            AnswerSpec a;
            a.echo = Get<bool>(v, "echo", false);
            a.resp = Base64Decode(Get<std::string>(v, "resp", ""));
            if (v.contains("datas"))
                for (const auto& d : v.at("datas")) {
                    DataItemSpec item;
                    item.key = Get<std::string>(d, "key", "");
                    item.data = Base64Decode(Get<std::string>(d, "data", ""));
                    item.opType = Get<std::int32_t>(d, "opType", 0);
                    item.version = Get<std::int64_t>(d, "version", 0);
                    a.datas.push_back(std::move(item));
                }
            if (v.contains("version")) a.version = Get<std::int64_t>(v, "version", 0);
            if (v.contains("sysTblVersion")) a.sysTblVersion = Get<std::int64_t>(v, "sysTblVersion", 0);
            return a;
        }
        if (kind == "error") {
            AnswerSpec a = Error(Get<std::int32_t>(v, "code", 0), Get<std::int32_t>(v, "action", 0), "",
                                 Get<int>(v, "status", 1));
            if (v.contains("desp")) a.desp = Get<std::string>(v, "desp", "");
            else a.desp.reset();
            if (a.status < 1 || a.status > 255) throw std::invalid_argument("status must be 1..255");
            return a;
        }
        if (kind == "http") {
            AnswerSpec a = Http(Get<int>(v, "status", 500), Base64Decode(Get<std::string>(v, "body", "")));
            if (a.httpStatus < 100 || a.httpStatus > 599) throw std::invalid_argument("status must be 100..599");
            return a;
        }
        if (kind == "raw") return Raw(Base64Decode(v.get<std::string>()));
        if (kind == "hold") return Hold(v.get<double>());
        if (kind == "badEcho") return BadEcho();
    } catch (const json::exception& e) {
        throw std::invalid_argument(kind + ": " + e.what());
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(kind + ": " + e.what());
    }
    throw std::invalid_argument("unknown answer kind " + kind);
}

GameConfig GameConfig::Defaults() {
    GameConfig c;
    c.bundleKey = HexDecode(DEFAULT_BUNDLE_KEY_HEX);
    c.operations = {
        {"getLoginBroadcast", AnswerSpec::Echo()},   {"gameLabLogin", AnswerSpec::Echo()},
        {"enterGame", AnswerSpec::Echo()},           {"CheckResource", AnswerSpec::Echo()},
        {"gmPay", AnswerSpec::Reply(GmPayAnswer())},
    };
    return c;
}

GameConfig GameConfig::FromJson(const json& j) {
    if (!j.is_object()) throw std::invalid_argument("the game configuration is one JSON object");
    GameConfig c = Defaults();
    c.path = Get<std::string>(j, "path", c.path);
    if (c.path.empty() || c.path.front() != '/') throw std::invalid_argument("path: must start with '/'");
    if (j.contains("handshake")) {
        const auto& h = j.at("handshake");
        c.texts.connectKey = Get<std::string>(h, "connectKeyText", c.texts.connectKey);
        c.texts.keySalt = Get<std::string>(h, "keySalt", c.texts.keySalt);
        c.texts.ivSalt = Get<std::string>(h, "ivSalt", c.texts.ivSalt);
        c.texts.certificate = Get<std::string>(h, "certificateText", c.texts.certificate);
    }
    c.texts.Validate();
    if (j.contains("bundleKeyHex")) c.bundleKey = HexDecode(Get<std::string>(j, "bundleKeyHex", ""));
    if (c.bundleKey.empty()) throw std::invalid_argument("bundleKeyHex: the bundle key is empty");
    c.rsaPrivateKeyPem = Get<std::string>(j, "rsaPrivateKeyPem", "");
    c.smallGameDownloadEnabled = Get<bool>(j, "smallGameDownloadEnabled", c.smallGameDownloadEnabled);
    c.encrypted = Get<bool>(j, "encrypted", c.encrypted);
    c.requireSession = Get<bool>(j, "requireSession", c.requireSession);
    c.sysTblVersion = Get<std::int64_t>(j, "sysTblVersion", c.sysTblVersion);
    c.version = Get<std::int64_t>(j, "version", c.version);
    if (j.contains("operations")) {
        const auto& ops = j.at("operations");
        if (!ops.is_object()) throw std::invalid_argument("operations: an object of answers");
        for (const auto& [name, answer] : ops.items()) {
            try {
                c.SetOperation(name, AnswerSpec::FromJson(answer));
            } catch (const std::invalid_argument& e) {
                throw std::invalid_argument("operations." + name + ": " + e.what());
            }
        }
    }
    if (j.contains("faults")) {
        const auto& faults = j.at("faults");
        if (!faults.is_array()) throw std::invalid_argument("faults: an array");
        for (const auto& f : faults) {
            FaultSpec fault;
            fault.operation = Get<std::string>(f, "operation", "*");
            fault.times = Get<int>(f, "times", 1);
            if (!f.contains("answer")) throw std::invalid_argument("faults: an entry without answer");
            try {
                fault.answer = AnswerSpec::FromJson(f.at("answer"));
            } catch (const std::invalid_argument& e) {
                throw std::invalid_argument("faults." + fault.operation + ": " + e.what());
            }
            c.faults.push_back(std::move(fault));
        }
    }
    return c;
}

GameConfig GameConfig::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::invalid_argument("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    json j;
    try {
        j = json::parse(text.str());
    } catch (const json::exception& e) {
        throw std::invalid_argument(path + ": " + e.what());
    }
    return FromJson(j);
}

const AnswerSpec* GameConfig::OperationAnswer(const std::string& operation) const {
    for (const auto& [name, answer] : operations)
        if (name == operation) return &answer;
    return nullptr;
}

void GameConfig::SetOperation(const std::string& operation, AnswerSpec answer) {
    for (auto& [name, a] : operations)
        if (name == operation) {
            a = std::move(answer);
            return;
        }
    operations.emplace_back(operation, std::move(answer));
}

} // namespace devserver
