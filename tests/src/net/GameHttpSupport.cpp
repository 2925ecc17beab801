/*
 * Supplies the far ends that the HTTP front talks to in tests: a game service, a socket peer that
 * stores raw requests, protoc as an independent codec, and a native backend that answers from a
 * table. A test points the front at a peer's URL, starts a call and pumps frames until a callback
 * sets a flag. The raw peer runs on its own thread and shares its recorded requests and its answer
 * with the test under one mutex. The fixture clears singletons and platform state both before and
 * after each test, so nothing carries over.
 */
#include "GameHttpSupport.h"

#include "support/engine/Files.h"
#include "support/framework/InstalledFakes.h"

#include "platform/Md5Digest.h"
#include "platform/NativeDataWrapper.h"
#include "platform/SDKHelper.h"
#include "resources/ConfigUtil.h"

#include "engine/devices/Devices.h"
#include "engine/native/NativeHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace game_test {

using Client::Library::HttpBehaviour;
using Client::Library::LuaHttpParam;

// Routes are added before the server starts, so no request can arrive while they are missing.
GameServer::GameServer(devserver::GameConfig config) : m_service(std::move(config)) {
    m_service.addRoutes(m_http.server);
    m_http.start();
}

// The members are destroyed in reverse order, the HTTP server before the service, so the routes do
// not outlive the service they call.
GameServer::~GameServer() {
    m_service.stop();
    m_http.stop();
}

std::string GameServer::url() const { return base() + m_service.Config().path; }

RawHttpCapture::RawHttpCapture() {
    // Port 0 lets the system choose a free port, which comes back in m_port. The socket listens
    // before the thread starts, so url() is usable at once and early clients wait in the backlog.
    m_listen = vesk::testing::listenOnLoopback(16, 0, m_port);
    m_thread = std::thread([this] { serve(); });
}

RawHttpCapture::~RawHttpCapture() {
    // The socket is closed only after the join. Closed earlier, its number could be reused while
    // the thread still polls it.
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listen);
}

void RawHttpCapture::setAnswer(const std::string& body) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = body;
}

// Takes one connection at a time and one request per connection. The 50 ms poll makes the loop
// look at m_stop regularly even when no client comes.
void RawHttpCapture::serve() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) != 1) continue;
        int c = ::accept(m_listen, nullptr, nullptr);
        if (c < 0) continue;
        std::string got;
        std::size_t need = std::string::npos;
        // need stays npos until the end of the headers is seen. Each round waits at most 50 ms, so
        // a silent client holds the thread for about 10 seconds at most.
        for (int i = 0; i < 200 && (need == std::string::npos || got.size() < need); ++i) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 50) != 1) continue;
            char buf[8192];
            const ssize_t r = ::read(c, buf, sizeof buf);
            if (r <= 0) break;
            got.append(buf, static_cast<std::size_t>(r));
            const auto end = got.find("\r\n\r\n");
            // The total is worked out once. With the blank line found at offset 120 and a
            // Content-Length of 30, need is 120 + 4 + 30 = 154 bytes.
            if (end != std::string::npos && need == std::string::npos) {
                std::size_t length = 0;
                std::istringstream lines(got.substr(0, end));
                std::string line;
                while (std::getline(lines, line)) {
                    // Header names are compared without regard to case, and 15 is the length of
                    // "Content-Length:". The carriage return that getline leaves does no harm,
                    // since stoul stops at it. Without this header the length stays 0 and reading
                    // ends at the blank line.
                    if (line.size() > 15 && strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
                        length = std::stoul(line.substr(15));
                }
                need = end + 4 + length;
            }
        }
        std::string answer;
        {
            // The request is recorded before the answer is written, so a client that has its
            // answer will find its request in requests(). The lock is released before the write,
            // so a slow client does not block the test.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(got);
            answer = m_answer;
        }
        const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/x-protobuf\r\nContent-Length: " +
                                     std::to_string(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer;
        ssize_t ignored = ::write(c, response.data(), response.size());
        (void)ignored;
        ::close(c);
    }
}

std::vector<std::string> RawHttpCapture::requests() const {
    // The caller gets a copy, so it can read on while the peer records more requests.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::pair<std::string, std::string>> RawHttpCapture::headers(std::size_t i) const {
    // at() throws when request i has not come in yet, so wait for the transfer first.
    const std::string raw = requests().at(i);
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream lines(raw.substr(0, raw.find("\r\n\r\n")));
    std::string line;
    std::getline(lines, line); // request line
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        // Just one space is removed, so any further spaces in the value stay visible to the test.
        if (!value.empty() && value.front() == ' ') value.erase(0, 1);
        out.emplace_back(line.substr(0, colon), value);
    }
    return out;
}

std::string RawHttpCapture::body(std::size_t i) const {
    const std::string raw = requests().at(i);
    return raw.substr(raw.find("\r\n\r\n") + 4);
}

std::string frame(std::uint8_t status, const std::string& payload) {
    return devserver::GameService::Frame(status, payload);
}

namespace {
// protoc looks for files in the current directory by default, so both commands change to this one
// first and name the protos without a path.
const std::string kProtoDir = std::string(VESK_SOURCE_DIR) + "/proto";
const std::string kProtos = "game_http.proto connect.proto gm_pay.proto";
} // namespace

std::string protocEncode(const std::string& type, const std::string& text, const vesk::testing::TempDir& dir) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // protoc reads it. The file names are fixed, so each call overwrites the files of the one
    // before.
    std::ofstream(dir.file("in.txt"), std::ios::binary) << text;
    const std::string cmd = "cd '" + kProtoDir + "' && protoc --encode=" + type + " " + kProtos + " < '" +
                            dir.file("in.txt") + "' > '" + dir.file("out.bin") + "'";
    // A failed run returns a marker text instead of throwing, so it shows up in the test's own
    // comparison.
    if (vesk::testing::runCommand(cmd) != 0) return "<protoc failed>";
    return vesk::testing::readText(dir.file("out.bin"));
}

std::string protocDecode(const std::string& type, const std::string& bytes, const vesk::testing::TempDir& dir) {
    std::ofstream(dir.file("in.bin"), std::ios::binary) << bytes;
    const std::string cmd = "cd '" + kProtoDir + "' && protoc --decode=" + type + " " + kProtos + " < '" +
                            dir.file("in.bin") + "' > '" + dir.file("out.txt") + "'";
    if (vesk::testing::runCommand(cmd) != 0) return "<protoc failed>";
    return vesk::testing::readText(dir.file("out.txt"));
}

std::vector<std::vector<std::string>> ScriptedSdk::callsOf(const std::string& action) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& [name, args] : calls)
        if (name == action) out.push_back(args);
    return out;
}

void GameHttpTest::resetPlatform() {
    using namespace Client::Library;
    vesk::testing::withdrawInstalledServices();
    ConfigUtil::ResetSingletonForTests();
    SDKHelper::ResetSingletonForTests();
    SDKHelper::ResetActivityForTests();
    NativeDataWrapper::ResetForTests();
    engine::native::NativeHost::reset();
    engine::devices::resetDevices();
}

GameHttpTest::GameHttpTest() {
    HttpBehaviour::ResetSingletonForTests();
    // This resets the native host, so it has to come before the scripted backend is set below.
    resetPlatform();
    // The backend holds only a weak pointer. It does not keep the table alive, and once the
    // fixture is gone it answers nothing.
    std::weak_ptr<ScriptedSdk> weak = sdk;
    engine::native::NativeHost::setBackend(std::make_shared<engine::native::FunctionBackend>(
        [weak](const std::string& method, const std::vector<std::string>& args) -> std::optional<std::string> {
            auto s = weak.lock();
            if (!s) return std::nullopt;
            // The call is recorded before the lookup, so actions without a scripted answer appear
            // in calls too.
            s->calls.emplace_back(method, args);
            auto it = s->answers.find(method);
            if (it == s->answers.end()) return std::nullopt;
            return it->second;
        }));
}

GameHttpTest::~GameHttpTest() {
    vesk::testing::resetEngineState();
    HttpBehaviour::ResetSingletonForTests();
    resetPlatform();
}

bool GameHttpTest::pumpUntil(const std::function<bool()>& pred, int maxFrames) {
    // The predicate is checked before the tick, so a condition that already holds costs no frame,
    // and again after it to skip a needless sleep. At the default limit the sleeps alone add up to
    // at least 2.5 seconds.
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        tick(0);
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return pred();
}

HttpBehaviour* GameHttpTest::front() { return HttpBehaviour::Instance(); }

HttpBehaviour* GameHttpTest::frontAt(const std::string& url) {
    HttpBehaviour* http = front();
    http->SetServerURL(url);
    http->SetGameHttpServerURL(url);
    return http;
}

bool GameHttpTest::connect(HttpBehaviour* http) {
    bool done = false;
    // Both callbacks merely end the wait. A refused handshake therefore returns false without
    // using up the frames, because the result comes from IsServerConnected.
    http->ConnectServer([&](std::shared_ptr<Client::Library::ConnectResp>) { done = true; },
                        [&](int, const std::string&) { done = true; });
    return pumpUntil([&] { return done; }) && http->IsServerConnected();
}

std::shared_ptr<LuaHttpParam> GameHttpTest::param(const std::string& bytes) {
    return LuaHttpParam::CreateHttpParam(std::make_shared<Bytes>(bytes.begin(), bytes.end()));
}

} // namespace game_test
