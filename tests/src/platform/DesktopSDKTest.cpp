// The desktop SDK substitutes and the test web view (development builds).
#include "PlatformTestUtil.h"

#if VESK_DEVELOPMENT_BUILD
#include "platform/dev/DevSDKHelper.h"
#include "platform/dev/TestWebView.h"
#include "platform/dev/WindowsSDKHelper.h"

#include "engine/core/SceneObject.h"

using namespace Client::Library;
using engine::LogLevel;
using platform_test::PlatformTest;
using Fields = std::vector<std::string>;

namespace {

class DesktopSDKTest : public PlatformTest {
protected:
    DesktopSDKTest() {
        // The recorder appends every text sent to the bridge to the global table calls.
        lua().run("calls = {} Bridge = { OnNativeCall = function(a) calls[#calls + 1] = a end }");
        linkBridge();
    }
    // Empties the list after joining it, so each use returns only what was sent since the last
    // one, or "" for nothing.
    std::string luaCalls() { return resultText("local s = table.concat(calls, '|') calls = {} return s"); }
};

// A payment text as the game builds it: '*'-fields and ';'-fields.
const std::string PAY = "p0*p1*p2*ORDER-77*p4*600*p6*p7*12*x;y;z;3001;w";

TEST_F(DesktopSDKTest, BothAnswerTheSameActionsWindowsAddsItsDialogs) {
    struct Row {
        const char* action;
        const char* dev;
        const char* windows;
    };
    // The second and third columns hold the text expected on the bridge; an empty one means
    // nothing is sent. Action names are case-sensitive: "Exit" sends an event and "exit" does not.
    std::vector<Row> rows = {
        {"Exit", "Exit*", "Exit*"},
        {"ShowExitDialog", "", "ShowExitDialog*"},
        {"AccountLogin", "LocalAccountLogin*", "LocalAccountLogin*"},
        {"AccountLogout", "", "AccountLogout*"},
        {"exit", "", ""},
        {"Unknown", "", ""},
    };
    for (auto& r : rows) {
        EXPECT_EQ(DevSDKHelper::Call(r.action, {}), "");
        EXPECT_EQ(luaCalls(), r.dev) << "dev " << r.action;
        EXPECT_EQ(WindowsSDKHelper::Call(r.action, {}), "");
        EXPECT_EQ(luaCalls(), r.windows) << "windows " << r.action;
    }
    EXPECT_EQ(DevSDKHelper::Call("zoneTag", {}), "valmora");
    EXPECT_EQ(WindowsSDKHelper::Call("InfoGetFreeDiskSpace", {}), "8192");
    std::string udid = DevSDKHelper::Call("UDID", {});
    EXPECT_EQ(udid, NativeDataWrapper::GUID());
    // Sits between the two reads, so the second helper has to give the same id after the reset.
    engine::Prefs::reset();
    EXPECT_EQ(WindowsSDKHelper::Call("UDID", {}), udid) << "the same install, the same answer";
}

TEST_F(DesktopSDKTest, RealNameRepliesReachAPendingCall) {
    DevSDKHelper::InstallAsBackend();
    std::vector<Fields> got;
    SDKHelper::CallAsync("VerifyRealName", [&](const Fields& f) { got.push_back(f); }, {});
    SDKHelper::CallAsync("AuthRealName", [&](const Fields& f) { got.push_back(f); }, {});
    // Stops the test before got[0] and got[1] are read if a reply did not arrive in time.
    ASSERT_EQ(got.size(), 2u) << "the replies come during the calls";
    EXPECT_EQ(got[0], (Fields{"18", "1"}));
    EXPECT_EQ(got[1], (Fields{"18", "1"}));
}

TEST_F(DesktopSDKTest, BehindTheBridgeTheDeviceDataReadsItsAnswers) {
    WindowsSDKHelper::InstallAsBackend();
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "valmora");
    // Once Init has read the channel file, its zone tag comes before the helper's answer in
    // NativeDataWrapper. SDKHelper::GetProperty asks the helper directly and is not affected.
    builtin("channel", R"({"m_zoneTag":"from-channel-file"})");
    ChannelManager::Instance()->Init();
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "from-channel-file");
    EXPECT_EQ(SDKHelper::GetProperty("zoneTag", {}), "valmora") << "whatever the channel file says";
    EXPECT_EQ(NativeDataWrapper::InfoGetFreeDiskSpace(), 8192);
    EXPECT_EQ(NativeDataWrapper::Channel(), "") << "actions it does not know answer empty";
    SDKHelper::Call("Exit", {});
    EXPECT_EQ(luaCalls(), "Exit*");
}

TEST_F(DesktopSDKTest, GameUpdateOpensWebAddressesOnly) {
    DevSDKHelper::Call("GameUpdate", {"https://store.test/vesk"});
    DevSDKHelper::Call("GameUpdate", {"file:///etc/passwd"});
    WindowsSDKHelper::Call("GameUpdate", {"javascript:alert(1)"});
    // Of the three addresses only the https one is opened; each helper logs an error for the one
    // it refuses.
    EXPECT_EQ(engine::Application::openedUrls(), (std::vector<std::string>{"https://store.test/vesk"}));
    EXPECT_EQ(m_log->count(LogLevel::Error, "GameUpdate refused"), 2);
    // The address is the first field, so an empty list throws instead of being logged as refused.
    EXPECT_THROW(DevSDKHelper::Call("GameUpdate", {}), std::out_of_range);
}

TEST_F(DesktopSDKTest, TestPaymentSendsTheNoticeAndRepliesWithTheOrder) {
    std::vector<GmPayFields> sent;
    std::vector<std::function<void()>> answers;
    // Keeps the callback instead of running it, so the test decides when the server answers. The
    // lambda holds sent and answers by reference, which is why they are declared before the
    // sender.
    vesk::testing::FakeGmPaySender sender([&](const GmPayFields& f, std::function<void()> onAnswered) {
        sent.push_back(f);
        answers.push_back(std::move(onAnswered));
    });
    DevSDKHelper::InstallAsBackend();
    std::vector<Fields> got;
    SDKHelper::CallAsync("Pay", [&](const Fields& f) { got.push_back(f); }, {PAY});
    ASSERT_EQ(sent.size(), 1u);
    // Split at '*' and counted from 0, PAY has the order in field 3, the money in field 5, the pay
    // id in field 8 and "x;y;z;3001;w" in field 9. Split at ';', item 3 of that is 3001.
    EXPECT_EQ(sent[0].activityId, 3001);
    EXPECT_EQ(sent[0].payId, 12);
    EXPECT_EQ(sent[0].orderId, "ORDER-77");
    EXPECT_EQ(sent[0].money, 600);
    EXPECT_TRUE(got.empty()) << "the reply waits for the server's answer";
    answers[0]();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Fields{"ORDER-77"}));

    // Short or non-numeric texts fail and send nothing.
    std::vector<std::string> bad = {"a*b*c", "p0*p1*p2*O*p4*600*p6*p7*12*x;y;z", "p0*p1*p2*O*p4*six*p6*p7*12*x;y;z;1",
                                    "p0*p1*p2*O*p4*600*p6*p7*12*x;y;z;1.5"};
    // In turn: only three '*' fields, no fourth ';' item, "six" as the money, and 1.5 where a
    // whole number is needed.
    for (auto& text : bad) EXPECT_THROW(WindowsSDKHelper::Call("Pay", {text}), std::exception) << text;
    EXPECT_THROW(WindowsSDKHelper::Call("Pay", {}), std::exception);
    // The count is still 1, so the fields are checked before anything is sent.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(DesktopSDKTest, TestPaymentWithoutAnHttpServiceSendsNothing) {
    // No fake sender is in place here. The call logs one error and returns without throwing.
    DevSDKHelper::Call("Pay", {PAY});
    EXPECT_EQ(m_log->count(LogLevel::Error, "no HTTP service"), 1);
}

TEST_F(DesktopSDKTest, OfferedToLua) {
    // From Lua the field table may be left out, and a nil action gives "" like an unknown one.
    EXPECT_EQ(resultText(R"(
        local D, W = Client.Library.DevSDKHelper, Client.Library.WindowsSDKHelper
        return D.Call("zoneTag", {}) .. "," .. W.Call("InfoGetFreeDiskSpace") .. "," .. D.Call(nil) .. "," ..
            W.Call("ShowExitDialog", {})
    )"),
              "valmora,8192,,");
    EXPECT_EQ(luaCalls(), "ShowExitDialog*");
}

TEST_F(DesktopSDKTest, TestWebViewShowsWebPagesOnly) {
    struct Case {
        const char* url;
        std::vector<std::string> loaded;
    };
    // An empty list means that nothing may be loaded. "httpfoo" shows that beginning with "http"
    // is not enough, and the space in the first address has to become %20.
    std::vector<Case> cases = {
        {"https://help.test/a page", {"https://help.test/a%20page"}},
        {"http://help.test/", {"http://help.test/"}},
        {"httpfoo://x", {}},
        {"file:///etc/passwd", {}},
        {"", {}},
    };
    for (auto& c : cases) {
        auto* go = engine::SceneObject::create("web");
        auto* view = go->addComponent<TestWebView>();
        view->m_url = c.url;
        // The view is created during the tick and takes m_url as it is then, so the address has to
        // be set first.
        tick();
        auto* web = view->m_webViewObject.get();
        // The view exists, initialized and visible, for refused addresses too; only the load is
        // skipped.
        ASSERT_NE(web, nullptr) << c.url;
        EXPECT_TRUE(web->initialized());
        EXPECT_TRUE(web->visible());
        EXPECT_EQ(web->margins().top, 0);
        EXPECT_EQ(web->loadedUrls(), c.loaded) << c.url;
    }
    // Two, not three: the empty address loads nothing but is not logged as refused.
    EXPECT_EQ(m_log->count(LogLevel::Error, "TestWebView refused"), 2);
    auto* go = engine::SceneObject::create("lua-web");
    auto* view = go->addComponent<TestWebView>();
    lua().setGlobal("view", view);
    resultText(R"(view.m_url = "https://from.lua/")");
    tick();
    EXPECT_EQ(view->m_webViewObject->loadedUrls(), (std::vector<std::string>{"https://from.lua/"}));
    // Scripts see visible as a property and loadedUrls as a list that starts at 1.
    resultText(R"(
        local web = view.m_webViewObject
        assert(web.visible == true)
        assert(#web.loadedUrls == 1 and web.loadedUrls[1] == "https://from.lua/")
    )");
}

} // namespace
#endif
