// The layout pass. Grid: a 1,000-child grid laid out after it was marked,
// next to a canvas update with nothing marked (target: at most 0.05 times
// the first). Tree: a 11,111-node tree of nested horizontal and vertical
// layouts (10 rows, 10 columns each, 10 cells each, 10 leaves each) laid
// out whole by an immediate rebuild, next to the deferred pass after one
// leaf changed, which lays out only that leaf's chain of parents (target:
// at least 20 times faster).
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/runtime/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/layout/BoxLayout.h"
#include "engine/ui/layout/GridLayout.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutRebuild.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace engine;
using namespace engine::ui;

namespace {

// Times layout passes over two kinds of scene, a flat grid and a tree of groups nested four deep.
// Both builders start from a reset world and registry and a fixed screen size, so marks from an
// earlier benchmark do not reach the counts. They end with one update that settles the first
// layout before any timed loop starts. After its loop each benchmark reads a count of the last
// pass and reports an error if it does not fit the work meant to be timed.
Canvas* freshCanvas() {
    World::instance().reset();
    CanvasUpdateRegistry::reset();
    Screen::setResolution(1080, 1920);
    SceneObject* root = SceneObject::create<RectTransform>("Canvas");
    return root->addComponent<Canvas>();
}

RectTransform* rectUnder(Transform* parent, const std::string& name, glm::vec2 size) {
    SceneObject* so = SceneObject::create<RectTransform>(name);
    so->transform()->setParent(parent, false);
    RectTransform* r = asRect(so->transform());
    r->setSizeDelta(size);
    return r;
}

// At 25 columns the 1,000 children make 40 rows. With the gaps they span 25 * 30 + 24 * 2 = 798 by
// 40 * 20 + 39 * 2 = 878 units, inside the 1000 by 5000 rect.
GridLayout* grid1000() {
    Canvas* canvas = freshCanvas();
    RectTransform* g = rectUnder(canvas->transform(), "Grid", {1000, 5000});
    auto* grid = g->sceneObject()->addComponent<GridLayout>();
    grid->setCellSize({30, 20});
    grid->setSpacing({2, 2});
    grid->setConstraint(GridLayout::Constraint::FixedColumns);
    grid->setConstraintCount(25);
    for (int i = 0; i < 1000; ++i) rectUnder(g, "c", {1, 1});
    CanvasUpdateRegistry::performUpdate();
    return grid;
}

void BM_Grid1000_Marked(benchmark::State& state) {
    GridLayout* grid = grid1000();
    for (auto _ : state) {
        // An update uses up the mark, so the grid has to be marked again before each one.
        grid->setDirty();
        CanvasUpdateRegistry::performUpdate();
    }
    if (CanvasUpdateRegistry::lastLayoutRebuilds() != 1) state.SkipWithError("the grid was not laid out");
}
BENCHMARK(BM_Grid1000_Marked);

// Relies on the update at the end of grid1000: without it the first pass here would still have the
// new grid to lay out.
void BM_Grid1000_NothingMarked(benchmark::State& state) {
    grid1000();
    for (auto _ : state) CanvasUpdateRegistry::performUpdate();
    if (CanvasUpdateRegistry::lastLayoutRebuilds() != 0) state.SkipWithError("something was laid out");
}
BENCHMARK(BM_Grid1000_NothingMarked);

template <typename Layout>
Layout* group(RectTransform* r, float spacing) {
    auto* g = r->sceneObject()->template addComponent<Layout>();
    g->setSpacing(spacing);
    g->setChildControlWidth(true);
    g->setChildControlHeight(true);
    g->setChildForceExpandWidth(false);
    g->setChildForceExpandHeight(false);
    return g;
}

// Both pointers belong to the current world and are good only until the next freshCanvas.
struct Tree {
    RectTransform* root;
    LayoutElement* leaf;
};

// Groups number 1 + 10 + 100 + 1000 = 1111, the count the full rebuild is checked against; the
// 10,000 leaves carry no group.
Tree tree10000() {
    Canvas* canvas = freshCanvas();
    Tree t{};
    t.root = rectUnder(canvas->transform(), "Root", {20000, 20000});
    group<VerticalLayout>(t.root, 1);
    for (int r = 0; r < 10; ++r) {
        RectTransform* row = rectUnder(t.root, "Row", {1, 1});
        group<HorizontalLayout>(row, 2);
        for (int c = 0; c < 10; ++c) {
            RectTransform* col = rectUnder(row, "Column", {1, 1});
            group<VerticalLayout>(col, 3);
            for (int k = 0; k < 10; ++k) {
                RectTransform* cell = rectUnder(col, "Cell", {1, 1});
                group<HorizontalLayout>(cell, 1);
                for (int l = 0; l < 10; ++l) {
                    RectTransform* leaf = rectUnder(cell, "Leaf", {1, 1});
                    auto* e = leaf->sceneObject()->addComponent<LayoutElement>();
                    // Widths run from 5 to 11 and heights from 4 to 8, so siblings differ in size.
                    e->setPreferredWidth(static_cast<float>(5 + (l + k) % 7));
                    e->setPreferredHeight(static_cast<float>(4 + (l * 3 + c) % 5));
                    // These indices must stay within the loop bounds, or leaf stays null and the
                    // one-leaf benchmark dereferences it. The chosen leaf starts 5 + 11 % 7 = 9
                    // wide.
                    if (r == 4 && c == 6 && k == 3 && l == 8) t.leaf = e;
                }
            }
        }
    }
    CanvasUpdateRegistry::performUpdate();
    return t;
}

void BM_Tree10000_FullRebuild(benchmark::State& state) {
    Tree t = tree10000();
    for (auto _ : state) LayoutRebuild::forceRebuildNow(t.root);
    if (LayoutRebuild::lastLaidOut() != 1111) state.SkipWithError("not every group was laid out");
}
BENCHMARK(BM_Tree10000_FullRebuild);

void BM_Tree10000_OneLeafChanged(benchmark::State& state) {
    Tree t = tree10000();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        // Neither width equals the starting 9, and they alternate, so every iteration is a real
        // change.
        t.leaf->setPreferredWidth(wide ? 40.0f : 6.0f);
        CanvasUpdateRegistry::performUpdate();
    }
    state.counters["laidOut"] = LayoutRebuild::lastLaidOut();
    // The chain is cell, column, row and root, hence 4.
    if (LayoutRebuild::lastLaidOut() > 4) state.SkipWithError("more than the leaf's chain was laid out");
}
BENCHMARK(BM_Tree10000_OneLeafChanged);

} // namespace
