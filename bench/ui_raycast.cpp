// One raycast over 2,000 graphics of one canvas (a grid of images under
// rows), through the event system's full raycast, next to a bare loop of
// 2,000 point-in-rectangle tests. Target: <= 20 us a raycast. A third case
// moves one image before every raycast, so the raycaster's geometry is built
// again each time (what a canvas that changes every frame costs).
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/runtime/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace engine;
using namespace engine::ui;

namespace {
// Times raycasts through the event system against a scene of 40 rows with 50 images each, and a
// plain loop over rectangles of the same layout. buildScene replaces the whole world, so pointers
// into the scene must be fetched after it and not used once the world is reset. The random points
// come from the same seed and ranges in all three benchmarks. This variable keeps the cell created
// last, which one benchmark moves about.
SceneObject* s_lastCell = nullptr;

void buildScene() {
    World::instance().reset();
    Screen::setResolution(1080, 1920);
    SceneObject* es = SceneObject::create("EventSystem");
    es->addComponent<EventSystem>();
    SceneObject* root = SceneObject::create<RectTransform>("Canvas");
    root->addComponent<Canvas>();
    root->addComponent<GraphicRaycaster>();
    for (int r = 0; r < 40; ++r) {
        SceneObject* row = SceneObject::create<RectTransform>("Row");
        row->transform()->setParent(root->transform(), false);
        auto* rrt = asRect(row->transform());
        rrt->setAnchorMin({0, 1});
        rrt->setAnchorMax({1, 1});
        rrt->setSizeDelta({0, 48});
        // Rows hang from the top edge, 48 units apart: the first is centred at -24 and the last at
        // -1896, so together they fill the 1920 units of screen height.
        rrt->setAnchoredPosition({0, -48.0f * r - 24});
        for (int i = 0; i < 50; ++i) {
            SceneObject* cell = SceneObject::create<RectTransform>("Cell");
            cell->transform()->setParent(row->transform(), false);
            auto* crt = asRect(cell->transform());
            crt->setAnchorMin({0, 0.5f});
            crt->setAnchorMax({0, 0.5f});
            crt->setSizeDelta({40, 40});
            // Cells are 40 wide but only 21.6 apart, so neighbours overlap, while 8 units stay
            // empty between rows. A random point therefore lies in about 1.5 cells on average.
            crt->setAnchoredPosition({21.6f * i + 20, 0});
            cell->addComponent<Image>();
            s_lastCell = cell;
        }
    }
    // Settles the new canvas here, so the first timed raycast does not pay for it.
    Canvas::forceUpdateCanvases();
}

void BM_RaycastAll2000Graphics(benchmark::State& state) {
    buildScene();
    EventSystem* es = EventSystem::current();
    PointerEventData e;
    std::vector<RaycastResult> out;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 1080), y(1920 - 40 * 48, 1920);
    // Points are drawn ahead to keep the generator out of the timing. The size must stay a power
    // of two, because the loop wraps its index with & 255.
    std::vector<glm::vec2> points(256);
    for (auto& p : points) p = {x(rng), y(rng)};
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        e.position = points[i++ & 255];
        es->raycastAll(e, out);
        hits += out.size();
    }
    // The inverted rate is time divided by millions of iterations, which is microseconds per
    // raycast: 100,000 raycasts in 2 s give 0.1 / 2 = 0.05, inverted 20.
    state.counters["us_per_raycast"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hits_per_raycast"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    World::instance().reset();
}

void BM_RaycastAll2000GraphicsOneMovedBefore(benchmark::State& state) {
    buildScene();
    EventSystem* es = EventSystem::current();
    RectTransform* moved = asRect(s_lastCell->transform());
    const glm::vec2 home = moved->anchoredPosition();
    PointerEventData e;
    std::vector<RaycastResult> out;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 1080), y(1920 - 40 * 48, 1920);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The offset is taken from home and not from the current position, so the cell swings
        // between x 1078.4 and 1079.4 and never drifts.
        moved->setAnchoredPosition(home + glm::vec2(static_cast<float>(i & 1), 0.0f));
        e.position = {x(rng), y(rng)};
        es->raycastAll(e, out);
        hits += out.size();
        ++i;
    }
    state.counters["us_per_raycast"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hits_per_raycast"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    World::instance().reset();
}

void BM_BareRectTests2000(benchmark::State& state) {
    std::vector<Rect> rects;
    // Lower left corners match the scene's cells: row 0 is centred 24 below the top, and half a
    // cell further down gives 1920 - 44.
    for (int r = 0; r < 40; ++r)
        for (int i = 0; i < 50; ++i) rects.emplace_back(21.6f * i, 1920 - 48.0f * r - 44, 40, 40);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 1080), y(0, 1920);
    std::size_t hits = 0;
    for (auto _ : state) {
        glm::vec2 p{x(rng), y(rng)};
        for (const Rect& r : rects) hits += r.contains(p);
        // Keeps the hit count observable, so the compiler cannot drop the tests.
        benchmark::DoNotOptimize(hits);
    }
    state.counters["us_per_pass"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_RaycastAll2000Graphics);
BENCHMARK(BM_RaycastAll2000GraphicsOneMovedBefore);
BENCHMARK(BM_BareRectTests2000);
