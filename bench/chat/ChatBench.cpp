// Chat round trips through the devserver's bus.
//
// BM_ChatRoundTrip: 100,000 small requests client -> devserver -> client
// through VertxBehaviour (encode, transport, I/O thread, main-thread queue,
// decode, reply lookup) in a free-running frame loop, next to the same
// frames over a bare asio socket (baseline, measured in the same iteration:
// blocks of 10,000 requests, one block of each side after the other, the
// order alternating, so that a change in the machine's speed during an
// iteration weighs on both sides alike). Counter "ratio" is the median of the
// iterations' ratios (target <= 1.4), "ratio_of_sums" the ratio of the summed
// times.
// BM_PingMemory: heap in use after 100,000 pings against after 1,000
// (target: flat, ratio about 1).
#include "../Paired.h"

#include "net/VertxBehaviour.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/net/IoThread.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"

#include "support/engine/ChildProcess.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Client::Library::BridgeMsg;
using Client::Library::VertxBehaviour;
using engine::net::IoThread;

namespace {

constexpr int kMessages = 100000;
constexpr int kBlock = 10000; // requests of one side in a row, within an iteration
constexpr int kPings = 100000;

// The devserver for the whole run.
struct Devserver {
    vesk::testing::ChildProcess process;
    int port = 0;
    Devserver() {
        vesk::testing::ChildProcess::Options options;
        options.mergeStderr = false;
        if (!process.start({VESK_DEVSERVER, "--port", "0"}, options)) std::abort();
        port = vesk::testing::waitForPortLine(process, "bus", 5);
        if (port <= 0) std::abort();
    }
    ~Devserver() { process.stop(20); }
};

Devserver& devserver() {
    static Devserver d;
    return d;
}

// One frame loop on a manual clock, as the client runs it.
struct Engine {
    engine::ManualClock clock;
    engine::Runtime runtime{clock};
    engine::LogCapture quiet;
    Engine() { engine::async::Scheduler::instance().attach(runtime); }
    ~Engine() {
        engine::World::instance().reset();
        engine::async::Scheduler::instance().reset();
    }
    // Frames back to back, yielding the processor between them, until done.
    template <typename P>
    void pump(P done) {
        while (!done()) {
            runtime.step();
            std::this_thread::yield();
        }
    }
    void advance(double seconds) {
        for (; seconds > 1e-9; seconds -= 0.25) {
            clock.advance(std::min(0.25, seconds));
            runtime.step();
        }
    }
};

VertxBehaviour* connectClient(Engine& e, int timeoutMs) {
    auto* c = engine::SceneObject::create("client")->addComponent<VertxBehaviour>();
    c->Connect("127.0.0.1", devserver().port, 0, timeoutMs, 0, 3, {});
    e.pump([&] { return c->IsConnected() && c->Pinged(); });
    return c;
}

// The same request frames over a bare asio socket: one thread writes, this one reads.
double bareAsioSeconds(const std::vector<std::string>& frames) {
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    asio::connect(s, asio::ip::tcp::resolver(io).resolve("127.0.0.1", std::to_string(devserver().port)));
    s.set_option(asio::ip::tcp::no_delay(true));
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        std::string batch;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            batch += frames[i];
            if (batch.size() > 64 * 1024 || i + 1 == frames.size()) {
                asio::write(s, asio::buffer(batch));
                batch.clear();
            }
        }
    });
    std::vector<char> buf(256 * 1024);
    std::size_t have = 0, at = 0;
    int replies = 0;
    auto frameLength = [&](std::size_t from) {
        const auto* u = reinterpret_cast<const unsigned char*>(buf.data() + from);
        return (std::size_t(u[0]) << 24) | (std::size_t(u[1]) << 16) | (std::size_t(u[2]) << 8) | u[3];
    };
    while (replies < static_cast<int>(frames.size())) {
        if (have - at < 4 || have - at < 4 + frameLength(at)) {
            std::memmove(buf.data(), buf.data() + at, have - at);
            have -= at;
            at = 0;
            have += s.read_some(asio::buffer(buf.data() + have, buf.size() - have));
            continue;
        }
        at += 4 + frameLength(at);
        ++replies;
    }
    const auto end = std::chrono::steady_clock::now();
    writer.join();
    return std::chrono::duration<double>(end - start).count();
}

void BM_ChatRoundTrip(benchmark::State& state) {
    Engine e;
    VertxBehaviour* c = connectClient(e, 600000);
    // The baseline sends exactly the frames the client sends.
    std::vector<std::string> frames;
    frames.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        const auto bytes = BridgeMsg("send", "echo", Client::Library::BridgeHeaders{}, "m" + std::to_string(i),
                                     Client::Library::NewUuid())
                               .Encode();
        const auto n = static_cast<std::uint32_t>(bytes.size());
        std::string f{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                      static_cast<char>(n)};
        f.append(bytes.begin(), bytes.end());
        frames.push_back(std::move(f));
    }
    std::vector<std::vector<std::string>> blocks;
    for (int from = 0; from < kMessages; from += kBlock)
        blocks.emplace_back(frames.begin() + from, frames.begin() + from + kBlock);
    double baseline = 0, client = 0;
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        double base = 0, took = 0;
        auto runClient = [&](int from) {
            int answered = 0;
            const auto start = std::chrono::steady_clock::now();
            for (int i = from; i < from + kBlock; ++i)
                c->Request("echo", {}, "m" + std::to_string(i),
                           [&answered](const std::optional<std::string>&, const std::optional<std::string>&) {
                               ++answered;
                           });
            e.pump([&] { return answered == kBlock; });
            took += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        vesk_bench::inAlternateBlocks(
            static_cast<int>(blocks.size()), round++, [&](int k) { base += bareAsioSeconds(blocks[k]); },
            [&](int k) { runClient(k * kBlock); });
        state.SetIterationTime(took);
        baseline += base;
        client += took;
        ratios.push_back(took / base);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["baseline_ms"] = benchmark::Counter(baseline * 1000 / state.iterations());
    state.counters["client_ms"] = benchmark::Counter(client * 1000 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(ratios.empty() ? 0.0 : ratios[ratios.size() / 2]);
    state.counters["ratio_of_sums"] = benchmark::Counter(client / baseline);
}
BENCHMARK(BM_ChatRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PingMemory(benchmark::State& state) {
    Engine e;
    VertxBehaviour* c = connectClient(e, 1000);
    auto ping = [&] {
        e.advance(1.0);
        e.pump([&] { return c->Pinged(); });
    };
    double ratio = 0, early = 0, late = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) ping();
        early = static_cast<double>(mallinfo2().uordblks);
        for (int i = 1000; i < kPings; ++i) ping();
        late = static_cast<double>(mallinfo2().uordblks);
        ratio = late / early;
    }
    state.counters["heap_after_1k"] = early;
    state.counters["heap_after_100k"] = late;
    state.counters["ratio"] = ratio;
    state.counters["pending_replies"] = static_cast<double>(c->PendingReplies());
    state.counters["reconnects"] = static_cast<double>(c->Transport()->Attempts() - 1);
}
BENCHMARK(BM_PingMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
