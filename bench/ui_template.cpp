// Instantiating a 1,000-object template next to building the same tree in
// code (rect transforms, images, texts). BM_TemplateVsCode runs the two in
// turn, each first every other time, the world reset (untimed) after each,
// and reports template_over_code, the ratio of their times (target: at most
// 1.1). On a shared machine the separate timings drift with the load; the
// ratio of the paired runs is the figure.
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace engine;
using namespace engine::ui;

namespace {
constexpr int kRows = 100; // each row: a row object, 4 images, 5 texts under them

// Destroys the tree and runs the canvas update a frame would run: the
// destroyed graphics leave empty entries in the update queues, dropped only
// by an update, and without it the queues grow from round to round.
void resetWorld() {
    World::instance().reset();
    CanvasUpdateRegistry::performUpdate();
}
SceneObject* buildInCode() {
    SceneObject* root = SceneObject::create<RectTransform>("Root");
    root->setActive(false);
    root->addComponent<Canvas>();
    for (int r = 0; r < kRows; ++r) {
        SceneObject* row = SceneObject::create<RectTransform>("Row");
        row->transform()->setParent(root->transform(), false);
        auto* rrt = asRect(row->transform());
        rrt->setAnchorMin({0, 1});
        rrt->setAnchorMax({1, 1});
        rrt->setSizeDelta({0, 80});
        rrt->setAnchoredPosition({0, -80.0f * r});
        for (int i = 0; i < 4; ++i) {
            SceneObject* cell = SceneObject::create<RectTransform>("Cell");
            cell->transform()->setParent(row->transform(), false);
            auto* crt = asRect(cell->transform());
            crt->setSizeDelta({70, 70});
            crt->setAnchoredPosition({80.0f * i, 0});
            auto* img = cell->addComponent<Image>();
            img->setColor(Color(1, 0.5f, 0.5f, 1));
            img->setFillAmount(0.5f);
            SceneObject* label = SceneObject::create<RectTransform>("Label");
            label->transform()->setParent(cell->transform(), false);
            auto* t = label->addComponent<Text>();
            t->setText("Item");
            t->setFontSize(24);
        }
        SceneObject* title = SceneObject::create<RectTransform>("Title");
        title->transform()->setParent(row->transform(), false);
        title->addComponent<Text>()->setText("Row");
    }
    root->setActive(true);
    return root;
}

std::shared_ptr<ObjectTemplate> makeTemplate() {
    SceneObject* root = buildInCode();
    auto t = ObjectTemplate::read(ObjectTemplate::write(*root));
    resetWorld();
    return t;
}

void BM_BuildTreeInCode(benchmark::State& state) {
    for (auto _ : state) {
        SceneObject* root = buildInCode();
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        resetWorld();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(1 + kRows * 10);
}

void BM_InstantiateTemplate(benchmark::State& state) {
    auto t = makeTemplate();
    for (auto _ : state) {
        SceneObject* root = t->instantiate();
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        resetWorld();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(t->objectCount());
}
void BM_TemplateVsCode(benchmark::State& state) {
    // One template for every run of this benchmark, as a game keeps its loaded templates.
    static const std::shared_ptr<ObjectTemplate> t = makeTemplate();
    using Clock = std::chrono::steady_clock;
    Clock::duration templateTime{}, codeTime{};
    bool templateFirst = true;
    for (auto _ : state) {
        // Each goes first every other time, so that neither profits from
        // running after the other (caches, the allocator's free lists).
        for (int k = 0; k < 2; ++k) {
            const bool fromTemplate = (k == 0) == templateFirst;
            auto t0 = Clock::now();
            SceneObject* root = fromTemplate ? t->instantiate() : buildInCode();
            benchmark::DoNotOptimize(root);
            (fromTemplate ? templateTime : codeTime) += Clock::now() - t0;
            resetWorld();
        }
        templateFirst = !templateFirst;
    }
    state.counters["template_over_code"] = std::chrono::duration<double>(templateTime).count() /
                                           std::chrono::duration<double>(codeTime).count();
}
} // namespace

BENCHMARK(BM_BuildTreeInCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TemplateVsCode)->Unit(benchmark::kMicrosecond);
