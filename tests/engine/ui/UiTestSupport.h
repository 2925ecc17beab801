/*
 * Puts the shared UI state into a known condition around a test and builds scenes from short
 * calls. The constructor runs before that of a derived fixture, so a derived fixture can build its
 * objects in its own constructor. The builders hang each object under the parent they are given,
 * and the hit helpers then ask the current event system, so a scene needs one, such as
 * eventSystem() makes, before hits appear.
 */
#pragma once
// Shared set-up of the UI tests: a fresh engine with a 1080 x 1920 screen,
// and builders for canvases and graphics.
#include "engine/input/Input.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/RectTransform.h"
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace uitest {

using namespace engine;
using namespace engine::ui;

inline void resetUi() {
    Input::reset();
    SortingLayer::reset();
    RenderTexture::setActive(nullptr);
}

class UiTest : public vesk::testing::EngineTest {
protected:
    UiTest() {
        resetUi();
        Screen::setResolution(1080, 1920);
    }
    ~UiTest() override {
        // In the destructor, so it also runs when a failed ASSERT leaves the test early, and
        // nothing carries over to the next one.
        vesk::testing::resetEngineState();
        resetUi();
    }

    static SceneObject* rectObject(const std::string& name, Transform* parent = nullptr) {
        SceneObject* so = SceneObject::create<RectTransform>(name);
        if (parent) so->transform()->setParent(parent, false);
        return so;
    }
    static RectTransform* rt(SceneObject* so) { return asRect(so->transform()); }

    // An overlay canvas with a graphic raycaster.
    static Canvas* overlayCanvas(const std::string& name, int sortingOrder = 0) {
        SceneObject* so = rectObject(name);
        auto* c = so->addComponent<Canvas>();
        c->setSortingOrder(sortingOrder);
        so->addComponent<GraphicRaycaster>();
        return c;
    }
    // An image filling its parent, or of the given size at the given anchored position.
    static Image* image(const std::string& name, Transform* parent, glm::vec2 size = {0, 0}, glm::vec2 pos = {0, 0}) {
        SceneObject* so = rectObject(name, parent);
        RectTransform* r = rt(so);
        // A size of (0, 0) stands for "fill the parent": anchors 0..1 with no size delta give the
        // parent's own size. An image of zero size therefore can't be asked for here.
        if (size == glm::vec2(0, 0)) {
            r->setAnchorMin({0, 0});
            r->setAnchorMax({1, 1});
            r->setSizeDelta({0, 0});
        } else {
            r->setSizeDelta(size);
        }
        r->setAnchoredPosition(pos);
        return so->addComponent<Image>();
    }
    static EventSystem* eventSystem() {
        SceneObject* so = SceneObject::create("EventSystem");
        auto* es = so->addComponent<EventSystem>();
        so->addComponent<InputModule>();
        return es;
    }
    static std::vector<RaycastResult> hitsAt(glm::vec2 p) {
        PointerEventData e;
        e.position = p;
        std::vector<RaycastResult> out;
        // Without a current event system the list stays empty, which reads the same as a point
        // that hits nothing.
        if (EventSystem* es = EventSystem::current()) es->raycastAll(e, out);
        return out;
    }
    static std::vector<std::string> hitNames(glm::vec2 p) {
        std::vector<std::string> names;
        // The "?" keeps a hit without an object in the list, so the names stay in step with the
        // hits.
        for (auto& r : hitsAt(p)) names.push_back(r.object() ? r.object()->name() : "?");
        return names;
    }
};

} // namespace uitest
