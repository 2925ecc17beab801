// Cost of frame-loop routines and worker round trips, next to plain
// std::function calls. Compare items_per_second (or time per item) of a
// benchmark with its Bare* baseline of the same run. UpdateFrameVsBare times
// a frame and its baseline in turn, round by round, and reports the ratio of
// their best rounds (see Paired.h). The routines are timed apart from their
// baseline: taken in turn, each side's data pushes the other's out of the
// processor's cache, which a frame loop resuming its routines does not see
// (timed in turn the ratio came out 5.4-6.3x, apart 2.9-5.1x).
#include "Paired.h"

#include "engine/async/Async.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <thread>
#include <vector>

using namespace engine;
using namespace engine::async;

namespace {

constexpr int kRoutines = 10000;

class Owner : public Component {};

// A component with an update callback that does a little work.
class Ticker : public Component {
public:
    void update() override { ++m_ticks; }
    long ticks() const { return m_ticks; }

private:
    long m_ticks = 0;
};

// A frame loop on a manual clock with no fixed steps in the way.
struct Loop {
    ManualClock clock;
    Runtime runtime{clock};
    Loop() {
        World::instance().reset();
        Time::reset();
        Time::setFixedDeltaTime(1000.0f);
        Scheduler::instance().attach(runtime);
    }
    ~Loop() {
        Scheduler::instance().reset();
        World::instance().reset();
    }
    void frame() {
        clock.advance(1.0 / 60.0);
        runtime.step();
    }
};

Routine forever(long* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame{};
    }
}

void BareFunctionCalls(benchmark::State& state) {
    long counter = 0;
    std::vector<std::function<void()>> calls;
    for (int i = 0; i < kRoutines; ++i) calls.emplace_back([&counter] { ++counter; });
    for (auto _ : state) {
        for (auto& f : calls) f();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BareFunctionCalls);

// One frame resumes 10,000 routines (owners x routines each).
void RoutineResume(benchmark::State& state) {
    const int owners = static_cast<int>(state.range(0));
    Loop loop;
    long counter = 0;
    std::vector<Owner*> hosts;
    for (int i = 0; i < owners; ++i) hosts.push_back(SceneObject::create("o")->addComponent<Owner>());
    for (int i = 0; i < kRoutines; ++i) startRoutine(hosts[i % owners], forever(&counter));
    loop.frame();
    for (auto _ : state) loop.frame();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(RoutineResume)->Arg(100)->Arg(kRoutines);

// The same frames without routines: what the frame loop itself costs with
// components that have no update callback (never visited).
void EmptyFrame(benchmark::State& state) {
    const int owners = static_cast<int>(state.range(0));
    Loop loop;
    for (int i = 0; i < owners; ++i) SceneObject::create("o")->addComponent<Owner>();
    loop.frame();
    for (auto _ : state) loop.frame();
    state.SetItemsProcessed(state.iterations() * owners);
}
BENCHMARK(EmptyFrame)->Arg(100)->Arg(kRoutines);

// Frames with components whose update callback counts.
void UpdateFrame(benchmark::State& state) {
    const int owners = static_cast<int>(state.range(0));
    Loop loop;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < owners; ++i) tickers.push_back(SceneObject::create("o")->addComponent<Ticker>());
    loop.frame();
    for (auto _ : state) loop.frame();
    benchmark::DoNotOptimize(tickers.back()->ticks());
    state.SetItemsProcessed(state.iterations() * owners);
}
BENCHMARK(UpdateFrame)->Arg(kRoutines);

// A frame updating 10,000 components with an update callback, in turn with a
// bare loop calling the same components' update: counter frame_over_loop.
void UpdateFrameVsBare(benchmark::State& state) {
    Loop loop;
    std::vector<Component*> comps;
    for (int i = 0; i < kRoutines; ++i) comps.push_back(SceneObject::create("o")->addComponent<Ticker>());
    loop.frame();
    vesk_bench::PairedRounds rounds;
    for (auto _ : state) {
        rounds.round([&] { loop.frame(); },
                     [&] {
                         for (Component* c : comps) c->update();
                         benchmark::ClobberMemory();
                     });
    }
    state.counters["frame_over_loop"] = rounds.ratio();
    state.counters["ns_per_component"] = rounds.bestA() * 1e9 / kRoutines;
}
BENCHMARK(UpdateFrameVsBare);

// Baselines: a bare loop of virtual update calls over the same components.
template <typename T>
void bareUpdateLoop(benchmark::State& state) {
    const int owners = static_cast<int>(state.range(0));
    Loop loop;
    std::vector<Component*> comps;
    for (int i = 0; i < owners; ++i) comps.push_back(SceneObject::create("o")->addComponent<T>());
    benchmark::DoNotOptimize(comps.data());
    for (auto _ : state) {
        for (Component* c : comps) c->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * owners);
}
void BareVirtualUpdate(benchmark::State& state) { bareUpdateLoop<Owner>(state); }
BENCHMARK(BareVirtualUpdate)->Arg(kRoutines);
void BareVirtualUpdateTicker(benchmark::State& state) { bareUpdateLoop<Ticker>(state); }
BENCHMARK(BareVirtualUpdateTicker)->Arg(kRoutines);

void BareFunctionCallSingle(benchmark::State& state) {
    long counter = 0;
    std::function<void()> f = [&counter] { ++counter; };
    for (auto _ : state) {
        f();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareFunctionCallSingle);

// One job to a worker and its result back on the main thread, frame by frame.
void RunOnWorkerRoundTrip(benchmark::State& state) {
    Loop loop;
    long counter = 0;
    for (auto _ : state) {
        auto t = RunOnWorker([] { return 1; });
        while (!t.isDone()) loop.frame();
        counter += t.result();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RunOnWorkerRoundTrip)->UseRealTime();

// Many jobs in flight at once: throughput of the round trip.
void RunOnWorkerBatch(benchmark::State& state) {
    Loop loop;
    const int n = 1000;
    long counter = 0;
    for (auto _ : state) {
        std::vector<Task<int>> tasks;
        tasks.reserve(n);
        for (int i = 0; i < n; ++i) tasks.push_back(RunOnWorker([] { return 1; }));
        auto all = whenAll(std::move(tasks));
        while (!all.isDone()) loop.frame();
        counter += static_cast<long>(all.result().size());
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(RunOnWorkerBatch)->UseRealTime();

} // namespace
