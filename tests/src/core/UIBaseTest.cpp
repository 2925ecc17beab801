#include "support/framework/FrameworkFixture.h"

#include "core/UIBase.h"

#include "engine/core/SceneObject.h"

#include <string>
#include <vector>

using namespace Client::Library;

namespace uitest {
struct Plain : UIBase {};
struct Panel : UIBase {
    std::vector<std::string>* trace = nullptr;
    std::vector<std::string> early; // hooks before the trace is set
    void note(const std::string& s) { (trace ? *trace : early).push_back(s); }
    void OnInit() override {
        UIBase::OnInit();
        note("init");
    }
    void OnUnInit() override {
        UIBase::OnUnInit();
        note("uninit");
    }
    void OnShow(const ObjectArrayPtr& args) override {
        UIBase::OnShow(args);
        note("show:" + m_uiName + ":" + std::to_string(args ? args->size() : 0));
    }
    void OnHide() override {
        UIBase::OnHide();
        note("hide");
    }
    void OnClose() override {
        UIBase::OnClose();
        note("close");
    }
};
} // namespace uitest

namespace {
using namespace uitest;
class UIBaseTest : public vesk::testing::FrameworkTest {};

TEST_F(UIBaseTest, APanelThatOverridesNothingCanBeUsed) {
    auto* p = engine::SceneObject::create("plain")->addComponent<Plain>();
    p->m_uiName = "UIPlain";
    p->OnShow(MakeObjectArray(1));
    p->OnHide();
    p->OnShow(nullptr);
    p->OnClose();
    engine::destroy(p->sceneObject());
    tick();
    EXPECT_EQ(m_log->count(engine::LogLevel::Exception), 0);
}

TEST_F(UIBaseTest, HooksRunInTheirLifecycleOrder) {
    std::vector<std::string> trace;
    auto* go = engine::SceneObject::create("panel");
    auto* p = go->addComponent<Panel>();
    EXPECT_EQ(p->early, (std::vector<std::string>{"init"})); // on creation, before any show
    p->trace = &trace;
    p->m_uiName = "UIUpdate";
    p->OnShow(MakeObjectArray(1, 2));
    p->OnHide();
    p->OnShow(nullptr);
    p->OnClose();
    engine::destroy(go);
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"show:UIUpdate:2", "hide", "show:UIUpdate:0", "close", "uninit"}));

    // A panel made on an inactive object is initialised when it first becomes active.
    auto* hidden = engine::SceneObject::create("hidden");
    hidden->setActive(false);
    auto* q = hidden->addComponent<Panel>();
    EXPECT_TRUE(q->early.empty());
    hidden->setActive(true);
    EXPECT_EQ(q->early, (std::vector<std::string>{"init"}));
}

} // namespace
