// The tween engine's frame pass and sequences.
//
// BM_StepFloatTweens: one frame of 10,000 running float tweens (out-quad,
// each writing its own float through its setter), reported per tween; next
// to it BM_BareFloatLoop, the same work written by hand (ease and a
// std::function setter per value) as the baseline.
//
// BM_SequenceOf100 builds a sequence of 100 float tweens of 0.05 s and runs
// it to completion at 60 frames a second; BM_Lone100 runs the same 100
// tweens on the same timeline as lone tweens (each delayed to its place in
// the sequence). Both report per run; BM_SequenceVsLone runs the two in turn
// and reports seq_over_lone, the ratio of their times (target: at most 1.5).
// BM_StepVsBareLoop times a frame of the 10,000 tweens and the bare loop in
// turn, round by round, and reports the ratio of their best rounds
// (step_over_loop, see Paired.h).
#include "Paired.h"

#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace engine::tween;

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// 10,000 running float tweens, each writing its own value; the first step
// (start values read) done.
void startFloatTweens(std::vector<float>& values) {
    TweenEngine& engine = TweenEngine::instance();
    engine.reset();
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        // Long enough to keep running for the whole benchmark.
        to<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f + static_cast<float>(i), 1e9f);
    }
    engine.update(UpdateType::Normal, kFrame, kFrame);
}

// The same work by hand: the eased value through a std::function setter.
class BareFloats {
public:
    explicit BareFloats(std::vector<float>& values) {
        m_bare.reserve(kTweens);
        for (int i = 0; i < kTweens; ++i) {
            float* v = &values[static_cast<std::size_t>(i)];
            m_bare.push_back({[v](float x) { *v = x; }, 0.0f, 1.0f + static_cast<float>(i), 0.0, 1e9});
        }
    }
    void step() {
        for (Bare& b : m_bare) {
            b.elapsed += kFrame;
            float t = static_cast<float>(b.elapsed / b.duration);
            b.set(b.start + b.change * evaluateEase(Ease::OutQuad, t));
        }
    }

private:
    struct Bare {
        std::function<void(const float&)> set;
        float start, change;
        double elapsed, duration;
    };
    std::vector<Bare> m_bare;
};

void BM_StepFloatTweens(benchmark::State& state) {
    TweenEngine& engine = TweenEngine::instance();
    std::vector<float> values(kTweens, 0.0f);
    startFloatTweens(values);
    for (auto _ : state) {
        engine.update(UpdateType::Normal, kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine.reset();
}

void BM_BareFloatLoop(benchmark::State& state) {
    std::vector<float> values(kTweens, 0.0f);
    BareFloats bare(values);
    for (auto _ : state) {
        bare.step();
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StepVsBareLoop(benchmark::State& state) {
    TweenEngine& engine = TweenEngine::instance();
    std::vector<float> values(kTweens, 0.0f), bareValues(kTweens, 0.0f);
    startFloatTweens(values);
    BareFloats bare(bareValues);
    vesk_bench::PairedRounds rounds;
    for (auto _ : state) {
        rounds.round(
            [&] {
                engine.update(UpdateType::Normal, kFrame, kFrame);
                benchmark::DoNotOptimize(values.data());
            },
            [&] {
                bare.step();
                benchmark::DoNotOptimize(bareValues.data());
            });
    }
    state.counters["step_over_loop"] = rounds.ratio();
    state.counters["ns_per_tween"] = rounds.bestA() * 1e9 / kTweens;
    engine.reset();
}

constexpr int kSteps = 100;
constexpr float kStep = 0.05f;

std::shared_ptr<ValueTween<float>> stepTween(std::vector<float>& values, int i) {
    float* v = &values[static_cast<std::size_t>(i)];
    return to<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, kStep);
}

// Builds and runs one sequence of 100 steps; returns the frames it took.
long runSequence(std::vector<float>& values) {
    TweenEngine& engine = TweenEngine::instance();
    auto s = sequence();
    for (int i = 0; i < kSteps; ++i) s->append(stepTween(values, i));
    long frames = 0;
    while (s->isActive()) {
        engine.update(UpdateType::Normal, kFrame, kFrame);
        ++frames;
    }
    return frames;
}

// The same 100 tweens alone, each delayed to its place.
long runLone(std::vector<float>& values) {
    TweenEngine& engine = TweenEngine::instance();
    std::shared_ptr<Tween> last;
    for (int i = 0; i < kSteps; ++i) {
        auto t = stepTween(values, i);
        t->setDelay(kStep * static_cast<float>(i));
        last = t;
    }
    long frames = 0;
    while (last->isActive()) {
        engine.update(UpdateType::Normal, kFrame, kFrame);
        ++frames;
    }
    return frames;
}

void BM_SequenceOf100(benchmark::State& state) {
    TweenEngine::instance().reset();
    std::vector<float> values(kSteps, 0.0f);
    long frames = 0;
    for (auto _ : state) {
        frames += runSequence(values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    TweenEngine::instance().reset();
}

void BM_Lone100(benchmark::State& state) {
    TweenEngine::instance().reset();
    std::vector<float> values(kSteps, 0.0f);
    long frames = 0;
    for (auto _ : state) {
        frames += runLone(values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    TweenEngine::instance().reset();
}

void BM_SequenceVsLone(benchmark::State& state) {
    TweenEngine::instance().reset();
    std::vector<float> values(kSteps, 0.0f);
    using Clock = std::chrono::steady_clock;
    Clock::duration seq{}, lone{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        runSequence(values);
        auto t1 = Clock::now();
        runLone(values);
        auto t2 = Clock::now();
        seq += t1 - t0;
        lone += t2 - t1;
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["seq_over_lone"] = std::chrono::duration<double>(seq).count() /
                                      std::chrono::duration<double>(lone).count();
    TweenEngine::instance().reset();
}

} // namespace

BENCHMARK(BM_StepFloatTweens);
BENCHMARK(BM_BareFloatLoop);
BENCHMARK(BM_StepVsBareLoop);
BENCHMARK(BM_SequenceOf100);
BENCHMARK(BM_Lone100);
BENCHMARK(BM_SequenceVsLone);
