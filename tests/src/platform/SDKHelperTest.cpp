// The native SDK bridge: outward calls through an injected backend, replies
// and SDK calls delivered by name to "[SDKHelper]", and its Lua face.
#include "PlatformTestUtil.h"

#include "engine/async/Scheduler.h"

#include <thread>

using namespace Client::Library;
using engine::LogLevel;
using engine::native::NativeHost;
using platform_test::PlatformTest;
using platform_test::ScriptedBackend;
using Fields = std::vector<std::string>;

namespace {

class SDKHelperTest : public PlatformTest {
protected:
    void reply(const std::string& text) { NativeHost::deliver("[SDKHelper]", "OnNativeMsg", text); }
    void sdkCall(const std::string& text) { NativeHost::deliver("[SDKHelper]", "OnNativeCall", text); }
    // Records the fields of each callback run.
    SDKHelper::ReplyAction record(std::vector<Fields>& into) {
        return [&into](const Fields& f) { into.push_back(f); };
    }
};

TEST_F(SDKHelperTest, OutwardCallsGoThroughTheBackend) {
    ScriptedBackend sdk;
    sdk.answer = [](const std::string& m, const Fields& args) -> std::optional<std::string> {
        if (m == "channel") return std::string("google");
        if (m == "nothing") return std::nullopt;
        return m + ":" + (args.empty() ? "" : args[0]);
    };
    EXPECT_EQ(SDKHelper::GetProperty("channel", {}), "google");
    EXPECT_EQ(SDKHelper::GetProperty("nothing", {}), std::nullopt) << "a method answering nothing";
    SDKHelper::Call("UploadEvent", {"login", "x"});
    ASSERT_EQ(sdk.calls.size(), 3u);
    EXPECT_EQ(sdk.calls[2].method, "UploadEvent");
    EXPECT_EQ(sdk.calls[2].args, (Fields{"login", "x"}));
    EXPECT_EQ(sdk.backend->activityLookups(), 1) << "the host activity is looked up once";
    auto* helper = SDKHelper::Instance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->sceneObject()->name(), "[SDKHelper]");
}

TEST_F(SDKHelperTest, WithoutANativeLayerEveryCallLogsAndAnswersEmpty) {
    EXPECT_EQ(SDKHelper::GetProperty("zoneTag", {}), "");
    EXPECT_EQ(SDKHelper::GetProperty("zoneTag", {}), "");
    SDKHelper::Call("SplashBegin", {});
    EXPECT_EQ(m_log->count(LogLevel::Error, "no native host layer"), 3) << "each call logs";
}

TEST_F(SDKHelperTest, RepliesReachTheirPendingCallOnce) {
    ScriptedBackend sdk;
    std::vector<Fields> got;
    SDKHelper::CallAsync("VerifyRealName", record(got), {});
    EXPECT_EQ(sdk.count("VerifyRealName"), 1);
    reply("UnrelatedFinished*1");
    EXPECT_TRUE(got.empty());
    reply("VerifyRealNameFinished*18*1");
    reply("VerifyRealNameFinished*20*0");
    ASSERT_EQ(got.size(), 1u) << "the first reply only";
    EXPECT_EQ(got[0], (Fields{"18", "1"}));
    EXPECT_EQ(SDKHelper::Instance()->SubscribedActions(), (Fields{"VerifyRealName"})) << "kept until replaced";

    // Field splitting: outer separators trimmed, inner empty fields kept.
    struct Case {
        const char* replyText;
        Fields fields;
    };
    std::vector<Case> cases = {
        {"AuthFinished", {""}},
        {"AuthFinished*", {""}},
        {"AuthFinished**a**b***", {"a", "", "b"}},
        {"AuthFinished*x*", {"x"}},
    };
    for (auto& c : cases) {
        got.clear();
        SDKHelper::CallAsync("Auth", record(got), {});
        reply(c.replyText);
        ASSERT_EQ(got.size(), 1u) << c.replyText;
        EXPECT_EQ(got[0], c.fields) << c.replyText;
    }
}

TEST_F(SDKHelperTest, ReplyNameMustBeWholeBeforeItsFields) {
    ScriptedBackend sdk;
    std::vector<Fields> got;
    SDKHelper::CallAsync("Pay", record(got), {"order"});
    reply("PayFinishedXyz*1*2");
    reply("PayFinishedAgain");
    EXPECT_TRUE(got.empty()) << "another reply name that starts with this one is not ours";
    reply("PayFinished*order-7");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Fields{"order-7"}));
}

TEST_F(SDKHelperTest, ANewerCallReplacesThePendingOne) {
    ScriptedBackend sdk;
    std::vector<Fields> first, second;
    SDKHelper::CallAsync("VerifyRealName", record(first), {});
    SDKHelper::CallAsync("VerifyRealName", record(second), {});
    reply("VerifyRealNameFinished*18*1");
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
}

TEST_F(SDKHelperTest, ReplyDuringTheCallIsCaughtOneBeforeItIsLost) {
    ScriptedBackend sdk;
    std::vector<Fields> got;
    reply("LoginFinished*early"); // nobody waits yet
    sdk.answer = [&](const std::string& m, const Fields&) -> std::optional<std::string> {
        if (m == "Login") reply("LoginFinished*during");
        return std::string();
    };
    SDKHelper::CallAsync("Login", record(got), {});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Fields{"during"}));
}

TEST_F(SDKHelperTest, AFailedCallFailsItsCallbackAtOnce) {
    // No native layer: the call fails.
    std::vector<Fields> got;
    SDKHelper::CallAsync("VerifyRealName", record(got), {});
    ASSERT_EQ(got.size(), 1u) << "not left waiting for a reply that never comes";
    EXPECT_TRUE(got[0].empty()) << "an empty field list marks the failure";
    EXPECT_TRUE(SDKHelper::Instance()->SubscribedActions().empty());
    reply("VerifyRealNameFinished*18*1");
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(m_log->count(LogLevel::Error, "no native host layer"), 1);
}

TEST_F(SDKHelperTest, DeInitDropsEveryPendingReply) {
    ScriptedBackend sdk;
    std::vector<Fields> got;
    SDKHelper::CallAsync("A", record(got), {});
    SDKHelper::CallAsync("B", record(got), {});
    SDKHelper::Instance()->OnRestart();
    EXPECT_TRUE(SDKHelper::Instance()->SubscribedActions().empty());
    reply("AFinished*1");
    reply("BFinished*1");
    EXPECT_TRUE(got.empty());
    SDKHelper::CallAsync("A", record(got), {});
    reply("AFinished*2");
    EXPECT_EQ(got.size(), 1u) << "the new stream works";
}

TEST_F(SDKHelperTest, CallsFromTheSDKReachTheLuaEntry) {
    ScriptedBackend sdk;
    SDKHelper::Instance();
    lua().run("calls = {} Bridge = { OnNativeCall = function(a) calls[#calls + 1] = a end }");
    linkBridge();
    const char* inputs[] = {
        "LocalAccountLoginCall", "ExitCall", "**PayCall*a*b**", "Call", "ExitCal", "Exit*Call", "", "***"};
    for (const char* in : inputs) sdkCall(in);
    EXPECT_EQ(resultText("return table.concat(calls, '|')"), "LocalAccountLogin*|Exit*|Pay*a*b|*");
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

TEST_F(SDKHelperTest, MessagesFromOtherThreadsArriveOnTheMainThread) {
    ScriptedBackend sdk;
    std::vector<Fields> got;
    std::thread::id seenOn;
    SDKHelper::CallAsync("Scan",
                         [&](const Fields& f) {
                             got.push_back(f);
                             seenOn = std::this_thread::get_id();
                         },
                         {});
    engine::async::Scheduler::instance().attach(*m_runtime);
    std::thread t([] { NativeHost::post("[SDKHelper]", "OnNativeMsg", "ScanFinished*ok"); });
    t.join();
    EXPECT_TRUE(got.empty()) << "nothing runs on the posting thread";
    for (int i = 0; i < 3 && got.empty(); ++i) tick();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Fields{"ok"}));
    EXPECT_EQ(seenOn, std::this_thread::get_id());
}

TEST_F(SDKHelperTest, OfferedToLua) {
    ScriptedBackend sdk;
    sdk.answer = [](const std::string& m, const Fields& args) -> std::optional<std::string> {
        return m + "(" + std::to_string(args.size()) + ")";
    };
    EXPECT_EQ(resultText(R"(
        local S = Client.Library.SDKHelper
        got = nil
        S.CallAsync("VerifyRealName", function(fields) got = fields end, {})
        return S.GetProperty("channel", {"a", "b"}) .. "," .. S.GetProperty("x") .. "," .. S.POSTFIX_MSG
    )"),
              "channel(2),x(0),Finished");
    reply("VerifyRealNameFinished*18*1");
    EXPECT_EQ(resultText("return table.concat(got, ',')"), "18,1");
    resultText(R"(
        Client.Library.SDKHelper.Call("UploadEvent", {"e"})
        local inst = Client.Library.SDKHelper.Instance
        inst:OnNativeMsg("")
        inst:DeInit()
    )");
    EXPECT_EQ(sdk.count("UploadEvent"), 1);
}

} // namespace
