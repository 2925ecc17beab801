// The layout pass: marking walks up to the outermost layout root, a pass
// with nothing marked does nothing, a change to one leaf lays out only its
// chain (and what the chain resizes), and an immediate rebuild gives
// exactly the rects of the deferred one. The aspect fitter's modes.
#include "LayoutTestSupport.h"

#include <cmath>

#include "engine/ui/layout/AspectFitter.h"
#include "engine/ui/layout/BoxLayout.h"
#include "engine/ui/layout/GridLayout.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutRebuild.h"
#include "engine/ui/layout/LayoutSizes.h"

using namespace layouttest;

namespace {

// A column of rows; each row a horizontal layout of leaves with elements;
// one row holds a grid that is sized by its row (its width shapes its height).
struct Tree {
    RectTransform* root;
    std::vector<RectTransform*> rows;
    std::vector<LayoutElement*> leaves;
    std::vector<RectTransform*> all;
};

Tree makeTree(Transform* parent, int rows, int perRow) {
    Tree t;
    t.root = box("Root", parent, {900, 1200}, {0.35f, 0.65f});
    auto* col = t.root->sceneObject()->addComponent<VerticalLayout>();
    col->setPadding({4, 8, 3, 9});
    col->setSpacing(6);
    col->setChildControlWidth(true);
    col->setChildControlHeight(true);
    col->setChildForceExpandHeight(false);
    for (int r = 0; r < rows; ++r) {
        RectTransform* row = box("Row" + std::to_string(r), t.root, {10, 10}, {0.25f, 0.5f});
        auto* h = row->sceneObject()->addComponent<HorizontalLayout>();
        h->setSpacing(static_cast<float>(r + 1));
        h->setChildControlWidth(true);
        h->setChildControlHeight(true);
        h->setChildForceExpandHeight(false);
        h->setChildAlignment(static_cast<ChildAlignment>(r % 9));
        t.rows.push_back(row);
        t.all.push_back(row);
        for (int i = 0; i < perRow; ++i) {
            RectTransform* leaf = box("L" + std::to_string(i), row, {5, 5}, {0.8f, 0.1f});
            auto* e = leaf->sceneObject()->addComponent<LayoutElement>();
            e->setMinWidth(static_cast<float>(10 + i));
            e->setPreferredWidth(static_cast<float>(20 + 3 * i + r));
            e->setPreferredHeight(static_cast<float>(15 + (i * 7 + r) % 11));
            t.leaves.push_back(e);
            t.all.push_back(leaf);
        }
    }
    // A flexible grid whose height follows the width its row gives it.
    RectTransform* gridRect = box("Grid", t.rows[0], {10, 10});
    auto* grid = gridRect->sceneObject()->addComponent<GridLayout>();
    grid->setCellSize({30, 20});
    grid->setSpacing({2, 3});
    t.all.push_back(gridRect);
    for (int i = 0; i < 7; ++i) t.all.push_back(box("G" + std::to_string(i), gridRect, {1, 1}));
    return t;
}

std::vector<std::pair<glm::vec3, Rect>> shapes(const Tree& t) {
    std::vector<std::pair<glm::vec3, Rect>> out;
    for (RectTransform* r : t.all) out.emplace_back(r->localPosition(), r->rect());
    return out;
}

TEST_F(LayoutTest, MarkingWalksUpToTheOutermostLayoutRoot) {
    Canvas* canvas = overlayCanvas("Canvas");
    Tree t = makeTree(canvas->transform(), 3, 4);
    pass();
    EXPECT_EQ(LayoutRebuild::layoutRoot(asRect(t.leaves[5]->transform())), t.root);
    // The canvas has no layout group: the root stops below it.
    EXPECT_EQ(LayoutRebuild::layoutRoot(t.root), t.root);
    // Nothing marked: the pass touches nothing.
    pass();
    EXPECT_EQ(CanvasUpdateRegistry::lastLayoutRebuilds(), 0);
    EXPECT_EQ(CanvasUpdateRegistry::layoutQueueSize(), 0);
    // A rect without drivers and without a group above marks nothing.
    LayoutRebuild::markForRebuild(rt(rectObject("Loose", canvas->transform())));
    EXPECT_EQ(CanvasUpdateRegistry::layoutQueueSize(), 0);
    // One leaf: its row and the column are laid out, one root element queued.
    t.leaves[5]->setPreferredWidth(77);
    EXPECT_EQ(CanvasUpdateRegistry::layoutQueueSize(), 1);
    pass();
    EXPECT_EQ(CanvasUpdateRegistry::lastLayoutRebuilds(), 1);
    EXPECT_EQ(LayoutRebuild::lastLaidOut(), 2);
    // A leaf in the row that holds the grid: the grid's width changes, so it
    // joins; the rows are not flexible in height, so the others stay.
    t.leaves[1]->setPreferredWidth(90);
    pass();
    EXPECT_EQ(LayoutRebuild::lastLaidOut(), 3);
    pass();
    EXPECT_EQ(CanvasUpdateRegistry::lastLayoutRebuilds(), 0);
}

TEST_F(LayoutTest, ImmediateRebuildGivesExactlyTheDeferredRects) {
    Canvas* canvas = overlayCanvas("Canvas");
    Tree deferred = makeTree(canvas->transform(), 5, 6);
    Tree immediate = makeTree(canvas->transform(), 5, 6);
    pass();
    EXPECT_EQ(shapes(deferred), shapes(immediate));
    // Changes to single leaves: laid out by chain in one tree, whole in the other.
    for (int step = 0; step < 4; ++step) {
        const std::size_t leaf = static_cast<std::size_t>(step * 7 + 1);
        const float w = static_cast<float>(40 + 13 * step);
        deferred.leaves[leaf]->setPreferredWidth(w);
        deferred.leaves[leaf + 2]->setPreferredHeight(w / 2);
        pass();
        CanvasUpdateRegistry::reset();
        immediate.leaves[leaf]->setPreferredWidth(w);
        immediate.leaves[leaf + 2]->setPreferredHeight(w / 2);
        CanvasUpdateRegistry::reset();
        LayoutRebuild::forceRebuildNow(immediate.root);
        SCOPED_TRACE(step);
        EXPECT_EQ(shapes(deferred), shapes(immediate));
    }
    // And the grid really follows its row: 7 cells over the width it got.
    const RectTransform* grid = deferred.all.back()->parentRectTransform();
    const float width = grid->rect().width;
    const int columns = std::max(1, static_cast<int>(std::floor((width + 2 + 0.001f) / 32)));
    const int rows = (7 + columns - 1) / columns;
    EXPECT_NEAR(LayoutSizes::preferredSize(grid, 1), rows * 23 - 3, 1e-4);
}

struct FitCase {
    const char* name;
    AspectFitter::Mode mode;
    float ratio;
    glm::vec2 expected;
};
class AspectFitterTest : public LayoutTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(AspectFitterTest, SizesItsRectToTheRatio) {
    const FitCase& k = GetParam();
    Canvas* canvas = overlayCanvas("Canvas");
    RectTransform* parent = box("Parent", canvas->transform(), {400, 300}, {0.9f, 0.2f});
    RectTransform* child = box("Child", parent, {150, 80}, {0.3f, 0.6f});
    child->setAnchoredPosition({12, -7});
    auto* fit = child->sceneObject()->addComponent<AspectFitter>();
    fit->setAspectRatio(k.ratio);
    fit->setAspectMode(k.mode);
    pass();
    EXPECT_NEAR(child->rect().width, k.expected.x, 1e-3);
    EXPECT_NEAR(child->rect().height, k.expected.y, 1e-3);
    if (k.mode == AspectFitter::Mode::FitInParent || k.mode == AspectFitter::Mode::EnvelopeParent) {
        // Centred on the parent: the rect's centre is the parent's centre.
        const glm::vec2 centre = glm::vec2(child->localPosition()) + child->rect().center();
        EXPECT_NEAR(centre.x, parent->rect().center().x, 1e-3);
        EXPECT_NEAR(centre.y, parent->rect().center().y, 1e-3);
        // The parent grows: the child follows at the next pass.
        parent->setSizeDelta({600, 300});
        pass();
        const float w = k.mode == AspectFitter::Mode::FitInParent ? std::min(600.0f, 300 * k.ratio)
                                                                  : std::max(600.0f, 300 * k.ratio);
        EXPECT_NEAR(child->rect().width, w, 1e-3);
        EXPECT_NEAR(child->rect().height, w / k.ratio, 1e-3);
    }
    pass();
    EXPECT_EQ(CanvasUpdateRegistry::lastLayoutRebuilds(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AspectFitterTest,
    ::testing::Values(FitCase{"None", AspectFitter::Mode::None, 2, {150, 80}},
                      FitCase{"WidthControlsHeight", AspectFitter::Mode::WidthControlsHeight, 2, {150, 75}},
                      FitCase{"HeightControlsWidth", AspectFitter::Mode::HeightControlsWidth, 2, {160, 80}},
                      // 300 * 2 = 600 > 400: the width limits, 400 x 200.
                      FitCase{"FitWide", AspectFitter::Mode::FitInParent, 2, {400, 200}},
                      // 300 * 0.5 = 150 < 400: the height limits, 150 x 300.
                      FitCase{"FitTall", AspectFitter::Mode::FitInParent, 0.5f, {150, 300}},
                      FitCase{"EnvelopeWide", AspectFitter::Mode::EnvelopeParent, 2, {600, 300}},
                      FitCase{"EnvelopeTall", AspectFitter::Mode::EnvelopeParent, 0.5f, {400, 800}}),
    [](const ::testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

} // namespace

namespace {

TEST_F(LayoutTest, GraphicsResizedByTheLayoutLeaveNothingForTheNextUpdate) {
    Canvas* canvas = overlayCanvas("Canvas");
    RectTransform* g = box("Grid", canvas->transform(), {400, 300});
    auto* grid = g->sceneObject()->addComponent<GridLayout>();
    grid->setCellSize({60, 40});
    std::vector<Image*> images;
    for (int i = 0; i < 5; ++i) images.push_back(image("i" + std::to_string(i), g, {7, 9}));
    pass();
    pass();
    grid->setCellSize({70, 30});
    pass();
    // The images were resized and rebuilt in the same update.
    EXPECT_EQ(images[3]->mesh().vertex(2).position.x - images[3]->mesh().vertex(0).position.x, 70);
    pass();
    EXPECT_EQ(CanvasUpdateRegistry::lastLayoutRebuilds(), 0);
    EXPECT_EQ(CanvasUpdateRegistry::lastGraphicRebuilds(), 0);
}

} // namespace
