// The update screen as a built-in panel: its template in a temporary
// built-in resources folder, shown by the panel manager, driven through the
// update-screen contract from C++ and from a Lua script, buttons pressed
// through their release handler.
#include "support/framework/FrameworkFixture.h"

#include "platform/NativeDataWrapper.h"
#include "resources/ResourcesUIManager.h"
#include "script/LuaHelper.h"
#include "ui/controls/ButtonZuzeva.h"
#include "update/UIUpdate.h"

#include "engine/lua/Lua.h"
#include "engine/resources/Resources.h"
#include "engine/ui/EventData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Client::Library;
using Client::Library::DownLoader::CMessageBoxInfo;
using Client::Library::DownLoader::ETextType;
using Client::UI::ButtonZuzeva;

namespace {

std::string uiObject(const std::string& name, const std::string& components = "", const std::string& children = "",
                     bool active = true) {
    std::string s = R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
                    R"(, "transform": {"type": "Engine.UI.RectTransform"})";
    if (!components.empty()) s += R"(, "components": [)" + components + "]";
    if (!children.empty()) s += R"(, "children": [)" + children + "]";
    return s + "}";
}

std::string text(int id) { return R"({"id": )" + std::to_string(id) + R"(, "type": "Engine.UI.Text"})"; }
std::string raw(int id) { return R"({"id": )" + std::to_string(id) + R"(, "type": "Engine.UI.RawImage"})"; }
std::string ref(int id) { return R"({"ref": )" + std::to_string(id) + "}"; }

// A button (component id) with its label (text id + 1).
std::string button(const std::string& name, int id) {
    return uiObject(name,
                    R"({"id": )" + std::to_string(id) +
                        R"(, "type": "Client.UI.ButtonZuzeva", "fields": {"m_nameText": )" + ref(id + 1) + "}}",
                    uiObject("Label", text(id + 1)));
}

std::string panelTemplate() {
    const std::string screen = R"({"type": "Client.Library.UIUpdate", "fields": {
        "m_messageBox": )" + ref(10) +
                               R"(, "m_messageContent": )" + ref(11) + R"(,
        "m_cancelBtn": )" + ref(20) +
                               R"(, "m_confirmBtn": )" + ref(30) + R"(, "m_okBtn": )" + ref(40) + R"(,
        "m_processBarObject": )" +
                               ref(50) + R"(, "m_texts": [)" + ref(61) + "," + ref(62) + "," + ref(63) + R"(],
        "m_loadingAnimation": )" +
                               ref(70) + R"(, "m_videoGameObj": )" + ref(90) + R"(, "m_videoBlackMask": )" + ref(91) +
                               R"(,
        "m_BackgroundRawImage": )" +
                               ref(81) + R"(, "m_DisableUpdateRawImage": )" + ref(82) + R"(,
        "m_enableBg": )" + ref(83) +
                               R"(, "m_disableBg": )" + ref(84) + "}}";
    const std::string box =
        R"({"id": 10, "name": "MessageBox", "active": false, "transform": {"type": "Engine.UI.RectTransform"},
        "children": [)" +
        uiObject("Content", text(11)) + "," + button("Cancel", 20) + "," + button("Confirm", 30) + "," +
        button("Ok", 40) + "]}";
    const std::string children =
        box + R"(, {"id": 50, "name": "ProcessBar", "transform": {"type": "Engine.UI.RectTransform"}}, )" +
        uiObject("Line1", text(61)) + "," + uiObject("Line2", text(62)) + "," + uiObject("Start", text(63)) + "," +
        R"({"id": 70, "name": "Loading", "transform": {"type": "Engine.UI.RectTransform"}}, )" +
        uiObject("Bg", raw(81)) + "," + uiObject("DisabledBg", raw(82)) + "," + uiObject("EnableBg", raw(83)) + "," +
        uiObject("DisableBg", raw(84)) +
        R"(, {"id": 90, "name": "Video", "transform": {"type": "Engine.UI.RectTransform"},
        "children": [)" +
        uiObject("Mask", raw(91)) + "]}";
    return R"({"version": 1, "root": {"name": "UIUpdate", "transform": {"type": "Engine.UI.RectTransform"},
        "components": [)" +
           screen + R"(], "children": [)" + children + "]}}";
}

void write(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void press(ButtonZuzeva* button) {
    engine::ui::PointerEventData e;
    button->handlePointerUp(e);
}

class UIUpdateTest : public vesk::testing::FrameworkTest {
protected:
    UIUpdateTest() {
        ResourcesUIManager::ResetSingletonForTests();
        NativeDataWrapper::ResetForTests();
        const auto folder = m_dir.path() / "builtin";
        write(folder / "Prefabs/DefaultCanvas.prefab", R"({"version": 1, "root": {"name": "DefaultCanvas",
            "transform": {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [1280, 720]}},
            "components": [{"type": "Engine.UI.Canvas"}]}})");
        write(folder / "Prefabs/UI/UIUpdate.prefab", panelTemplate());
        engine::Resources::setRoot(folder.string());
        NativeDataWrapper::SetIsEnableUpdate(true);
        screen = dynamic_cast<UIUpdate*>(ResourcesUIManager::instance()->ShowUI("UIUpdate", nullptr));
    }
    ~UIUpdateTest() override {
        LuaHelper::ResetForTests();
        ResourcesUIManager::ResetSingletonForTests();
        NativeDataWrapper::ResetForTests();
        engine::Resources::reset();
    }
    bool active(engine::SceneObject* o) const { return o && o->activeSelf(); }
    template <typename C>
    bool active(const engine::Ref<C>& c) const {
        return c && c->sceneObject()->activeSelf();
    }
    std::string label(const engine::Ref<ButtonZuzeva>& b) const { return b->NameText()->text(); }
    std::string line(ETextType t) const { return screen->m_texts[static_cast<std::size_t>(t)]->text(); }

    UIUpdate* screen = nullptr;
};

TEST_F(UIUpdateTest, StartsWithTheProgressHiddenAndBlankLines) {
    ASSERT_TRUE(screen);
    EXPECT_FALSE(active(screen->m_processBarObject.get()));
    EXPECT_EQ(line(ETextType::EDownText_1), "");
    EXPECT_EQ(line(ETextType::EDownText_2), "");
    EXPECT_FLOAT_EQ(screen->m_videoBlackMask->color().a, 0.0f);
    EXPECT_FALSE(screen->m_showVideo);
    screen->ShowDownLoadUI();
    screen->ShowDownLoadUI();
    EXPECT_TRUE(active(screen->m_processBarObject.get())) << "shown twice stays shown";
}

TEST_F(UIUpdateTest, TwoButtonBoxRunsEachActionOnce) {
    ASSERT_TRUE(screen);
    int ok = 0, cancel = 0;
    auto info = std::make_shared<CMessageBoxInfo>();
    info->m_content = "__STR_CONNECT_ERROR";
    info->m_actionOk = [&] { ++ok; };
    info->m_actionCancel = [&] { ++cancel; };
    info->m_textOk = "重试";
    screen->SetMessageBoxCallBack(info);
    EXPECT_TRUE(active(screen->m_messageBox.get()));
    EXPECT_EQ(screen->m_messageContent->text(), "__STR_CONNECT_ERROR");
    EXPECT_TRUE(active(screen->m_okBtn));
    EXPECT_TRUE(active(screen->m_cancelBtn));
    EXPECT_FALSE(active(screen->m_confirmBtn));
    EXPECT_EQ(label(screen->m_okBtn), "重试");
    EXPECT_EQ(label(screen->m_cancelBtn), "Cancel");
    press(screen->m_okBtn.get());
    EXPECT_FALSE(active(screen->m_messageBox.get()));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);
    screen->SetMessageBoxCallBack(info);
    press(screen->m_okBtn.get());
    EXPECT_EQ(ok, 1) << "an action runs at most once";
    press(screen->m_cancelBtn.get());
    EXPECT_EQ(cancel, 1);
}

TEST_F(UIUpdateTest, OneButtonBoxesAndAnUnknownType) {
    ASSERT_TRUE(screen);
    screen->SetStartCallBack(nullptr, "start");
    EXPECT_TRUE(active(screen->m_confirmBtn));
    EXPECT_FALSE(active(screen->m_okBtn));
    EXPECT_FALSE(active(screen->m_cancelBtn));
    EXPECT_EQ(label(screen->m_confirmBtn), "OK");
    press(screen->m_confirmBtn.get());
    EXPECT_FALSE(active(screen->m_messageBox.get())) << "no action: only hides";

    int started = 0;
    screen->SetStartCallBack([&] { ++started; }, "go");
    auto other = std::make_shared<CMessageBoxInfo>();
    other->m_content = "type 2";
    other->m_showType = 2;
    other->m_actionCenter = [] { ADD_FAILURE() << "a type-2 box wires no button"; };
    screen->SetMessageBoxCallBack(other);
    EXPECT_EQ(screen->m_messageContent->text(), "type 2");
    EXPECT_TRUE(active(screen->m_confirmBtn)) << "the buttons stay as the last box left them";
    EXPECT_FALSE(active(screen->m_okBtn));
    press(screen->m_confirmBtn.get());
    EXPECT_EQ(started, 1) << "and so do their callbacks";
}

TEST_F(UIUpdateTest, TheUpdateFlagChoosesTheLookAndBlanksTheLines) {
    ASSERT_TRUE(screen);
    struct Case {
        bool enabled;
        const char* expected;
    };
    for (const Case c : {Case{true, "12.00/34.00MB"}, Case{false, ""}}) {
        SCOPED_TRACE(c.enabled);
        NativeDataWrapper::SetIsEnableUpdate(c.enabled);
        screen->SetIsEnableUpdate();
        EXPECT_EQ(active(screen->m_loadingAnimation.get()), c.enabled);
        EXPECT_EQ(active(screen->m_BackgroundRawImage), c.enabled);
        EXPECT_EQ(active(screen->m_enableBg), c.enabled);
        EXPECT_EQ(active(screen->m_DisableUpdateRawImage), !c.enabled);
        EXPECT_EQ(active(screen->m_disableBg), !c.enabled);
        screen->SetText(ETextType::EDownText_1, "12.00/34.00MB");
        EXPECT_EQ(line(ETextType::EDownText_1), c.expected);
    }
    screen->m_loadingAnimation = engine::Ref<engine::SceneObject>();
    NativeDataWrapper::SetIsEnableUpdate(true);
    screen->SetIsEnableUpdate(); // a missing loading animation is fine
    EXPECT_TRUE(active(screen->m_enableBg));
}

TEST_F(UIUpdateTest, ScriptsFillABoxAndPressItsButton) {
    ASSERT_TRUE(screen);
    LuaHelper::ResetForTests();
    LuaHelper::Instance()->Init();
    auto& lua = *LuaHelper::Instance()->Env();
    auto g = LuaHelper::Instance()->Global();
    g.set("screen", screen);
    g.set("okButton", screen->m_okBtn.get());
    g.set("centreButton", screen->m_confirmBtn.get());
    try {
        lua.run(R"(
            local D = Client.Library.DownLoader
            assert(D.CMessageBoxInfo.__BUTTON_TEXT_OK == 'OK' and D.CMessageBoxInfo.__BUTTON_TEXT_CANCEL == 'Cancel')
            assert(D.ETextType.EDownText_2 == 1 and D.ETextType.ECount == 3)
            local info = D.CMessageBoxInfo()
            assert(info.m_textCenter == 'OK' and info.m_showType == 0)
            info.m_content = '下载失败'
            info.m_textOk = 'Retry'
            okCount = 0
            info.m_actionOk = function() okCount = okCount + 1 end
            screen:SetMessageBoxCallBack(info)
            assert(okButton.NameText.text == 'Retry')
            okButton.PointerUp(true)
            okButton.PointerUp(true)
            screen:SetText(D.ETextType.EDownText_2, 'words')
            screen.m_showType = 1
            started = false
            screen:SetStartCallBack(function() started = true end, 'go')
            centreButton.PointerUp(true)
        )",
                "screen");
    } catch (const engine::lua::LuaError& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(g.get<int>("okCount"), 1);
    EXPECT_TRUE(g.get<bool>("started"));
    EXPECT_EQ(screen->m_showType(), 1);
    EXPECT_EQ(screen->m_messageContent->text(), "go");
    EXPECT_EQ(line(ETextType::EDownText_2), "words");
}

} // namespace
