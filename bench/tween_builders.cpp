// The TweenUtils move builder against the engine's tween underneath it.
//
// BM_BuilderMoveTo builds 10,000 TweenUtils::MoveTo (ease code 6, no script
// callback, so the guarded finish call is attached and finds nothing to
// call) on 10,000 transforms and runs them for 60 frames of 1/60 s, when
// all of them complete and are freed. BM_EngineMoveTo does the same through
// the engine's local-position tween directly (same end, ease and length,
// no completion callback). BM_BuilderVsEngine runs the two in turn, each
// first every other time, and reports builder_over_engine, the ratio of
// their times (target: at most 1.3). On a shared machine the separate
// timings drift with the load; the ratio of the paired runs is the figure.
#include "script/TweenUtilsMotion.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

using namespace engine::tween;

namespace {

constexpr int kMoves = 10000;
constexpr int kFrames = 60;
constexpr float kFrame = 1.0f / 60.0f;

std::vector<engine::Transform*>& transforms() {
    static std::vector<engine::Transform*> all = [] {
        std::vector<engine::Transform*> v;
        v.reserve(kMoves);
        for (int i = 0; i < kMoves; ++i)
            v.push_back(engine::SceneObject::create("moved " + std::to_string(i))->transform());
        return v;
    }();
    return all;
}

void home() {
    for (engine::Transform* t : transforms()) t->setLocalPosition({0.0f, 0.0f, 0.0f});
}

void runFrames() {
    TweenEngine& engine = TweenEngine::instance();
    for (int f = 0; f < kFrames; ++f) engine.update(UpdateType::Normal, kFrame, kFrame);
}

void runBuilders() {
    int i = 0;
    for (engine::Transform* t : transforms()) {
        const float x = static_cast<float>(i++);
        Client::Library::TweenUtilsMotion::MoveTo(t, x, 2.0f * x, 1.0f, nullptr, 6);
    }
    runFrames();
}

void runEngine() {
    int i = 0;
    for (engine::Transform* t : transforms()) {
        const float x = static_cast<float>(i++);
        tweenLocalPosition(t, {x, 2.0f * x, 0.0f}, 1.0f)->setEase(Ease::OutQuad);
    }
    runFrames();
}

template <void (*Run)()>
void BM_Moves(benchmark::State& state) {
    TweenEngine::instance().reset();
    transforms();
    for (auto _ : state) {
        state.PauseTiming();
        home();
        state.ResumeTiming();
        Run();
    }
    if (TweenEngine::instance().activeCount() != 0) state.SkipWithError("tweens left running");
    state.counters["ns_per_move"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMoves,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TweenEngine::instance().reset();
}

void BM_BuilderVsEngine(benchmark::State& state) {
    TweenEngine::instance().reset();
    transforms();
    using Clock = std::chrono::steady_clock;
    Clock::duration builderTime{}, direct{};
    bool builderFirst = true;
    for (auto _ : state) {
        // Each goes first every other time, so that neither profits from
        // running after the other (caches, the allocator's free lists).
        for (int k = 0; k < 2; ++k) {
            const bool builder = (k == 0) == builderFirst;
            home();
            auto t0 = Clock::now();
            if (builder) runBuilders();
            else runEngine();
            (builder ? builderTime : direct) += Clock::now() - t0;
        }
        builderFirst = !builderFirst;
    }
    state.counters["builder_over_engine"] = std::chrono::duration<double>(builderTime).count() /
                                            std::chrono::duration<double>(direct).count();
    TweenEngine::instance().reset();
}

void BM_BuilderMoveTo(benchmark::State& state) { BM_Moves<runBuilders>(state); }
void BM_EngineMoveTo(benchmark::State& state) { BM_Moves<runEngine>(state); }

} // namespace

BENCHMARK(BM_BuilderMoveTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineMoveTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderVsEngine)->Unit(benchmark::kMillisecond);
