/*
 * Collects the objects that carry a button component, describes each by path, panel and caption,
 * and sends taps to them. shownButtons builds a fresh list on every call through pathOf and
 * labelOf. press asks clickable itself before it sends anything, so a caller may hand over an
 * object from an earlier list, or null, and gets false when it can no longer be tapped.
 */
#include "Buttons.h"

#include "core/UIBase.h"
#include "ui/controls/ButtonZuzeva.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <memory>

namespace vesk_app {

namespace {

bool isButton(engine::SceneObject* so) {
    return so && (so->getComponent<engine::ui::Button>() || so->getComponent<Client::UI::ButtonZuzeva>());
}

// The caption: the game button's name text when set, else the first shown
// text on or under the button.
std::string labelOf(engine::SceneObject* so) {
    if (auto* z = so->getComponent<Client::UI::ButtonZuzeva>())
        if (auto* t = z->NameText(); t && t->isActiveAndEnabled()) return t->text();
    // Also reached when the game button's own text is missing or inactive. The first active text
    // wins even if it is empty.
    for (auto* t : so->getComponentsInChildren<engine::ui::Text>())
        if (t->isActiveAndEnabled()) return t->text();
    return {};
}

} // namespace

std::string pathOf(engine::SceneObject* so, std::string* panel) {
    std::string path;
    std::string found;
    // Climbs from the object to the root and puts each name in front: "Status", then
    // "UIUpdate(Clone)/Status", then "Canvas/UIUpdate(Clone)/Status". The object itself must not
    // be null.
    for (engine::Transform* t = so->transform(); t; t = t->parent()) {
        auto* obj = t->sceneObject();
        const std::string name = obj ? obj->name() : "?";
        path = path.empty() ? name : name + "/" + path;
        // The walk goes upwards, so the nearest panel with a name is kept and outer ones are
        // ignored.
        if (obj && found.empty())
            if (auto* ui = obj->getComponent<Client::Library::UIBase>(); ui && !ui->m_uiName.empty())
                found = ui->m_uiName;
    }
    // Written even when no panel was found, which clears what the caller's string held.
    if (panel) *panel = found;
    return path;
}

engine::SceneObject* buttonAbove(engine::SceneObject* so) {
    for (engine::Transform* t = so ? so->transform() : nullptr; t; t = t->parent())
        if (isButton(t->sceneObject())) return t->sceneObject();
    return nullptr;
}

std::vector<ShownButton> shownButtons() {
    std::vector<engine::SceneObject*> objects;
    auto& world = engine::World::instance();
    for (auto* b : world.findObjectsOfType<engine::ui::Button>()) objects.push_back(b->sceneObject());
    for (auto* b : world.findObjectsOfType<Client::UI::ButtonZuzeva>()) objects.push_back(b->sceneObject());
    // An object with both kinds of button is in the list twice; sorting by id brings the two
    // entries together, as std::unique drops only neighbours.
    std::sort(objects.begin(), objects.end(),
              [](engine::SceneObject* a, engine::SceneObject* b) { return a->instanceId() < b->instanceId(); });
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    std::vector<ShownButton> out;
    for (auto* so : objects) {
        ShownButton b;
        b.object = engine::Ref<engine::SceneObject>(so);
        b.path = pathOf(so, &b.panel);
        if (b.panel.empty()) b.panel = so->name();
        b.label = labelOf(so);
        out.push_back(std::move(b));
    }
    return out;
}

bool clickable(engine::SceneObject* so) {
    if (!so || so->isDestroyed() || !so->activeInHierarchy()) return false;
    // With both components present, the engine button alone decides.
    if (auto* b = so->getComponent<engine::ui::Button>()) return b->isActive() && b->isInteractable();
    if (auto* z = so->getComponent<Client::UI::ButtonZuzeva>()) return z->isActive();
    return false;
}

bool press(engine::SceneObject* so) {
    if (!clickable(so)) return false;
    engine::Ref<engine::SceneObject> target(so);
    auto e = std::make_shared<engine::ui::PointerEventData>();
    e->button = engine::ui::PointerButton::Left;
    e->eligibleForClick = true;
    e->clickCount = 1;
    using Kind = engine::ui::PointerEventKind;
    for (Kind kind : {Kind::PointerDown, Kind::PointerUp, Kind::PointerClick}) {
        if (!target) break; // a handler destroyed it
        engine::ui::EventDispatch::execute(target.get(), *e, kind);
    }
    // Also true when a handler destroyed the object after the first event, since the tap was
    // begun.
    return true;
}

} // namespace vesk_app
