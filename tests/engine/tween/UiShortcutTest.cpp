// Shortcuts of rect transforms, graphics, canvas groups, filled images,
// materials and cameras: values stepped on the manual clock, the object as
// the tween's target, absent objects refused.
#include "TweenFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine::tween;
using engine::SceneObject;
using engine::ui::RectTransform;
using tween_test::TweenTest;

namespace {

// Each test gets a child rect under a 200 x 100 parent and runs shortcut tweens on it or on
// components added to it. The shortcuts are wrapped in linear(), so expected values are plain
// fractions of the way. Values are checked on the object itself, and the tween's target is what
// ties it to that object for lookup and killing.
class UiShortcuts : public TweenTest {
protected:
    UiShortcuts() {
        parent = SceneObject::create<RectTransform>("parent")->transform();
        auto* r = static_cast<RectTransform*>(parent);
        r->setSizeDelta({200, 100});
        SceneObject* so = SceneObject::create<RectTransform>("child");
        so->transform()->setParent(parent, false);
        rect = static_cast<RectTransform*>(so->transform());
    }
    // Linear, half-way after two frames of a quarter second, at the end after four.
    template <typename P>
    P linear(P t) {
        // Taking and returning the handle lets a call be wrapped in place, whether or not the
        // result is kept.
        t->setEase(Ease::Linear);
        return t;
    }
    engine::Transform* parent = nullptr;
    RectTransform* rect = nullptr;
};

TEST_F(UiShortcuts, AnchoredPositionAndSizeDelta) {
    rect->setAnchoredPosition({10, 20});
    auto a = linear(tweenAnchoredPosition(rect, {30, 60}, 1));
    auto s = linear(tweenSizeDelta(rect, {200, 300}, 1));
    // Half of the way from (10, 20) to (30, 60) is (20, 40), and the size is half-way from 100 to
    // 200 and from 100 to 300.
    ticks(2);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 20);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 40);
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, 150); // from the default 100 x 100
    EXPECT_FLOAT_EQ(rect->sizeDelta().y, 200);
    ticks(2);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(30, 60));
    EXPECT_EQ(rect->sizeDelta(), glm::vec2(200, 300));
    EXPECT_EQ(a->target(), rect);
    EXPECT_EQ(s->target(), rect);
}

TEST_F(UiShortcuts, OneAxisKeepsTheOtherAsItIsAtEachStep) {
    rect->setAnchoredPosition({10, 20});
    linear(tweenAnchoredPositionY(rect, 100, 1));
    tick(0.25);
    // Only x is changed, y being passed back as it is. A tween that remembered the whole position
    // from its start would put x back to 10 at its next step.
    rect->setAnchoredPosition({-5, rect->anchoredPosition().y}); // moved by someone else
    ticks(3);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(-5, 100));

    linear(tweenAnchoredPosition3D(rect, {1, 2, 3}, 1));
    ticks(4);
    EXPECT_EQ(rect->anchoredPosition3D(), glm::vec3(1, 2, 3));
    // A 2D position has axes 0 and 1 only, so axis 2 is refused with an exception.
    EXPECT_THROW(tweenAnchoredPositionAxis(rect, 2, 0, 1), std::invalid_argument);
}

TEST_F(UiShortcuts, ColourAndFadeOfAGraphic) {
    auto* image = rect->sceneObject()->addComponent<engine::ui::Image>();
    image->setColor({1, 0, 0, 1});
    // All four channels move together: red goes from 1 to 0, green from 0 to 1 and alpha from 1 to
    // 0.5, which makes 0.75 half-way.
    linear(tweenColor(image, {0, 1, 0, 0.5f}, 1));
    ticks(2);
    EXPECT_FLOAT_EQ(image->color().r, 0.5f);
    EXPECT_FLOAT_EQ(image->color().g, 0.5f);
    EXPECT_FLOAT_EQ(image->color().a, 0.75f);
    ticks(2);
    EXPECT_FLOAT_EQ(image->color().g, 1);

    // A fade moves alpha only: a tint set meanwhile stays.
    auto f = linear(tweenFade(image, 0, 1));
    tick(0.25);
    // Hands the current alpha back, so this write changes the tint without disturbing the fade in
    // progress.
    image->setColor({0.2f, 0.3f, 0.4f, image->color().a});
    ticks(3);
    EXPECT_FLOAT_EQ(image->color().r, 0.2f);
    EXPECT_FLOAT_EQ(image->color().b, 0.4f);
    EXPECT_FLOAT_EQ(image->color().a, 0);
    EXPECT_EQ(f->target(), image);
}

TEST_F(UiShortcuts, CanvasGroupFillAmountMaterialAndCamera) {
    auto* group = rect->sceneObject()->addComponent<engine::ui::CanvasGroup>();
    auto* image = rect->sceneObject()->addComponent<engine::ui::Image>();
    auto* camera = SceneObject::create("cam")->addComponent<engine::Camera>();
    camera->setOrthographicSize(5);
    // The tweens get the raw pointer only, so the test holds the material for as long as they run.
    auto material = std::make_shared<engine::Material>();
    material->setFloat("_Dissolve", 0);
    material->setColor("_FlashColor", {1, 1, 1, 1});

    linear(tweenFade(group, 0, 1));
    linear(tweenFillAmount(image, 0.5f, 1));
    linear(tweenMaterialFloat(material.get(), "_Dissolve", 1, 1));
    linear(tweenMaterialColor(material.get(), "_FlashColor", {1, 1, 1, 0}, 1));
    linear(tweenOrthoSize(camera, 3, 1));
    ticks(2);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    // The fill runs from its default of 1 down to 0.5, so half-way is 0.75.
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(material->getFloat("_Dissolve"), 0.5f);
    EXPECT_FLOAT_EQ(material->getColor("_FlashColor").a, 0.5f);
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 4);
    EXPECT_TRUE(engine().isTweening(material.get()));

    // Killing by target reaches each object's own tweens only.
    EXPECT_EQ(engine().kill(group), 1);
    ticks(2);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(material->getFloat("_Dissolve"), 1);
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 3);
}

TEST_F(UiShortcuts, ADestroyedGraphicEndsItsTween) {
    auto* image = rect->sceneObject()->addComponent<engine::ui::Image>();
    auto t = linear(tweenFade(image, 0, 1));
    tick(0.25);
    // Nobody kills the tween here; it has to notice that its target is gone. From this line on the
    // image pointer must not be used, while t may still be asked for its state.
    engine::destroy(rect->sceneObject());
    ticks(4); // would touch the freed image
    EXPECT_FALSE(t->isActive());
}

TEST_F(UiShortcuts, AbsentObjectsAreRefused) {
    EXPECT_THROW(tweenAnchoredPosition(nullptr, {}, 1), std::invalid_argument);
    EXPECT_THROW(tweenSizeDelta(nullptr, {}, 1), std::invalid_argument);
    EXPECT_THROW(tweenColor(nullptr, {}, 1), std::invalid_argument);
    // tweenFade is overloaded for graphics and canvas groups, so a bare nullptr would be ambiguous
    // and the cast picks the overload to test.
    EXPECT_THROW(tweenFade(static_cast<engine::ui::Graphic*>(nullptr), 0, 1), std::invalid_argument);
    EXPECT_THROW(tweenFade(static_cast<engine::ui::CanvasGroup*>(nullptr), 0, 1), std::invalid_argument);
    EXPECT_THROW(tweenFillAmount(nullptr, 0, 1), std::invalid_argument);
    EXPECT_THROW(tweenMaterialFloat(nullptr, "_X", 0, 1), std::invalid_argument);
    EXPECT_THROW(tweenOrthoSize(nullptr, 0, 1), std::invalid_argument);
    // A refused call must leave nothing behind, so no tween may be active after all these
    // exceptions.
    EXPECT_EQ(engine().activeCount(), 0);
}

} // namespace
