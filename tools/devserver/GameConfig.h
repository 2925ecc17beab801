#pragma once
// Configuration of the devserver's game service (--game-config FILE, JSON;
// see docs/game-http.md and tools/devserver/game-config.json). Every key is
// optional; missing keys keep the defaults below, which match the client's.
//
//   {
//     "path": "/game",                         // the game server's base URL path
//     "handshake": {"connectKeyText": "...",    // the four handshake texts (8, 4, 4, 7 characters)
//                   "keySalt": "...", "ivSalt": "...", "certificateText": "..."},
//     "bundleKeyHex": "00112233...",           // the bundle key sent (RSA-encrypted) at the first connect
//     "rsaPrivateKeyPem": "path/key.pem",      // else a 2048-bit key is made at start
//     "smallGameDownloadEnabled": false,
//     "encrypted": true,                       // bodies and answers under XXTEA
//     "requireSession": true,                  // operations other than firstConnect need a known "Session"
//     "sysTblVersion": 1, "version": 1,        // stamps of every answer
//     "operations": {"enterGame": ANSWER, ...},// what each operation answers (merged over the built-in ones)
//     "faults": [{"operation": "firstConnect", "times": 5, "answer": ANSWER}, ...]
//   }
//
// ANSWER is one of
//   {"reply": {"echo": true | "resp": BASE64, "datas": [{"key": K, "data": BASE64, "opType": N, "version": N}],
//              "version": N, "sysTblVersion": N}}          a success answer (HttpResp)
//   {"error": {"code": N, "action": N, "desp": TEXT, "status": N}}  an error answer (ExceptionDesp)
//   {"http": {"status": N, "body": BASE64}}                an HTTP status with a body
//   {"raw": BASE64}                                        these exact body bytes (status 200)
//   {"hold": SECONDS}                                      no answer for that long (0: until the server stops)
//   {"badEcho": true}                                      first connect only: an answer whose IV echo is wrong
#include "net/HandshakeTexts.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct DataItemSpec {
    std::string key;
    std::string data;
    std::int32_t opType = 0;
    std::int64_t version = 0;
};

struct AnswerSpec {
    enum class Kind { Reply, Error, Http, Raw, Hold, BadEcho };
    Kind kind = Kind::Reply;
    // Reply
    bool echo = false;
    std::string resp;
    std::vector<DataItemSpec> datas;
    std::optional<std::int64_t> version;
    std::optional<std::int64_t> sysTblVersion;
    // Error
    std::int32_t code = 0;
    std::int32_t action = 0;
    std::optional<std::string> desp;
    int status = 1;
    // Http (status) and Raw (body)
    int httpStatus = 200;
    std::string body;
    // Hold
    double seconds = 0;

    static AnswerSpec Echo();
    static AnswerSpec Reply(std::string resp);
    static AnswerSpec Error(std::int32_t code, std::int32_t action, std::string desp, int status = 1);
    static AnswerSpec Http(int status, std::string body = {});
    static AnswerSpec Raw(std::string body);
    static AnswerSpec Hold(double seconds = 0);
    static AnswerSpec BadEcho();
    // Throws std::invalid_argument on a malformed answer.
    static AnswerSpec FromJson(const nlohmann::json& j);
};

struct FaultSpec {
    std::string operation; // "*": any operation
    int times = 1;
    AnswerSpec answer;
};

struct GameConfig {
    std::string path = "/game";
    Client::Library::HandshakeTexts texts;
    std::string bundleKey;        // raw bytes
    std::string rsaPrivateKeyPem; // file; empty: made at start
    bool smallGameDownloadEnabled = false;
    bool encrypted = true;
    bool requireSession = true;
    std::int64_t sysTblVersion = 1;
    std::int64_t version = 1;
    std::vector<std::pair<std::string, AnswerSpec>> operations; // in order
    std::vector<FaultSpec> faults;

    static constexpr const char* DEFAULT_BUNDLE_KEY_HEX = "5645534b2d62756e646c652d6b657931"; // "VESK-bundle-key1"

    // The built-in configuration: the client's handshake texts, the default
    // bundle key and the operations the boot and the sample game use.
    static GameConfig Defaults();
    // Defaults overridden by the JSON object; throws std::invalid_argument
    // (with the key) on a bad value.
    static GameConfig FromJson(const nlohmann::json& j);
    static GameConfig FromFile(const std::string& path);

    const AnswerSpec* OperationAnswer(const std::string& operation) const;
    void SetOperation(const std::string& operation, AnswerSpec answer);
};

// Base64 (standard alphabet, padded); Decode throws std::invalid_argument.
std::string Base64Encode(const std::string& bytes);
std::string Base64Decode(const std::string& text);

} // namespace devserver
