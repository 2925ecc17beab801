// 1,000 small GETs over loopback, one after the other: through WebRequest
// (sent from a free-running frame loop on the manual clock, carried by the
// transfer thread, its completion taken by the frame loop) next to the same
// GETs with libcurl's multi interface used directly on one thread
// (curl_multi_poll between performs), against a cpp-httplib server, in the
// same run. Each round runs both, the order alternating between rounds, and
// starts afresh: its own server, transfer thread, multi handle and
// connections. Where the scheduler puts the threads (each side's and the
// server's) moves the cost of a request's loopback send by up to half: a
// plain libcurl loop whose code stays the same measured about 20 us a send
// in some stretches of a run and 31-39 us in others.
// With one placement for a whole run, the run's median followed the draw;
// with a new one each round, it covers the rounds' draws.
// Counter "time_ratio" is the median over the rounds of WebRequest / direct
// (target <= 1.1); "time_ratio_of_sums" the ratio of the summed times;
// "webrequest_csw_per_request" and "curl_multi_csw_per_request" the
// process's context switches per request on each side (the server's
// included).
#include "../ContextSwitches.h"

#include "engine/async/Scheduler.h"
#include "engine/net/WebRequest.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRequests = 1000;
constexpr int kWarmRequests = 20;

struct Server {
    httplib::Server http;
    std::thread thread;
    int port = 0;
    Server() {
        http.set_keep_alive_max_count(100000);
        http.set_tcp_nodelay(true);
        // A connection idle for 10 ms is closed, so stopping the server
        // after a round does not wait out a long keep-alive.
        http.set_keep_alive_timeout(0);
        http.Get("/small", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"ok\":true}", "application/json");
        });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::yield();
    }
    ~Server() {
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/small"; }
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::size_t viaWebRequest(const std::string& url, engine::Runtime& runtime, engine::ManualClock& clock, long& frames,
                          int requests = kRequests) {
    std::size_t bytes = 0;
    for (int i = 0; i < requests; ++i) {
        auto req = engine::net::WebRequest::get(url);
        req->send();
        while (!req->isDone()) {
            clock.advance(0);
            runtime.step();
            ++frames;
        }
        if (req->result() != engine::net::WebResult::Success) return 0;
        bytes += req->data().size();
    }
    return bytes;
}

std::size_t onBody(char* p, std::size_t s, std::size_t n, void* user) {
    static_cast<std::string*>(user)->append(p, s * n);
    return s * n;
}

std::size_t viaCurlMulti(const std::string& url, CURLM* multi, int requests = kRequests) {
    std::size_t bytes = 0;
    for (int i = 0; i < requests; ++i) {
        std::string body;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_multi_add_handle(multi, easy);
        bool done = false;
        CURLcode result = CURLE_OK;
        while (!done) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                    done = true;
                    result = m->data.result;
                }
            if (!done) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK) return 0;
        bytes += body.size();
    }
    return bytes;
}

void BM_WebRequest_vs_CurlMulti(benchmark::State& state) {
    engine::ManualClock clock;
    engine::Runtime runtime(clock);
    engine::async::Scheduler::instance().attach(runtime);
    long frames = 0;
    double ours = 0, direct = 0;
    long switchesOurs = 0, switchesDirect = 0;
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        // Each round starts afresh: a new server (its threads placed anew),
        // a new transfer thread, a new multi handle and new connections,
        // each side warmed by a few untimed requests just before its turn.
        Server server;
        const std::string url = server.url();
        engine::net::WebRequest::shutdown();
        CURLM* multi = curl_multi_init();
        double a = 0, b = 0;
        std::size_t gotA = 0, gotB = 0;
        auto timeOurs = [&] {
            long warmFrames = 0;
            viaWebRequest(url, runtime, clock, warmFrames, kWarmRequests);
            const long s0 = vesk_bench::contextSwitches();
            auto t0 = std::chrono::steady_clock::now();
            gotA = viaWebRequest(url, runtime, clock, frames);
            a = seconds(std::chrono::steady_clock::now() - t0);
            switchesOurs += vesk_bench::contextSwitches() - s0;
        };
        auto timeDirect = [&] {
            viaCurlMulti(url, multi, kWarmRequests);
            const long s0 = vesk_bench::contextSwitches();
            auto t0 = std::chrono::steady_clock::now();
            gotB = viaCurlMulti(url, multi);
            b = seconds(std::chrono::steady_clock::now() - t0);
            switchesDirect += vesk_bench::contextSwitches() - s0;
        };
        if (round++ % 2 == 0) {
            timeOurs();
            timeDirect();
        } else {
            timeDirect();
            timeOurs();
        }
        if (gotA == 0 || gotA != gotB) state.SkipWithError("a request failed");
        ours += a;
        direct += b;
        ratios.push_back(a / b);
        state.SetIterationTime(a);
        curl_multi_cleanup(multi);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = static_cast<double>(state.iterations());
    state.counters["webrequest_ms"] = ours * 1000 / n;
    state.counters["curl_multi_ms"] = direct * 1000 / n;
    state.counters["time_ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["time_ratio_of_sums"] = ours / direct;
    state.counters["frames_per_request"] = static_cast<double>(frames) / (n * kRequests);
    state.counters["webrequest_csw_per_request"] = static_cast<double>(switchesOurs) / (n * kRequests);
    state.counters["curl_multi_csw_per_request"] = static_cast<double>(switchesDirect) / (n * kRequests);
}
BENCHMARK(BM_WebRequest_vs_CurlMulti)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(61);

} // namespace
