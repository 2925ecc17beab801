// The built-in panel manager over object templates in a temporary built-in
// resources folder: the default canvas, panels shown, hidden, reused and
// closed in hook order, missing and broken templates, and scripts.
#include "support/framework/FrameworkFixture.h"

#include "resources/ResourcesUIManager.h"

#include "engine/core/Scene.h"
#include "engine/core/Serialized.h"
#include "engine/lua/Lua.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <filesystem>
#include <fstream>

using Client::Library::ObjectArrayPtr;
using Client::Library::ResourcesUIManager;
using Client::Library::UIBase;
using engine::LogLevel;

namespace {

// Writes object templates as JSON into a temporary folder, makes it the root of the built-in
// resources, and drives the panel manager through showing, hiding, closing and losing the canvas.
// The panel component in the main template appends its hooks to the one list returned here, which
// outlives a test, so the fixture clears it first. Destroyed objects go at the end of the frame,
// so the tests call endFrame before they check that something is gone. The last test goes the same
// way from a Lua script.
std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

// A panel that writes each hook it gets.
class RecordingPanel : public UIBase {
public:
    // Filled from the template's "label" field, and already set when OnInit runs: the first entry
    // for UITest is "OnInit test".
    std::string label;
    int shown = 0;
    void OnInit() override {
        UIBase::OnInit();
        hookLog().push_back("OnInit " + label);
    }
    void OnUnInit() override {
        UIBase::OnUnInit();
        hookLog().push_back("OnUnInit " + label);
    }
    void OnShow(const ObjectArrayPtr& args) override {
        UIBase::OnShow(args);
        ++shown;
        // Null args, an empty array and a first value of another type all give "-". The type is
        // compared before the cast because any_cast throws on a mismatch.
        std::string what = args && !args->empty() && args->front().type() == typeid(std::string)
                               ? std::any_cast<std::string>(args->front())
                               : "-";
        hookLog().push_back("OnShow " + m_uiName + " " + what);
    }
    void OnHide() override {
        UIBase::OnHide();
        hookLog().push_back("OnHide " + m_uiName);
    }
    void OnClose() override {
        UIBase::OnClose();
        hookLog().push_back("OnClose " + m_uiName);
    }
};

} // namespace

// The quoted name is what a template gives as the component's "type", so it must match the one in
// kPanel.
VESK_SERIALIZED_COMPONENT(RecordingPanel, "Tests.RecordingPanel", Client::Library::UIBase) {
    fields.add("label", &RecordingPanel::label);
}

namespace {

// The folders are made first because ofstream does not create them. The stream is a temporary, so
// the file is flushed and closed when the statement ends.
void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

const char* kCanvas = R"({"version": 1, "root": {"name": "DefaultCanvas",
    "transform": {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [1280, 720]}},
    "components": [{"type": "Engine.UI.Canvas"}]}})";
// The height of 50 and the position (7, 9) are values that ShowUI is expected to replace, while
// the width of 300 is expected to stay.
const char* kPanel = R"({"version": 1, "root": {"name": "UITest",
    "transform": {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [300, 50], "anchoredPosition": [7, 9, 0]}},
    "components": [{"type": "Tests.RecordingPanel", "fields": {"label": "test"}}],
    "children": [{"name": "Title", "transform": {"type": "Engine.UI.RectTransform"}}]}})";
const char* kPlain = R"({"version": 1, "root": {"name": "UIPlain", "transform": {"type": "Engine.UI.RectTransform"}}})";
// No component is registered under this type name, so the template exists but cannot be built.
const char* kBroken = R"({"version": 1, "root": {"name": "UIBroken", "components": [{"type": "Tests.NoSuchPanel"}]}})";

class PanelManagerTest : public vesk::testing::FrameworkTest {
protected:
    PanelManagerTest() {
        hookLog().clear();
        // The manager is a singleton, so one left from an earlier test is dropped first. The
        // templates and the resource root are in place before the new instance is taken.
        ResourcesUIManager::ResetSingletonForTests();
        folder = m_dir.path() / "builtin";
        write(folder / "Prefabs/DefaultCanvas.prefab", kCanvas);
        write(folder / "Prefabs/UI/UITest.prefab", kPanel);
        write(folder / "Prefabs/UI/UIPlain.prefab", kPlain);
        write(folder / "Prefabs/UI/UIBroken.prefab", kBroken);
        engine::Resources::setRoot(folder.string());
        mgr = ResourcesUIManager::instance();
    }
    ~PanelManagerTest() override {
        ResourcesUIManager::ResetSingletonForTests();
        engine::Resources::reset();
    }
    // The end of the frame, where destruction takes effect.
    void endFrame() { tick(); }
    // Counts hidden panels too, as they stay children of the canvas. GetDefaultCanvas loads a
    // canvas if there is none, so this call can create one.
    int childCount() { return mgr->GetDefaultCanvas()->childCount(); }

    std::filesystem::path folder;
    ResourcesUIManager* mgr = nullptr;
};

TEST_F(PanelManagerTest, TheDefaultCanvasIsLoadedOnceAndSurvivesSceneLoads) {
    engine::Transform* canvas = mgr->GetDefaultCanvas();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sceneObject()->name(), "DefaultCanvas") << "no (Clone) suffix";
    EXPECT_TRUE(canvas->sceneObject()->getComponent<engine::ui::Canvas>());
    mgr->LoadDefaultCanvas();
    EXPECT_EQ(mgr->GetDefaultCanvas(), canvas) << "a live canvas is kept";
    EXPECT_EQ(canvas->sceneObject()->scene(), engine::SceneManager::persistentScene())
        << "marked to survive scene loads";
    // The Ref turns false once the object is destroyed; the plain pointer must not be used after
    // endFrame.
    engine::Ref<engine::Transform> old(canvas);
    mgr->DestroyDefaultCanvas();
    endFrame();
    EXPECT_FALSE(old);
    EXPECT_TRUE(mgr->GetDefaultCanvas()) << "a new canvas after the old one is destroyed";
}

TEST_F(PanelManagerTest, PanelsAreShownHiddenReusedAndClosedInHookOrder) {
    auto args = Client::Library::MakeObjectArray(std::string("first"));
    UIBase* panel = mgr->ShowUI("UITest", args);
    ASSERT_TRUE(panel);
    auto* rec = dynamic_cast<RecordingPanel*>(panel);
    ASSERT_TRUE(rec) << "the template's own panel component";
    EXPECT_EQ(rec->label, "test");
    EXPECT_EQ(panel->m_uiName, "UITest");
    engine::SceneObject* obj = panel->sceneObject();
    EXPECT_EQ(obj->name(), "UITest");
    EXPECT_EQ(obj->transform()->parent(), mgr->GetDefaultCanvas());
    auto* rt = dynamic_cast<engine::ui::RectTransform*>(obj->transform());
    ASSERT_TRUE(rt);
    auto* canvasRect = dynamic_cast<engine::ui::RectTransform*>(mgr->GetDefaultCanvas());
    ASSERT_TRUE(canvasRect);
    // If the canvas were 50 high as well, the next check could not tell the canvas's height from
    // the panel's own.
    ASSERT_NE(canvasRect->sizeDelta().y, 50.0f);
    EXPECT_EQ(rt->sizeDelta(), glm::vec2(300, canvasRect->sizeDelta().y)) << "its own width, the canvas's height";
    EXPECT_EQ(obj->transform()->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(obj->transform()->localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_TRUE(mgr->IsUIExist("UITest"));

    EXPECT_EQ(mgr->ShowUI("UITest", Client::Library::MakeObjectArray(std::string("second"))), panel)
        << "an open panel is shown again, not copied";
    EXPECT_EQ(childCount(), 1);

    // With false the panel is only deactivated and moves to the hidden names; with true, further
    // down, it is destroyed.
    mgr->CloseUI("UITest", false);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_FALSE(mgr->IsUIExist("UITest"));
    EXPECT_EQ(mgr->HiddenUINames(), std::vector<std::string>{"UITest"});
    // Shown again after a close without destruction: the hidden panel comes back.
    EXPECT_EQ(mgr->ShowUI("UITest", nullptr), panel);
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(childCount(), 1) << "retries do not pile up hidden copies";
    EXPECT_TRUE(mgr->HiddenUINames().empty());

    mgr->CloseUI("UITest", true);
    EXPECT_FALSE(mgr->IsUIExist("UITest"));
    endFrame();
    // OnInit comes once for three shows, since the same object is reused. Showing an open panel
    // calls OnShow again with no OnHide between. Closing with destruction gives OnClose and then
    // OnUnInit, without an OnHide. The "-" is from the show with null args.
    EXPECT_EQ(hookLog(),
              (std::vector<std::string>{"OnInit test", "OnShow UITest first", "OnShow UITest second", "OnHide UITest",
                                        "OnShow UITest -", "OnClose UITest", "OnUnInit test"}));
    EXPECT_EQ(childCount(), 0);
    EXPECT_NE(mgr->ShowUI("UITest", nullptr), nullptr) << "a destroyed panel is built anew";
    // The list above has seven entries, 0 to 6, so index 7 is the first hook of the newly built
    // panel.
    EXPECT_EQ(hookLog().at(7), "OnInit test");
}

TEST_F(PanelManagerTest, ATemplateWithoutAPanelGetsAPlainOneAndMissingOnesAreLogged) {
    UIBase* plain = mgr->ShowUI("UIPlain", nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->m_uiName, "UIPlain");
    EXPECT_FALSE(dynamic_cast<RecordingPanel*>(plain));
    mgr->CloseUI("UIPlain", false);
    EXPECT_FALSE(plain->sceneObject()->activeSelf());
    EXPECT_EQ(mgr->ShowUI("UIPlain", nullptr), plain);
    mgr->CloseUI("UIPlain", true);

    EXPECT_EQ(mgr->ShowUI("UIMissing", nullptr), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can't not find prefab:Prefabs/UI/UIMissing"), 1);
    // A template that cannot be built is logged with the same message as one that is missing,
    // under its path without the extension.
    EXPECT_EQ(mgr->ShowUI("UIBroken", nullptr), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can't not find prefab:Prefabs/UI/UIBroken"), 1);
    EXPECT_EQ(mgr->ShowUI("../../outside", nullptr), nullptr) << "names cannot leave the folder";
    // Closing a name that is not open logs the bare name, not the template path.
    mgr->CloseUI("UINotOpen", false);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can't not find prefab:UINotOpen"), 1);
    endFrame();
    EXPECT_EQ(childCount(), 0) << "nothing half built";
}

TEST_F(PanelManagerTest, AfterTheCanvasIsDestroyedThePanelMapIsEmpty) {
    UIBase* panel = mgr->ShowUI("UITest", nullptr);
    ASSERT_TRUE(panel);
    engine::Ref<UIBase> ref(panel);
    // Leaves one panel open and one hidden, so that the checks below cover both name lists.
    mgr->ShowUI("UIPlain", nullptr);
    mgr->CloseUI("UIPlain", false);
    mgr->DestroyDefaultCanvas();
    // Checked before endFrame: the manager forgets its panels at once, while the objects
    // themselves live until the end of the frame.
    EXPECT_FALSE(mgr->IsUIExist("UITest")) << "answers without a canvas";
    mgr->CloseUI("UITest", true);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can't not find prefab:UITest"), 1);
    EXPECT_TRUE(mgr->OpenUINames().empty());
    EXPECT_TRUE(mgr->HiddenUINames().empty());
    endFrame();
    EXPECT_FALSE(ref) << "the panels go with the canvas";
    UIBase* fresh = mgr->ShowUI("UITest", nullptr);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->sceneObject()->transform()->parent(), mgr->GetDefaultCanvas());

    // No canvas template: nothing is shown, and that is logged.
    mgr->DestroyDefaultCanvas();
    endFrame();
    std::filesystem::remove(folder / "Prefabs/DefaultCanvas.prefab");
    // Drops the templates already loaded, so that the canvas has to be read from the file that was
    // just removed.
    engine::Resources::unloadAll();
    EXPECT_EQ(mgr->ShowUI("UITest", nullptr), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can't not find prefab:Prefabs/DefaultCanvas"), 1);
}

TEST_F(PanelManagerTest, ScriptsOpenAndClosePanelsByName) {
    // A Lua state of its own, without the script host; applyBindings is what makes Client.Library
    // available in it.
    engine::lua::State lua;
    lua.applyBindings();
    // A failed assert in the script arrives as a LuaError, and its message becomes the test's
    // failure text.
    try {
        lua.run(R"(
            local M = Client.Library.ResourcesUIManager
            assert(M.__PATH_PREFABS == "Prefabs/" and M.__PREFAB_CANVAS == "DefaultCanvas")
            assert(M.__PATH_CANVAS == "Prefabs/DefaultCanvas")
            local m = M.instance
            local panel = m:ShowUI("UITest", {"from lua", 3})
            assert(panel.m_uiName == "UITest")
            assert(m:IsUIExist("UITest"))
            m:CloseUI("UITest", false)
            assert(not m:IsUIExist("UITest"))
            assert(m:ShowUI("UIMissing", nil) == nil)
            assert(m:GetDefaultCanvas() ~= nil)
            m:LoadDefaultCanvas()
            m:DestroyDefaultCanvas()
        )",
                "test");
    } catch (const engine::lua::LuaError& e) {
        FAIL() << e.what();
    }
    ASSERT_GE(hookLog().size(), 3u);
    // Index 0 is OnInit. The script's "from lua" is not a std::string on arrival, so the panel
    // writes "-".
    EXPECT_EQ(hookLog()[1], "OnShow UITest -") << "script values reach the panel as Lua values";
    EXPECT_EQ(hookLog()[2], "OnHide UITest");
}

} // namespace
