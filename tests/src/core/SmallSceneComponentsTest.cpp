// Small scene components: the pointer-event relay (driven by real taps and
// from Lua), the screenshot tool and the signal with a text parameter.
#include "core/EventTriggerListener.h"
#include "core/Screenshot.h"
#include "core/SignalEmitterWithParam.h"
#include "engine/core/FileUtil.h"
#include "engine/input/Input.h"
#include "engine/lua/Lua.h"
#include "engine/render/Camera.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
using namespace engine::ui;
using Client::Library::EventTriggerListener;

namespace {
class SmallComponents : public vesk::testing::EngineTest {
protected:
    SmallComponents() {
        Input::reset();
        RenderTexture::setActive(nullptr);
        Screen::setResolution(1080, 1920);
    }
    ~SmallComponents() override {
        vesk::testing::resetEngineState();
        Input::reset();
    }
    // A full-screen image on an overlay canvas, with an event system.
    SceneObject* screenImage() {
        SceneObject* es = SceneObject::create("EventSystem");
        es->addComponent<EventSystem>();
        es->addComponent<InputModule>();
        SceneObject* canvas = SceneObject::create<RectTransform>("Canvas");
        canvas->addComponent<Canvas>();
        canvas->addComponent<GraphicRaycaster>();
        SceneObject* img = SceneObject::create<RectTransform>("Img");
        img->transform()->setParent(canvas->transform(), false);
        auto* rt = asRect(img->transform());
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({1, 1});
        rt->setSizeDelta({0, 0});
        img->addComponent<Image>();
        tick();
        return img;
    }
    void tap(glm::vec2 p) {
        Input::injectTouch(0, TouchPhase::Began, p);
        Input::injectTouch(0, TouchPhase::Ended, p);
        ticks(2);
    }
};
} // namespace

TEST_F(SmallComponents, ListenerGetTwiceGivesTheSameListener) {
    SceneObject* go = SceneObject::create("Go");
    EventTriggerListener* a = EventTriggerListener::Get(go);
    EXPECT_EQ(EventTriggerListener::Get(go), a);
    EXPECT_EQ(go->getComponents<EventTriggerListener>().size(), 1u);
}

TEST_F(SmallComponents, ListenerCallsItsCallbacksAndNotTheTriggerEntries) {
    SceneObject* img = screenImage();
    EventTriggerListener* l = EventTriggerListener::Get(img);
    std::vector<std::string> seen;
    // The entries of the three relayed kinds never run; others (enter) do.
    for (PointerEventKind kind :
         {PointerEventKind::PointerClick, PointerEventKind::PointerDown, PointerEventKind::PointerUp})
        l->entry(kind).addListener(
            [&seen, kind](PointerEventData*) { seen.push_back("entry " + std::to_string(static_cast<int>(kind))); });
    l->entry(PointerEventKind::PointerEnter).addListener([&](PointerEventData*) { seen.push_back("enter entry"); });
    tap({540, 960}); // no callbacks: nothing, and none of the relayed kinds' entries
    EXPECT_EQ(seen, (std::vector<std::string>{"enter entry"}));
    seen.clear();
    l->onPointerDown = [&](PointerEventData* e) {
        seen.push_back("down " + std::to_string(static_cast<int>(e->position.x)));
    };
    l->onPointerUp = [&](PointerEventData*) { seen.push_back("up"); };
    l->onPointerClick = [&](PointerEventData* e) { seen.push_back("click " + std::to_string(e->clickCount)); };
    tap({300, 400});
    EXPECT_EQ(seen, (std::vector<std::string>{"enter entry", "down 300", "up", "click 1"}));
}

TEST_F(SmallComponents, LuaGetsTheListenerAndReceivesTheTap) {
    SceneObject* img = screenImage();
    lua::State lua;
    lua.applyBindings();
    lua.setGlobal("img", img);
    lua.run(R"(
        local L = Client.Library.EventTriggerListener
        local l = L.Get(img)
        assert(rawequal(l, L.Get(img)))
        clicks = {}
        l.onPointerClick = function(e) clicks[#clicks + 1] = e.position.x .. "," .. e.position.y end
        l.onPointerDown = function(e) downButton = e.button end
        l.onPointerUp = function(e) ups = (ups or 0) + 1 end
    )");
    tap({100, 200});
    EXPECT_EQ(lua.run("return #clicks, clicks[1], downButton")[1].as<std::string>(), "100.0,200.0");
    EXPECT_EQ(lua.run("return ups")[0].as<int>(), 1);
    EXPECT_EQ(lua.run("return downButton")[0].as<int>(), 0); // Left
    lua.run("Client.Library.EventTriggerListener.Get(img).onPointerClick = nil");
    tap({100, 200});
    EXPECT_EQ(lua.run("return #clicks")[0].as<int>(), 1);
}

TEST_F(SmallComponents, ScreenshotNamesThePictureAfterTheRoleAndWritesAPng) {
    SceneObject* camObj = SceneObject::create("Main Camera");
    camObj->setTag("MainCamera");
    auto* cam = camObj->addComponent<Camera>();
    cam->setClearFlags(Camera::ClearFlags::SolidColor);
    cam->setBackgroundColor(Color(0, 0.5f, 1, 1));
    SceneObject* role = SceneObject::create("Role");
    SceneObject::create("hero_1001_x")->transform()->setParent(role->transform());
    SceneObject* tool = SceneObject::create("Tool");
    auto* shot = tool->addComponent<Screenshot>();
    EXPECT_EQ(shot->_root.get(), role);
    Input::injectKey(KeyCode::S, true);
    tick();
    const std::string path = m_dir.file("persistent/ScreenShot/hero_1001_ci_C.png");
    auto bytes = readFile(path);
    ASSERT_TRUE(bytes) << path;
    auto img = decodePng(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 2048);
    EXPECT_EQ(img->height, 2048);
    // The cleared target: the camera's background colour, opaque.
    EXPECT_EQ(img->rgba[0], 0);
    EXPECT_EQ(img->rgba[1], 128);
    EXPECT_EQ(img->rgba[2], 255);
    EXPECT_EQ(img->rgba[3], 255);
    // The camera is back to the screen and rendered once more.
    EXPECT_EQ(cam->targetTexture(), nullptr);
    EXPECT_EQ(RenderTexture::active(), nullptr);
    EXPECT_EQ(cam->renderCount(), 2);
    // A held key saves once.
    tick();
    EXPECT_EQ(cam->renderCount(), 2);
}

TEST_F(SmallComponents, ScreenshotWithoutARoleChildOrASecondNamePartSavesNothing) {
    SceneObject::create("Main Camera")->setTag("MainCamera");
    World::instance().find("Main Camera")->addComponent<Camera>();
    SceneObject* role = SceneObject::create("Role");
    auto* shot = SceneObject::create("Tool")->addComponent<Screenshot>();
    EXPECT_EQ(shot->SaveScreenshot(), "");
    SceneObject::create("hero")->transform()->setParent(role->transform());
    EXPECT_EQ(shot->SaveScreenshot(), "");
    EXPECT_EQ(m_log->count(LogLevel::Error, "Screenshot"), 2);
    EXPECT_FALSE(std::filesystem::exists(Screenshot::Folder()));
}

TEST_F(SmallComponents, SignalParamAndScreenshotRootAreSeenFromLua) {
    auto signal = std::make_shared<SignalEmitterWithParam>();
    signal->param = "open";
    auto* shot = SceneObject::create("Tool")->addComponent<Screenshot>();
    SceneObject* other = SceneObject::create("Other");
    lua::State lua;
    lua.applyBindings();
    lua.setGlobal("signal", signal);
    lua.setGlobal("shot", shot);
    lua.setGlobal("other", other);
    lua.run(R"(
        assert(signal.param == "open")
        signal.param = "close"
        assert(signal.retroactive == false and signal.emitOnce == false)
        signal.retroactive = true
        signal.emitOnce = true
        assert(shot._root == nil)
        shot._root = other
    )");
    EXPECT_EQ(signal->param, "close");
    EXPECT_TRUE(signal->retroactive);
    EXPECT_TRUE(signal->emitOnce);
    EXPECT_EQ(shot->_root.get(), other);
}
