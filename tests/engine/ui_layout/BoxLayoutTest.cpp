// Horizontal and vertical layouts by hand: controlled sizes from layout
// elements (flexible room, squeezing between min and preferred), fixed-size
// children placed by the child alignment, force expand.
#include "LayoutTestSupport.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/layout/BoxLayout.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutRebuild.h"
#include "engine/ui/layout/LayoutSizes.h"

using namespace layouttest;

namespace {

LayoutElement* element(RectTransform* r, float minW, float prefW, float flexW, float prefH = -1) {
    auto* e = r->sceneObject()->addComponent<LayoutElement>();
    e->setMinWidth(minW);
    e->setPreferredWidth(prefW);
    e->setFlexibleWidth(flexW);
    e->setPreferredHeight(prefH);
    return e;
}

struct Row {
    RectTransform* group;
    HorizontalLayout* layout;
    RectTransform *a, *b, *c;
};

Row row(Canvas* canvas, float width) {
    Row r;
    r.group = box("Row", canvas->transform(), {width, 100}, {0.7f, 0.25f});
    r.layout = r.group->sceneObject()->addComponent<HorizontalLayout>();
    r.layout->setPadding({10, 20, 5, 15});
    r.layout->setSpacing(8);
    r.layout->setChildControlWidth(true);
    r.layout->setChildControlHeight(true);
    r.layout->setChildForceExpandWidth(false);
    r.layout->setChildForceExpandHeight(false);
    r.layout->setChildAlignment(ChildAlignment::MiddleRight);
    r.a = box("A", r.group, {1, 1}, {0.1f, 0.9f});
    r.b = box("B", r.group, {1, 1});
    r.c = box("C", r.group, {1, 1});
    element(r.a, 50, 100, -1, 50);
    element(r.b, 30, 60, 1);
    element(r.c, -1, 40, -1);
    return r;
}

TEST_F(LayoutTest, HorizontalGivesRoomBeyondPreferredToFlexibleChildren) {
    Row r = row(overlayCanvas("Canvas"), 400);
    pass();
    // Preferred 30 + 100 + 60 + 40 + 2 * 8 = 246; the 154 left go to B.
    EXPECT_NEAR(topLeft(r.a).x, 10, 1e-4);
    EXPECT_NEAR(r.a->rect().width, 100, 1e-4);
    EXPECT_NEAR(topLeft(r.b).x, 118, 1e-4);
    EXPECT_NEAR(r.b->rect().width, 214, 1e-4);
    EXPECT_NEAR(topLeft(r.c).x, 340, 1e-4);
    EXPECT_NEAR(r.c->rect().width, 40, 1e-4);
    // Cross axis: A is clamp(80, 0, 50) = 50 high, centred in the 30 left: 5 + 15.
    EXPECT_NEAR(r.a->rect().height, 50, 1e-4);
    EXPECT_NEAR(topLeft(r.a).y, -20, 1e-4);
    // No height preference: 0 high, at 5 + 80 * 0.5.
    EXPECT_NEAR(r.c->rect().height, 0, 1e-4);
    EXPECT_NEAR(topLeft(r.c).y, -45, 1e-4);
    EXPECT_FLOAT_EQ(r.layout->preferredWidth(), 246);
    EXPECT_FLOAT_EQ(r.layout->minWidth(), 126);
    EXPECT_FLOAT_EQ(r.layout->flexibleWidth(), 1);
    EXPECT_FLOAT_EQ(r.layout->preferredHeight(), 70);
}

TEST_F(LayoutTest, HorizontalSqueezesBetweenMinAndPreferred) {
    Row r = row(overlayCanvas("Canvas"), 200);
    pass();
    // t = (200 - 126) / (246 - 126) = 37 / 60.
    const double t = 37.0 / 60.0;
    EXPECT_NEAR(r.a->rect().width, 50 + 50 * t, 1e-3);
    EXPECT_NEAR(r.b->rect().width, 30 + 30 * t, 1e-3);
    EXPECT_NEAR(r.c->rect().width, 40 * t, 1e-3);
    EXPECT_NEAR(topLeft(r.b).x, 10 + 50 + 50 * t + 8, 1e-3);
    EXPECT_NEAR(topLeft(r.c).x + r.c->rect().width, 180, 1e-3);
}

TEST_F(LayoutTest, VerticalPlacesFixedChildrenInExpandedCellsByAlignment) {
    Canvas* canvas = overlayCanvas("Canvas");
    RectTransform* group = box("Column", canvas->transform(), {300, 400}, {0.2f, 0.6f});
    auto* layout = group->sceneObject()->addComponent<VerticalLayout>();
    layout->setPadding({6, 2, 12, 4});
    layout->setSpacing(5);
    RectTransform* a = box("A", group, {50, 40});
    RectTransform* b = box("B", group, {80, 60}, {0.9f, 0.1f});
    pass();
    // Upper left: 279 spare, 139.5 per expanded cell; children keep their size at the cell's top.
    EXPECT_NEAR(topLeft(a).y, -12, 1e-4);
    EXPECT_NEAR(topLeft(b).y, -(12 + 179.5 + 5), 1e-4);
    EXPECT_NEAR(topLeft(a).x, 6, 1e-4);
    EXPECT_EQ(b->rect().size(), glm::vec2(80, 60));
    layout->setChildAlignment(ChildAlignment::LowerCenter);
    pass();
    EXPECT_NEAR(topLeft(a).y, -(12 + 139.5), 1e-4);
    EXPECT_NEAR(topLeft(b).y, -336, 1e-4);
    // Cross axis: a 292 wide room, each child centred in it.
    EXPECT_NEAR(topLeft(a).x, 127, 1e-4);
    EXPECT_NEAR(topLeft(b).x, 112, 1e-4);
    // Without force expand the column as a whole sits at the bottom.
    layout->setChildForceExpandHeight(false);
    pass();
    EXPECT_NEAR(topLeft(b).y, -(400 - 4 - 60), 1e-4);
    EXPECT_NEAR(topLeft(a).y, -(400 - 4 - 60 - 5 - 40), 1e-4);
}

} // namespace

namespace {

TEST_F(LayoutTest, TheHigherPrioritySourceWinsEvenWithTheSmallerValue) {
    Canvas* canvas = overlayCanvas("Canvas");
    RectTransform* inner = box("Inner", canvas->transform(), {10, 10});
    // The group offers 2 * 40 + 6 = 86 wide (minimum and preferred) at
    // priority 0; the element minimum 10 and preferred 20 at priority 1.
    auto* h = inner->sceneObject()->addComponent<HorizontalLayout>();
    h->setSpacing(6);
    box("a", inner, {40, 5});
    box("b", inner, {40, 5});
    auto* e = inner->sceneObject()->addComponent<LayoutElement>();
    e->setMinWidth(10);
    e->setPreferredWidth(20);
    LayoutRebuild::forceRebuildNow(inner);
    EXPECT_FLOAT_EQ(h->preferredWidth(), 86);
    EXPECT_FLOAT_EQ(LayoutSizes::preferredSize(inner, 0), 20);
    // Equal priorities: the larger value.
    e->setLayoutPriority(0);
    EXPECT_FLOAT_EQ(LayoutSizes::preferredSize(inner, 0), 86);
    // No value from the element: the group's.
    e->setLayoutPriority(1);
    e->setPreferredWidth(-1);
    EXPECT_FLOAT_EQ(LayoutSizes::preferredSize(inner, 0), 86);
    // The minimum lifts the preferred size.
    e->setMinWidth(120);
    EXPECT_FLOAT_EQ(LayoutSizes::preferredSize(inner, 0), 120);
}

} // namespace

namespace {

TEST_F(LayoutTest, TextsOfferTheirPreferredSizeAndReLayoutWhenTheyChange) {
    Canvas* canvas = overlayCanvas("Canvas");
    RectTransform* rowRect = box("Row", canvas->transform(), {500, 80}, {0.1f, 0.9f});
    auto* row = rowRect->sceneObject()->addComponent<HorizontalLayout>();
    row->setSpacing(10);
    row->setChildControlWidth(true);
    row->setChildControlHeight(true);
    row->setChildForceExpandWidth(false);
    row->setChildForceExpandHeight(false);
    auto text = [&](const std::string& name, const std::string& s) {
        Text* t = box(name, rowRect, {1, 1})->sceneObject()->addComponent<Text>();
        t->setFontSize(20);
        t->setText(s);
        return t;
    };
    // Monospace: each glyph one font size wide, one line 20 high.
    Text* a = text("A", "abc");
    Text* b = text("B", "hello");
    pass();
    EXPECT_NEAR(a->rectTransform()->rect().width, 60, 1e-4);
    EXPECT_NEAR(topLeft(b->rectTransform()).x, 70, 1e-4);
    EXPECT_NEAR(b->rectTransform()->rect().width, 100, 1e-4);
    EXPECT_NEAR(b->rectTransform()->rect().height, a->lineSpacing() * 20, 1e-4);
    // A new text marks the row: it is laid out again at the next pass.
    a->setText("a");
    pass();
    EXPECT_NEAR(a->rectTransform()->rect().width, 20, 1e-4);
    EXPECT_NEAR(topLeft(b->rectTransform()).x, 30, 1e-4);
}

} // namespace

namespace {

TEST_F(LayoutTest, ImagesOfferTheirSpritesNativeSize) {
    Canvas* canvas = overlayCanvas("Canvas");
    RectTransform* rowRect = box("Row", canvas->transform(), {500, 80});
    auto* row = rowRect->sceneObject()->addComponent<HorizontalLayout>();
    row->setChildControlWidth(true);
    row->setChildControlHeight(true);
    row->setChildForceExpandWidth(false);
    row->setChildForceExpandHeight(false);
    Image* img = box("Icon", rowRect, {1, 1})->sceneObject()->addComponent<Image>();
    pass();
    EXPECT_EQ(img->rectTransform()->rect().size(), glm::vec2(0, 0));
    // 64 x 32 pixels at 100 pixels per unit on a canvas of 100 reference pixels per unit.
    img->setSprite(Sprite::fromTexture(std::make_shared<Texture2D>(64, 32)));
    pass();
    EXPECT_EQ(img->rectTransform()->rect().size(), glm::vec2(64, 32));
    canvas->setReferencePixelsPerUnit(50);
    img->setAllDirty();
    pass();
    EXPECT_EQ(img->rectTransform()->rect().size(), glm::vec2(32, 16));
}

} // namespace
