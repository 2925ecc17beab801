// Raycast targets: a catcher that draws nothing yet is hit, a catcher that
// passes pointer events on to the objects under it (in ranking order,
// never to itself or the event's own target), an image that ignores taps
// on nearly transparent pixels; and all of them from Lua.
#include "engine/ui/UiTestSupport.h"

#include "support/engine/LuaScripts.h"

#include "ui/views/RaycastTargets.h"

#include "engine/lua/Lua.h"
#include "engine/render/Sprite.h"

#include <functional>

using namespace uitest;

namespace {

// Checks which objects a pointer position hits and which of them a catcher passes its events on
// to. Recorder components on the canvas objects append to one shared list, so a test can compare
// the order of calls across several objects as well as their number. The fixture stacks three
// overlay canvases and prepares one event aimed at their common spot; tests then call the
// catcher's handlers directly, from C++ or Lua, instead of moving a pointer. The list outlives
// each test, so the fixture's constructor empties it.
std::vector<std::string> g_log;

// Writes each event as "object:event", so an entry such as "Button:down" tells both the receiver
// and the kind.
class Recorder : public UIBehaviour,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerClickHandler {
public:
    void note(const char* what) { g_log.push_back(sceneObject()->name() + ":" + what); }
    void handlePointerDown(PointerEventData&) override { note("down"); }
    void handlePointerUp(PointerEventData&) override { note("up"); }
    void handlePointerEnter(PointerEventData&) override { note("enter"); }
    void handlePointerExit(PointerEventData&) override { note("exit"); }
    void handlePointerClick(PointerEventData&) override { note("click"); }
};

class RaycastTargets : public UiTest, public vesk::testing::LuaStateScripts {
protected:
    RaycastTargets() {
        g_log.clear();
        eventSystem();
        // Three canvases, each giving at most one hit: the catcher on top,
        // the event's own target under it, a button at the bottom (and one
        // in the catcher's parent, which is not re-sent to).
        Canvas* top = overlayCanvas("Top", 2);
        Canvas* mid = overlayCanvas("Mid", 1);
        Canvas* low = overlayCanvas("Low", 0);
        SceneObject* so = rectObject("Catcher", top->transform());
        rt(so)->setSizeDelta({400, 400});
        catcher = so->addComponent<Penetrat4Raycast>();
        // Would write "Top:" entries if an event climbed from the catcher to its parent; no
        // expected list has one.
        top->sceneObject()->addComponent<Recorder>();
        current = image("Current", mid->transform(), {300, 300});
        current->sceneObject()->addComponent<Recorder>();
        button = image("Button", low->transform(), {300, 300});
        button->sceneObject()->addComponent<Recorder>();
        tick();
        e.position = {540, 960};
        // Set by hand, since no real raycast fills this event. The catcher leaves this object out
        // when it passes events on, which is why Current is missing from most of the lists below.
        e.pointerCurrentRaycast.gameObject = Ref<SceneObject>(current->sceneObject());
    }
    Penetrat4Raycast* catcher;
    Image* current;
    Image* button;
    PointerEventData e;
};

} // namespace

TEST_F(RaycastTargets, AnEmptyCatcherHasNoMeshAndIsStillHit) {
    // No vertices in the mesh or the draw record, so the hit below cannot depend on anything
    // drawn.
    EXPECT_EQ(catcher->mesh().vertexCount(), 0);
    EXPECT_EQ(catcher->drawRecord().vertexCount(), 0);
    EXPECT_TRUE(catcher->raycastTarget());
    EXPECT_EQ(hitNames({540, 960}), (std::vector<std::string>{"Catcher", "Current", "Button"}));
}

TEST_F(RaycastTargets, PassThroughReSendsInOrderToTheOthersOnly) {
    // The flag is off by default, and the event then ends at the catcher.
    catcher->OnPointerDown(e);
    EXPECT_TRUE(g_log.empty()) << "penetrat off swallows";
    catcher->penetrat = true;
    struct Case {
        std::function<void(Penetrat4Raycast&, PointerEventData&)> handler;
        std::vector<std::string> want;
    };
    // A press sends enter before down, and an exit sends up after exit, so one call gives two
    // entries. Up, click and enter are passed on alone.
    const Case cases[] = {
        {[](Penetrat4Raycast& p, PointerEventData& ev) { p.OnPointerDown(ev); }, {"Button:enter", "Button:down"}},
        {[](Penetrat4Raycast& p, PointerEventData& ev) { p.OnPointerUp(ev); }, {"Button:up"}},
        {[](Penetrat4Raycast& p, PointerEventData& ev) { p.OnPointerClick(ev); }, {"Button:click"}},
        {[](Penetrat4Raycast& p, PointerEventData& ev) { p.OnPointerEnter(ev); }, {"Button:enter"}},
        {[](Penetrat4Raycast& p, PointerEventData& ev) { p.OnPointerExit(ev); }, {"Button:exit", "Button:up"}},
    };
    for (const Case& c : cases) {
        g_log.clear();
        c.handler(*catcher, e);
        EXPECT_EQ(g_log, c.want);
    }
    // Without a current target, the object under the catcher gets it too, in ranking order.
    e.pointerCurrentRaycast.gameObject = Ref<SceneObject>();
    g_log.clear();
    // Mid has sorting order 1 and Low 0, so Current comes before Button.
    catcher->OnPointerClick(e);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Current:click", "Button:click"}));
}

TEST_F(RaycastTargets, AnIrregularImageIgnoresNearlyTransparentPixels) {
    // Left half alpha 25/255 (below 0.1), right half 26/255 (0.102).
    auto tex = std::make_shared<Texture2D>(4, 2);
    // These are the nearest steps of 1/255 on either side of the 0.1 threshold: 25/255 is about
    // 0.098 and 26/255 about 0.102. Columns 0 and 1 get the lower value, 2 and 3 the higher.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) tex->setPixel(x, y, Color(1, 1, 1, (x < 2 ? 25 : 26) / 255.0f));
    button->setSprite(Sprite::fromTexture(tex));
    button->sceneObject()->addComponent<IrregularImageClick>();
    // Adding the component does not change the image at once; the threshold arrives with the next
    // tick, so the hits must be tested after it.
    EXPECT_EQ(button->alphaHitTestMinimumThreshold(), 0.0f) << "set before the first frame";
    tick();
    EXPECT_FLOAT_EQ(button->alphaHitTestMinimumThreshold(), 0.1f);
    // 100 to the left of the middle falls in the fainter half and 100 to the right in the other.
    // Only Button is counted, because the objects above it are hit as well.
    auto names = hitNames({540 - 100, 960});
    EXPECT_EQ(std::count(names.begin(), names.end(), "Button"), 0);
    names = hitNames({540 + 100, 960});
    EXPECT_EQ(std::count(names.begin(), names.end(), "Button"), 1);
}

TEST_F(RaycastTargets, ScriptsReachTheCatchers) {
    auto* empty = rectObject("Empty", catcher->transform())->addComponent<Empty4Raycast>();
    auto* irregular = button->sceneObject()->addComponent<IrregularImageClick>();
    lua().setGlobal("catcher", catcher);
    lua().setGlobal("empty", empty);
    lua().setGlobal("irregular", irregular);
    // Lua gets its own copy of the fixture's event, held by shared pointer, with the position and
    // the current target already filled in.
    auto event = std::make_shared<PointerEventData>(e);
    lua().setGlobal("event", event);
    check(R"(
        assert(empty.raycastTarget and empty.mesh.vertexCount == 0)
        assert(irregular.enabled)
        assert(catcher.penetrat == false)
        catcher.penetrat = true
        catcher:OnPointerDown(event)
        catcher:OnPointerUp(event)
        catcher:OnPointerClick(event)
        catcher:OnPointerEnter(event)
        catcher:OnPointerExit(event)
    )");
    // The script's assignment landed in the C++ object, not just in a Lua-side value.
    EXPECT_TRUE(catcher->penetrat);
    // Seven entries from five calls, as down and exit give two each. Current is absent because the
    // copied event still names it as the target.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click",
                                               "Button:enter", "Button:exit", "Button:up"}));
}
