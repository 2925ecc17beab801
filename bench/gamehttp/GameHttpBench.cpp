// 2,000 sequential "enterGame"-sized requests (a 512-byte message echoed
// back, with two data items) through HttpBehaviour, one after the other,
// driven by the frame loop on the manual clock, next to the same requests
// sent with plain libcurl (one easy handle, connection kept) doing the same
// work per request on its one thread: the game headers with a new time
// stamp, the encrypted body, and the answer's digest check and decryption
// (HttpAdapter::BuildHeaders, FormatRequestData, ReadAnswer). Both run
// against the devserver's game service in-process, in the same run: each
// round sends them in blocks of 100, one block of each side after the other,
// the order alternating, so that a change in the machine's speed during a
// round weighs on both sides alike. Counter "time_ratio" is HttpBehaviour /
// libcurl, the median of the rounds' ratios (target <= 1.2); "frames_per_request"
// the frames the free-running loop ran per request. "curl_prebuilt_ms" and
// "time_ratio_prebuilt": libcurl POSTing one body built once, with one set
// of headers, its answers not read (the transfer alone). Between frames the driver yields the processor, as a frame loop
// waiting for its next frame does. More counters place the cost: the same
// POSTs through the engine's WebRequest alone ("webrequest_only_ms", the
// frame-loop road without the channel), 2,000 round trips of an empty
// worker job ("worker_hops_ms": the channel checks and decrypts each answer
// on a worker), and the plain libcurl POSTs with a fresh connection each
// ("curl_fresh_connection_ms", "fresh_connection_ratio"): what forbidding
// connection reuse would cost, the road not taken against a POST sent twice.
//
// "httpbehaviour_csw_per_request" and "curl_csw_per_request": the process's
// context switches per request on each side (the in-process server's
// included).
//
// Body encryption of a 64 KB message (FormatRequestData: the zero byte, the
// message, XXTEA) next to copying the same 64 KB (memcpy, the floor):
// counters "xxtea_MBps", "memcpy_MBps" and "floor_ratio".
#include "../ContextSwitches.h"
#include "../Paired.h"
#include "GameService.h"

#include "net/HttpBehaviour.h"

#include "engine/async/Scheduler.h"
#include "engine/async/Worker.h"
#include "engine/net/WebRequest.h"
#include "engine/core/World.h"
#include "engine/native/NativeHost.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Client::Library;

namespace {

constexpr int kRequests = 2000;
constexpr int kBlock = 100; // requests of one side in a row, within a round
constexpr std::size_t kMessageBytes = 512;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Server {
    devserver::GameService service;
    httplib::Server http;
    std::thread thread;
    int port = 0;
    Server() {
        devserver::AnswerSpec echo = devserver::AnswerSpec::Echo();
        echo.datas = {{"player", std::string(96, 'p'), 1, 1}, {"bag", std::string(64, 'b'), 2, 1}};
        service.SetOperation("enterGame", echo);
        service.addRoutes(http);
        http.set_keep_alive_max_count(100000);
        http.set_tcp_nodelay(true);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::yield();
    }
    ~Server() {
        service.stop();
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/game"; }
};

struct Client {
    engine::ManualClock clock;
    engine::Runtime runtime{clock};
    HttpBehaviour* http = nullptr;
    Client(const std::string& url) {
        const auto dir = std::filesystem::temp_directory_path() / "vesk-bench-gamehttp";
        std::filesystem::create_directories(dir);
        engine::Application::setPersistentDataPath(dir.string());
        engine::async::Scheduler::instance().attach(runtime);
        // An SDK that answers every property with the empty text, as the
        // desktop stand-ins do.
        engine::native::NativeHost::setBackend(std::make_shared<engine::native::FunctionBackend>(
            [](const std::string&, const std::vector<std::string>&) { return std::optional<std::string>(""); }));
        http = HttpBehaviour::Instance();
        http->SetServerURL(url);
        http->SetGameHttpServerURL(url);
        bool done = false;
        http->ConnectServer([&](std::shared_ptr<ConnectResp>) { done = true; },
                            [&](int, const std::string&) { done = true; });
        while (!done) step();
    }
    void step() {
        clock.advance(0);
        runtime.step();
        std::this_thread::yield();
    }
    // Sequential requests; the bytes answered in all.
    long frames = 0;
    std::size_t run(const std::shared_ptr<LuaHttpParam>& param, int count = kRequests) {
        std::size_t bytes = 0;
        for (int i = 0; i < count; ++i) {
            bool done = false;
            http->HttpRequest(
                "enterGame", param,
                [&](std::shared_ptr<LuaHttpParam> answer) {
                    bytes += answer->bytes ? answer->bytes->size() : 0;
                    done = true;
                },
                nullptr, nullptr, false, false, 0);
            while (!done) {
                ++frames;
                step();
                if (http->GameChannel()->LastCode() != 0) return 0;
            }
        }
        return bytes;
    }
};

std::size_t onBody(char* p, std::size_t s, std::size_t n, void* user) {
    static_cast<std::string*>(user)->append(p, s * n);
    return s * n;
}

// libcurl doing a game request's whole work per request: headers with a
// new time stamp, the body encrypted, the answer checked and decrypted.
std::size_t viaCurlWithWork(CURL* easy, const std::string& url, const HttpSession& session, const Bytes& message,
                            int count = kRequests) {
    std::string answer;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 0L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 0L);
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        const auto headers = HttpAdapter::BuildHeaders(session, "enterGame", false, std::to_string(1000 + i), false,
                                                       false, 0);
        const Bytes body = HttpAdapter::FormatRequestData(message, *session.symKey, true);
        curl_slist* list = nullptr;
        for (const auto& [n, v] : headers) list = curl_slist_append(list, (v.empty() ? n + ";" : n + ": " + v).c_str());
        list = curl_slist_append(list, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        answer.clear();
        const CURLcode code = curl_easy_perform(easy);
        curl_slist_free_all(list);
        if (code != CURLE_OK) return 0;
        const HttpAdapter::Outcome outcome = HttpAdapter::ReadAnswer(answer, session.symKey, session.isEncrypted);
        if (outcome.code != 0 || !outcome.resp) return 0;
        bytes += outcome.resp->size();
    }
    return bytes;
}

// The same POSTs with libcurl's easy interface, one body built once
// (freshConnection: no reuse).
std::size_t viaCurl(CURL* easy, const std::string& url, const HttpAdapter::Headers& headers, const Bytes& body,
                    bool freshConnection = false) {
    curl_slist* list = nullptr;
    for (const auto& [n, v] : headers) list = curl_slist_append(list, (v.empty() ? n + ";" : n + ": " + v).c_str());
    list = curl_slist_append(list, "Expect:");
    std::string answer;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, freshConnection ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    std::size_t bytes = 0;
    for (int i = 0; i < kRequests; ++i) {
        answer.clear();
        if (curl_easy_perform(easy) != CURLE_OK || answer.size() < 18 || answer[0] != 0) {
            bytes = 0;
            break;
        }
        bytes += answer.size();
    }
    curl_slist_free_all(list);
    return bytes;
}

void BM_EnterGame_HttpBehaviour_vs_Curl(benchmark::State& state) {
    Server server;
    Client client(server.url());
    if (!client.http->IsServerConnected()) {
        state.SkipWithError("no handshake");
        return;
    }
    Bytes message(kMessageBytes);
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 7);
    auto param = LuaHttpParam::CreateHttpParam(std::make_shared<Bytes>(message));
    const auto& session = *client.http->Session();
    const auto headers = HttpAdapter::BuildHeaders(session, "enterGame", false, "1000", false, false, 0);
    const Bytes body = HttpAdapter::FormatRequestData(message, *session.symKey, true);
    CURL* easy = curl_easy_init();
    client.run(param); // warm both connections
    viaCurl(easy, server.url(), headers, body);
    viaCurlWithWork(easy, server.url(), session, message);
    double ours = 0, direct = 0, webOnly = 0, hops = 0, fresh = 0, prebuilt = 0;
    std::vector<double> prebuiltRatios;
    long switchesOurs = 0, switchesCurl = 0;
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        auto w0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequests; ++i) {
            auto req = engine::net::WebRequest::post(server.url(), std::string(body.begin(), body.end()), "");
            for (auto& [n, v] : headers) req->setRequestHeader(n, v);
            req->send();
            while (!req->isDone()) client.step();
        }
        auto w1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequests; ++i) {
            bool done = false;
            auto job = [] { return 1; };
            auto t = engine::async::RunOnWorker(job);
            t.onCompleted([&](const engine::async::Task<int>&) { done = true; });
            while (!done) client.step();
        }
        auto w2 = std::chrono::steady_clock::now();
        webOnly += seconds(w1 - w0);
        hops += seconds(w2 - w1);

        double tOurs = 0, tCurl = 0;
        std::size_t a = 0, b = 0;
        bool failed = false;
        auto runOurs = [&] {
            const long s0 = vesk_bench::contextSwitches();
            auto t0 = std::chrono::steady_clock::now();
            const std::size_t got = client.run(param, kBlock);
            tOurs += seconds(std::chrono::steady_clock::now() - t0);
            switchesOurs += vesk_bench::contextSwitches() - s0;
            failed = failed || got == 0;
            a += got;
        };
        auto runCurl = [&] {
            const long s0 = vesk_bench::contextSwitches();
            auto t0 = std::chrono::steady_clock::now();
            const std::size_t got = viaCurlWithWork(easy, server.url(), session, message, kBlock);
            tCurl += seconds(std::chrono::steady_clock::now() - t0);
            switchesCurl += vesk_bench::contextSwitches() - s0;
            failed = failed || got == 0;
            b += got;
        };
        vesk_bench::inAlternateBlocks(
            kRequests / kBlock, round++, [&](int) { runOurs(); }, [&](int) { runCurl(); });
        if (failed) a = 0;
        auto p0 = std::chrono::steady_clock::now();
        const std::size_t d = viaCurl(easy, server.url(), headers, body);
        const double tPrebuilt = seconds(std::chrono::steady_clock::now() - p0);
        prebuilt += tPrebuilt;
        prebuiltRatios.push_back(tOurs / tPrebuilt);
        auto f0 = std::chrono::steady_clock::now();
        const std::size_t c = viaCurl(easy, server.url(), headers, body, true);
        fresh += seconds(std::chrono::steady_clock::now() - f0);
        viaCurl(easy, server.url(), headers, body); // back to the kept connection
        if (a == 0 || b == 0 || c == 0 || d == 0) state.SkipWithError("a request failed");
        ours += tOurs;
        direct += tCurl;
        ratios.push_back(tOurs / tCurl);
        state.SetIterationTime(tOurs);
    }
    curl_easy_cleanup(easy);
    state.counters["httpbehaviour_ms"] = ours * 1000 / static_cast<double>(state.iterations());
    state.counters["curl_ms"] = direct * 1000 / static_cast<double>(state.iterations());
    // The median of the rounds' ratios: a round slowed by other load on the
    // machine moves it less than the ratio of the sums.
    std::sort(ratios.begin(), ratios.end());
    state.counters["time_ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["time_ratio_of_sums"] = ours / direct;
    std::sort(prebuiltRatios.begin(), prebuiltRatios.end());
    state.counters["curl_prebuilt_ms"] = prebuilt * 1000 / static_cast<double>(state.iterations());
    state.counters["time_ratio_prebuilt"] = prebuiltRatios.empty() ? 0.0 : prebuiltRatios[prebuiltRatios.size() / 2];
    state.counters["webrequest_only_ms"] = webOnly * 1000 / static_cast<double>(state.iterations());
    state.counters["worker_hops_ms"] = hops * 1000 / static_cast<double>(state.iterations());
    state.counters["curl_fresh_connection_ms"] = fresh * 1000 / static_cast<double>(state.iterations());
    state.counters["fresh_connection_ratio"] = fresh / prebuilt;
    const double requests = kRequests * static_cast<double>(state.iterations());
    state.counters["httpbehaviour_csw_per_request"] = static_cast<double>(switchesOurs) / requests;
    state.counters["curl_csw_per_request"] = static_cast<double>(switchesCurl) / requests;
    state.counters["frames_per_request"] = static_cast<double>(client.frames) /
                                           (kRequests * (static_cast<double>(state.iterations()) + 1));
    HttpBehaviour::DestroySingleton();
    engine::async::Scheduler::instance().reset();
    engine::World::instance().reset();
}
BENCHMARK(BM_EnterGame_HttpBehaviour_vs_Curl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_BodyEncryption64K(benchmark::State& state) {
    Bytes message(64 * 1024);
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const Bytes key(16, 0x5a);
    Bytes copy(message.size());
    double xxtea = 0, floor = 0;
    std::size_t rounds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Bytes body = HttpAdapter::FormatRequestData(message, key, true);
        benchmark::DoNotOptimize(body.data());
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), message.data(), message.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        xxtea += seconds(t1 - t0);
        floor += seconds(t2 - t1);
        ++rounds;
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double mb = static_cast<double>(message.size()) * static_cast<double>(rounds) / (1024.0 * 1024.0);
    state.counters["xxtea_MBps"] = mb / xxtea;
    state.counters["memcpy_MBps"] = mb / floor;
    state.counters["floor_ratio"] = xxtea / floor;
}
BENCHMARK(BM_BodyEncryption64K)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
