// Drag slots on an overlay canvas: the ghost on the plane of the rect under
// the pointer, the slot under the ghost found by a raycast over all
// raycasters, drops, enter and exit during a drag, focus loss; and the
// scroll view that forwards its drags and position changes.
#include "engine/ui/UiTestSupport.h"

#include "support/engine/LuaScripts.h"

#include "ui/controls/DragZuzeva.h"
#include "ui/controls/ScrollRectZuzeva.h"

#include "engine/runtime/Application.h"
#include "engine/ui/CanvasGroup.h"

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

using namespace uitest;
using Client::UI::DragZuzeva;
using Client::UI::ScrollRectZuzeva;

namespace {

// Slots A (index 7, site 2) at screen (340, 960) and B (index 9, site 4) at
// (740, 960), 100 x 100; a plain image at (540, 1400); the ghost, an image
// of its own, under the canvas. B holds a child image.
class DragSlots : public UiTest, public vesk::testing::LuaStateScripts {
protected:
    // Ghost and slots share one canvas, and both slots name the same ghost. Whether that ghost is
    // active is what the tests read as a drag in progress.
    DragSlots() {
        eventSystem();
        canvas = overlayCanvas("Canvas");
        a = slot("A", {-200, 0}, 7, 2);
        b = slot("B", {200, 0}, 9, 4);
        child = image("BIcon", b->transform(), {40, 40});
        // The canvas centre is at screen (540, 960), so an offset of -440 puts this image at y =
        // 520, where the first test points to find a hit that is no slot.
        plain = image("Plain", canvas->transform(), {100, 100}, {0, -440});
        ghost = image("Ghost", canvas->transform(), {50, 50})->sceneObject();
        // A z other than 0 makes it visible that OnBeginDrag takes over the z of the drag plane:
        // the first test expects the ghost at z = 0.
        ghost->transform()->setLocalPosition({0, 0, -30});
        ghost->setActive(false);
        a->m_dragObject = Ref<SceneObject>(ghost);
        b->m_dragObject = Ref<SceneObject>(ghost);
        // Both slots write into one list, so a test can check the order of calls across slots.
        // Each entry carries the id and site passed to the callback, which may belong to a
        // different slot from the one that reports.
        for (DragZuzeva* s : {a, b}) {
            s->DragStart = [this] { calls.push_back("start"); };
            s->Draging = [this](int id, int site) {
                calls.push_back("over " + std::to_string(id) + "/" + std::to_string(site));
            };
            s->DragEnd = [this] { calls.push_back("end"); };
            s->Drop = [this](int id, int site) {
                calls.push_back("drop " + std::to_string(id) + "/" + std::to_string(site));
            };
            s->PointerEnter = [this](int id, int site) {
                calls.push_back("enter " + std::to_string(id) + "/" + std::to_string(site));
            };
            s->PointerExit = [this] { calls.push_back("exit"); };
        }
        // Raycasts go by graphic depth, which the canvas update of a frame assigns; without this
        // tick the first OnDrag could miss the slots.
        tick();
    }
    // The position is relative to the canvas centre: {200, 0} gives screen (740, 960). The index
    // and site set here are the two numbers the callbacks report.
    DragZuzeva* slot(const std::string& name, glm::vec2 pos, int index, int site) {
        Image* img = image(name, canvas->transform(), {100, 100}, pos);
        auto* s = img->sceneObject()->addComponent<DragZuzeva>();
        s->index = index;
        s->siteIndex = site;
        return s;
    }
    // The two inputs act separately: over names the rect whose plane the ghost follows, while the
    // position feeds the raycast that looks for a slot. The drag object stays empty, so a test of
    // enter or exit has to set it.
    static PointerEventData at(float x, float y, SceneObject* over) {
        PointerEventData e(EventSystem::current());
        e.position = {x, y};
        e.pointerEnter = Ref<SceneObject>(over);
        return e;
    }

    Canvas* canvas = nullptr;
    DragZuzeva* a = nullptr;
    DragZuzeva* b = nullptr;
    Image* child = nullptr;
    Image* plain = nullptr;
    SceneObject* ghost = nullptr;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(DragSlots, TheGhostFollowsThePointerAndReportsTheSlotUnderIt) {
    auto e = at(340, 960, a->sceneObject());
    a->OnBeginDrag(e);
    ASSERT_TRUE(ghost->activeSelf());
    EXPECT_EQ(ghost->transform()->siblingIndex(), canvas->transform()->childCount() - 1) << "drawn on top";
    // OnBeginDrag adds the group, as the ghost had none, and turns its raycast blocking off.
    // Otherwise the ghost, drawn on top at the pointer, would be the first hit and hide the slot
    // below it.
    ASSERT_NE(ghost->getComponent<CanvasGroup>(), nullptr);
    EXPECT_FALSE(ghost->getComponent<CanvasGroup>()->blocksRaycasts());
    EXPECT_EQ(ghost->transform()->position(), glm::vec3(340, 960, 0)) << "the plane's z: the slot's own world position";
    ASSERT_EQ(calls, std::vector<std::string>{"start"});

    // The point is 5 off B's centre on both axes, so the checks show that the ghost follows the
    // pointer and does not snap to the slot.
    auto over = at(745, 955, b->sceneObject());
    a->OnDrag(over);
    EXPECT_FLOAT_EQ(ghost->transform()->position().x, 745);
    EXPECT_FLOAT_EQ(ghost->transform()->position().y, 955);
    EXPECT_EQ(calls.back(), "over 9/4");
    EXPECT_EQ(a->lastId(), 9);
    EXPECT_EQ(a->dragPlane(), rt(b->sceneObject()));

    // Over a plain image: no slot, the id falls to 0, nothing is told.
    auto onPlain = at(540, 520, plain->sceneObject());
    a->OnDrag(onPlain);
    EXPECT_EQ(a->lastId(), 0);
    EXPECT_EQ(calls.size(), 2u);
    // Back over A (the slot the drag started from), then over empty space:
    // no hit at all leaves the id as it was.
    auto back = at(330, 960, a->sceneObject());
    a->OnDrag(back);
    EXPECT_EQ(calls.back(), "over 7/2");
    auto empty = at(100, 100, nullptr);
    a->OnDrag(empty);
    EXPECT_EQ(a->lastId(), 7);
    EXPECT_EQ(calls.size(), 3u);

    // The event goes in as a pointer because an end may come without one: the script test passes
    // nil.
    a->OnEndDrag(&empty);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_EQ(a->lastId(), 0);
    EXPECT_EQ(calls.back(), "end");
    a->OnEndDrag(&empty);
    EXPECT_EQ(calls.size(), 4u) << "a second end finds the ghost inactive";
}

// The rect under the pointer lies at z = 50 and turned 30 degrees: the
// ghost lands on that plane's x and y, keeps its own z and takes the plane's
// world rotation.
TEST_F(DragSlots, TheGhostTakesThePlaneOfTheRectUnderThePointer) {
    // This rect has no graphic, so a raycast cannot hit it. It matters only as the object under
    // the pointer, which supplies the plane.
    SceneObject* tilted = rectObject("Tilted", canvas->transform());
    rt(tilted)->setSizeDelta({300, 300});
    tilted->transform()->setLocalPosition({0, 0, 50});
    const glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    tilted->transform()->setLocalRotation(turn);
    auto e = at(340, 960, a->sceneObject());
    a->OnBeginDrag(e);
    // Read after OnBeginDrag, which itself moves the ghost onto the slot's plane. From here on, a
    // drag over the rect at z = 50 must leave this value alone.
    const float z = ghost->transform()->position().z;
    auto d = at(600, 1000, tilted);
    a->OnDrag(d);
    EXPECT_FLOAT_EQ(ghost->transform()->position().x, 600);
    EXPECT_FLOAT_EQ(ghost->transform()->position().y, 1000);
    EXPECT_FLOAT_EQ(ghost->transform()->position().z, z);
    const glm::quat r = ghost->transform()->rotation();
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(r, turn)), 1.0f, 1e-5f);
}

TEST_F(DragSlots, ASlotThatMayNotMoveOrHasNoGhostStartsNothing) {
    // With isMove off the begin does not show the ghost, and the drag and end that follow stay
    // silent too, since no drag was opened.
    a->isMove = false;
    auto e = at(340, 960, a->sceneObject());
    a->OnBeginDrag(e);
    a->OnDrag(e);
    a->OnEndDrag(&e);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_TRUE(calls.empty());
    // B may still move, so here the empty ghost reference alone is what prevents the start.
    b->m_dragObject = Ref<SceneObject>();
    b->OnBeginDrag(e);
    EXPECT_TRUE(calls.empty());
}

// A ghost that already has a group keeps it: with blocks-raycasts on, the
// ghost itself is the first hit of the drag's raycast. Held under a slot
// drawn after B (index 5, site 1), it makes that slot the one found over B.
TEST_F(DragSlots, AGhostsOwnCanvasGroupIsKept) {
    // The carrier's own image is at screen (540, 1560), far from the pointer at (740, 960). It can
    // be found there only through the ghost that hangs under it.
    DragZuzeva* carrier = slot("Carrier", {0, 600}, 5, 1);
    ghost->transform()->setParent(carrier->transform(), false);
    // A new CanvasGroup blocks raycasts, and OnBeginDrag changes the flag only on a group it adds
    // itself. An owner that supplies a group therefore decides whether the ghost can be hit.
    ghost->addComponent<CanvasGroup>();
    auto e = at(740, 960, b->sceneObject());
    a->OnBeginDrag(e);
    EXPECT_TRUE(ghost->getComponent<CanvasGroup>()->blocksRaycasts());
    tick(); // the canvas update gives the shown ghost its depth
    // Makes sure of the setup before the drag: if the ghost were not the first hit, B would be
    // found and the 5/1 below would prove nothing.
    ASSERT_EQ(hitNames({740, 960}).front(), "Ghost");
    a->OnDrag(e);
    EXPECT_EQ(a->lastId(), 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "over 5/1"}));
}

TEST_F(DragSlots, DropsAndEnterExitReportTheSlotOnlyDuringADrag) {
    auto onChild = at(740, 960, child->sceneObject());
    // A drop is reported although the ghost is inactive and the event has no drag object; those
    // two conditions apply to enter and exit.
    b->OnDrop(onChild);
    EXPECT_EQ(calls.back(), "drop 9/4") << "a drop on a child image reports its slot";
    // Enter and exit need both a drag object in the event and a visible ghost. First only the
    // object is there, then both, and at the end only the ghost.
    onChild.pointerDrag = Ref<SceneObject>(a->sceneObject());
    b->OnPointerEnter(onChild);
    b->OnPointerExit(onChild);
    EXPECT_EQ(calls.size(), 1u) << "no drag in progress: the ghost is inactive";
    auto e = at(340, 960, a->sceneObject());
    a->OnBeginDrag(e);
    b->OnPointerEnter(onChild);
    EXPECT_EQ(calls.back(), "enter 9/4");
    b->OnPointerExit(onChild);
    EXPECT_EQ(calls.back(), "exit");
    onChild.pointerDrag = Ref<SceneObject>();
    b->OnPointerEnter(onChild);
    EXPECT_EQ(calls.back(), "exit") << "without a drag object nothing is told";
}

TEST_F(DragSlots, LosingFocusEndsADragOnce) {
    auto e = at(340, 960, a->sceneObject());
    a->OnBeginDrag(e);
    // The slot ends its drag by itself on focus loss. The ghost is hidden by then, so the end that
    // arrives later through OnEndDrag is not told a second time.
    Application::setFocused(false);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "end"}));
    a->OnEndDrag(&e);
    // Focus has to be regained before it can be lost again further down. Regaining it adds no
    // call.
    Application::setFocused(true);
    EXPECT_EQ(calls.size(), 2u);
    // A disabled slot no longer listens.
    a->OnBeginDrag(e);
    a->setEnabled(false);
    // B shares the ghost and listens for focus as well, so it is disabled too; left listening, it
    // could hide the ghost and spoil the check on A.
    b->setEnabled(false);
    Application::setFocused(false);
    EXPECT_TRUE(ghost->activeSelf());
    Application::setFocused(true);
}

TEST_F(DragSlots, ScriptsReachEveryMember) {
    lua().setGlobal("a", a);
    lua().setGlobal("b", b);
    lua().setGlobal("ghost", ghost);
    // Events are shared pointers so that the script can hold them. Unlike the C++ helper, this one
    // also fills in the drag object, without which b's enter and exit would stay silent.
    lua().function("at", [](float x, float y, SceneObject* over) {
        auto e = std::make_shared<PointerEventData>(EventSystem::current());
        e->position = {x, y};
        e->pointerEnter = Ref<SceneObject>(over);
        e->pointerDrag = Ref<SceneObject>(over);
        return e;
    });
    // The order matters: OnBeginDrag shows the ghost, which opens the way for b's enter and exit.
    // The new index 11 and site 5 appear in a's report as well, so values written by a script
    // reach the slot lookup.
    check(R"(
        local n = {}
        a.DragStart = function() n[#n + 1] = 'start' end
        a.Draging = function(id, site) n[#n + 1] = 'over ' .. id .. '/' .. site end
        a.DragEnd = function() n[#n + 1] = 'end' end
        b.Drop = function(id, site) n[#n + 1] = 'drop ' .. id .. '/' .. site end
        b.PointerEnter = function(id, site) n[#n + 1] = 'enter ' .. id .. '/' .. site end
        b.PointerExit = function() n[#n + 1] = 'exit' end
        assert(a.DragStart and a.Draging and a.DragEnd and b.Drop and b.PointerEnter and b.PointerExit)
        assert(a.index == 7 and a.siteIndex == 2 and a.isMove)
        b.index = 11
        b.siteIndex = 5
        assert(a.m_dragObject == ghost)
        a:OnBeginDrag(at(340, 960, a.gameObject))
        a:OnDrag(at(740, 960, b.gameObject))
        b:OnPointerEnter(at(740, 960, b.gameObject))
        b:OnPointerExit(at(740, 960, b.gameObject))
        b:OnDrop(at(740, 960, b.gameObject))
        a:OnEndDrag(nil)
        assert(table.concat(n, ',') == 'start,over 11/5,enter 11/5,exit,drop 11/5,end', table.concat(n, ','))
        a.isMove = false
        a.m_dragObject = nil
        assert(a.m_dragObject == nil and not a.isMove)
    )");
}

namespace {
// A forwarding scroll view of 600 x 1000 with a 600 x 2000 content hanging
// from its top (see the engine's scroll view tests for the geometry).
class ForwardingScroll : public UiTest, public vesk::testing::LuaStateScripts {
protected:
    // The settings give one axis and a known range: 2000 of content in a view of 1000, so the
    // content can move up by 1000 before it reaches its end.
    ForwardingScroll() {
        eventSystem();
        canvas = overlayCanvas("Canvas");
        SceneObject* v = rectObject("View", canvas->transform());
        rt(v)->setSizeDelta({600, 1000});
        view = v->addComponent<ScrollRectZuzeva>();
        content = rt(rectObject("Content", v->transform()));
        // Anchors and pivot at the top centre make an anchored y of 0 the top position, and
        // scrolling down the content raises y.
        content->setAnchorMin({0.5f, 1});
        content->setAnchorMax({0.5f, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({600, 2000});
        view->setContent(content);
        view->setHorizontal(false);
        // One callback serves two sources. A forwarded drag carries its event, while a change of
        // position comes with null, and that is how a handler tells them apart.
        view->DragAction = [this](PointerEventData* e) { calls.push_back(e ? "drag" : "moved"); };
        view->DragEndAction = [this](PointerEventData* e) { calls.push_back(e ? "end" : "end?"); };
        tick();
        // Setting up the content may already have reported a position, so the list is emptied
        // after the first frame.
        calls.clear();
    }
    Canvas* canvas = nullptr;
    ScrollRectZuzeva* view = nullptr;
    RectTransform* content = nullptr;
    std::vector<std::string> calls;
};
} // namespace

TEST_F(ForwardingScroll, DragsAreForwardedAfterTheViewsOwnStepAndInertiaKeepsReporting) {
    PointerEventData e;
    e.position = {540, 960};
    double ys[1] = {0};
    // Replaces the fixture's handler to note where the content is at the moment of the call, which
    // a check made after onDrag could not tell.
    view->DragAction = [&](PointerEventData* ev) {
        calls.push_back(ev ? "drag" : "moved");
        ys[0] = content->anchoredPosition().y;
    };
    view->onBeginDrag(e);
    e.position = {540, 1060};
    // The pointer goes up by 100, from 960 to 1060, and the content follows by the same 100.
    view->onDrag(e);
    EXPECT_EQ(ys[0], 100) << "the view moved before the script heard of it";
    tick(0.1);
    view->onEndDrag(e);
    // The first "drag" comes from onBeginDrag, which also reports through DragAction. The "moved"
    // belongs to the frame ticked while the drag is still held.
    EXPECT_EQ(calls, (std::vector<std::string>{"drag", "drag", "moved", "end"}));
    calls.clear();
    ticks(5, 0.1);
    EXPECT_EQ(calls, std::vector<std::string>(5, "moved")) << "inertia after release";
}

TEST_F(ForwardingScroll, DestroyedItTakesBackOnlyItsOwnListener) {
    // Fetched while the view exists, because the listeners are counted and invoked after it has
    // been destroyed.
    auto event = view->onValueChanged();
    int others = 0;
    event->addListener([&](glm::vec2) { ++others; });
    ASSERT_EQ(event->listenerCount(), 2);
    // The immediate form runs the view's cleanup inside the call, so the count can be checked
    // without a frame in between. Had its listener stayed, the invoke below would add "moved" to
    // calls.
    engine::destroyImmediate(view);
    EXPECT_EQ(event->listenerCount(), 1);
    event->invoke({0, 0});
    EXPECT_EQ(others, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ForwardingScroll, ScriptsReachEveryMember) {
    lua().setGlobal("v", view);
    lua().function("at", [](float x, float y) {
        auto e = std::make_shared<PointerEventData>();
        e->position = {x, y};
        return e;
    });
    // No frame runs between these calls, so the list holds forwarded events only and no 'moved'.
    check(R"(
        local n = {}
        v.DragAction = function(e) n[#n + 1] = e and 'drag' or 'moved' end
        v.DragEndAction = function(e) n[#n + 1] = 'end' end
        assert(v.DragAction and v.DragEndAction and v.content ~= nil)
        v:OnBeginDrag(at(540, 960))
        v:OnDrag(at(540, 1000))
        v:OnEndDrag(at(540, 1000))
        assert(table.concat(n, ',') == 'drag,drag,end', table.concat(n, ','))
    )");
}

TEST_F(DragSlots, AClonedSlotKeepsItsSettingsButNotTheCallbacks) {
    // Code that clones a slot has to assign the callbacks again, or the copy stays silent. Both
    // slots also go on sharing one ghost, as the reference still points at the same object.
    DragZuzeva* copy = engine::instantiate(*b, canvas->transform());
    EXPECT_EQ(copy->index, 9);
    EXPECT_EQ(copy->siteIndex, 4);
    EXPECT_EQ(copy->m_dragObject.get(), ghost);
    EXPECT_FALSE(copy->DragStart);
    EXPECT_FALSE(copy->Drop);
}

TEST_F(DragSlots, ASlotWithNoCanvasAboveStartsNoDrag) {
    SceneObject* loose = rectObject("Loose");
    auto* s = loose->addComponent<DragZuzeva>();
    // Ghost and callback are both set, so the missing canvas is the only thing that can stop this
    // drag.
    s->m_dragObject = Ref<SceneObject>(ghost);
    s->DragStart = [this] { calls.push_back("start"); };
    auto e = at(540, 960, loose);
    s->OnBeginDrag(e);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_TRUE(calls.empty());
}
