// What the game-server client takes from the platform services: header
// values, localised error texts through the Lua bridge entry, the SDK's
// "UploadEvent" reports, the handshake texts of the app configuration, and
// the test payment of the development SDK stand-ins.
#include "GameHttpSupport.h"

#include "resources/ConfigUtil.h"
#include "support/framework/InstalledFakes.h"

#include "proto/gm_pay.pb.h"

#include <gtest/gtest.h>

using namespace Client::Library;
using devserver::AnswerSpec;
using devserver::FaultSpec;
using game_test::GameHttpTest;
using game_test::GameServer;
using game_test::RawHttpCapture;

namespace {

// Drives the real client front while the Lua bridge, the update status and the SDK are fakes. A
// test calls bridge() before its first request, then checks what the client asked for in luaCalls
// and what reached the wire or the SDK.
class HttpPlatformTest : public GameHttpTest {
protected:
    // Lua bridge entries as the tests answer them; every call kept.
    void bridge(std::map<std::string, std::string> answers) {
        // The handler outlives this call, so it holds its own copy of the answers and reaches
        // luaCalls through this.
        luaEntries = std::make_unique<vesk::testing::FakeLuaEntries>(
            [this, answers](const std::string& name, const std::optional<std::string>& arg) {
                // An absent argument is kept as "<nil>", which a test can tell from an empty one.
                luaCalls.emplace_back(name, arg.value_or("<nil>"));
                auto it = answers.find(name);
                // A name without a prepared answer gives one empty text, not an absent one.
                return ILuaEntryCaller::TextResults{it == answers.end() ? std::optional<std::string>(std::string())
                                                                        : std::optional<std::string>(it->second)};
            });
    }
    // Names are compared case by case and the first match wins. "<absent>" keeps a header that was
    // not sent apart from one sent empty.
    static std::string header(const RawHttpCapture& c, std::size_t i, const std::string& name) {
        for (const auto& [n, v] : c.headers(i))
            if (n == name) return v;
        return "<absent>";
    }
    std::vector<std::pair<std::string, std::string>> luaCalls;
    // Declared after luaCalls and so destroyed before it: the list the handler writes to still
    // exists while the fake is taken down.
    std::unique_ptr<vesk::testing::FakeLuaEntries> luaEntries;
};

} // namespace

TEST_F(HttpPlatformTest, HeaderValuesComeFromThePlatform) {
    RawHttpCapture capture;
    // One zero byte framed with result 0 is the 18-byte body that reads as code 0, so the capture
    // can answer with success without encrypting anything.
    capture.setAnswer(game_test::frame(0, std::string(1, '\0')));
    bridge({{"GetLanguage", "zh-Hans"}, {"GetAppDataVersion", "data-5"}});
    vesk::testing::FakeUpdateStatus update;
    update.resVersion = "1.0.7";
    update.appVersion = "2.1.0";
    sdk->answers["extraSdkParams"] = "a=b";
    HttpBehaviour* http = frontAt(capture.url());
    // The capture does no handshake, so the 16-byte session key is put in by hand.
    http->Session()->symKey = game_test::toBytes("0123456789abcdef");
    http->HttpRequest("enterGame", param("x"), nullptr, nullptr, nullptr, false, false, 3);
    // Waiting for the request alone would not do: the channel must also have finished with the
    // answer before errorLogs() is counted below.
    ASSERT_TRUE(pumpUntil([&] { return !capture.requests().empty() && !http->GameChannel()->IsInRequest(); }));
    EXPECT_EQ(header(capture, 0, "lan"), "zh-Hans");
    // "version" carries the resource version of the update status, while "ResVersion" below
    // carries the data version that comes from Lua. The distinct values show a mix-up of the two.
    EXPECT_EQ(header(capture, 0, "version"), "1.0.7");
    EXPECT_EQ(header(capture, 0, "appVersion"), "2.1.0");
    EXPECT_EQ(header(capture, 0, "ResVersion"), "data-5");
    // The three bytes of "a=b" (61 3d 62) fill one Base64 group exactly, hence four characters
    // without padding.
    EXPECT_EQ(header(capture, 0, "wuvoSdkParms"), "YT1i") << "Base64 of the SDK's extra parameters";
    EXPECT_EQ(errorLogs(), 0);
}

TEST_F(HttpPlatformTest, EmptyErrorTextsAreLocalisedByCode) {
    GameServer server;
    bridge({{"GetServerErrorLocalStr", "localised"}});
    HttpBehaviour* http = frontAt(server.url());
    ASSERT_TRUE(connect(http));
    std::vector<std::pair<int, std::string>> heard;
    // Both listeners write to one list, so a failure is counted whichever of them hears it.
    http->SetErrorListeners([&](int n, const std::string& t, BoolAction) { heard.emplace_back(n, t); },
                            [&](int n, const std::string& t, BoolAction) { heard.emplace_back(n, t); }, true);
    // Four failures in turn: a body too short to be an answer, an HTTP status, a server error with
    // an empty text, and a server error that brings its own text.
    for (auto answer : {AnswerSpec::Raw(std::string(5, 'x')), AnswerSpec::Http(503), AnswerSpec::Error(931, 2, ""),
                        AnswerSpec::Error(932, 2, "own text")}) {
        server.service().AddFault(FaultSpec{"enterGame", 1, answer});
        // The size is taken before the request, so the wait ends on this round's report and not on
        // an earlier one.
        const auto before = heard.size();
        http->HttpRequest("enterGame", param("x"), nullptr, nullptr, nullptr, false, false, 0);
        ASSERT_TRUE(pumpUntil([&] { return heard.size() > before; }));
    }
    std::vector<std::string> keys;
    // luaCalls also holds the other entries the client called, so the lookups are picked out by
    // name.
    for (const auto& [name, arg] : luaCalls)
        if (name == "GetServerErrorLocalStr") keys.push_back(arg);
    // Four failures but three lookups, as 932 had a text already. The HTTP failure is looked up
    // under 9999, although the listener still hears 503.
    EXPECT_EQ(keys, (std::vector<std::string>{"812", "9999", "931"}));
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].second, "localised");
    EXPECT_EQ(heard[1].first, 503);
    EXPECT_EQ(heard[3].second, "own text");
}

TEST_F(HttpPlatformTest, FailuresOfTheListedOperationsAreReportedToTheSdk) {
    GameServer server;
    HttpBehaviour* http = frontAt(server.url());
    ASSERT_TRUE(connect(http));
    // The last case is the counter-check: an operation outside the list fails in the same way, and
    // its empty code means that no upload is expected.
    const std::pair<std::string, std::string> cases[] = {{"getLoginBroadcast", "1005"},
                                                         {"gameLabLogin", "1006"},
                                                         {"enterGame", "1007"},
                                                         {"other", ""}};
    for (const auto& [op, code] : cases) {
        // The operation itself would echo; the fault added next makes this request fail with 933
        // instead.
        server.service().SetOperation(op, AnswerSpec::Echo());
        server.service().AddFault(FaultSpec{op, 1, AnswerSpec::Error(933, 1, "x")});
        // Clears what the connect or the round before left behind, so the size check counts this
        // failure's uploads.
        sdk->calls.clear();
        bool failed = false;
        http->HttpRequest(
            op, param("x"), nullptr, [&](int, const std::string&) { failed = true; }, nullptr, false, false, 0);
        ASSERT_TRUE(pumpUntil([&] { return failed; })) << op;
        const auto uploads = sdk->callsOf("UploadEvent");
        if (code.empty()) {
            EXPECT_TRUE(uploads.empty()) << op;
        } else {
            ASSERT_EQ(uploads.size(), 1u) << op;
            EXPECT_EQ(uploads[0], (std::vector<std::string>{"ClientWarning", code}));
        }
    }
    // A failed connect is reported as well, under a code of its own. The front is connected
    // already, so this is a second ConnectServer() call, answered with HTTP 500.
    server.service().AddFault(FaultSpec{"firstConnect", 1, AnswerSpec::Http(500)});
    sdk->calls.clear();
    bool failed = false;
    http->ConnectServer(nullptr, [&](int, const std::string&) { failed = true; });
    ASSERT_TRUE(pumpUntil([&] { return failed; }));
    ASSERT_EQ(sdk->callsOf("UploadEvent").size(), 1u);
    EXPECT_EQ(sdk->callsOf("UploadEvent")[0][1], "1001");
}

TEST_F(HttpPlatformTest, HandshakeTextsFromTheAppConfiguration) {
    devserver::GameConfig cfg = devserver::GameConfig::Defaults();
    // The server gets the same two texts as the client's dictionary below, so the connect at the
    // end checks that both sides agree. The salt stays at the server's default, which is what the
    // client must fall back to.
    cfg.texts.connectKey = "Aa1Bb2Cc";
    cfg.texts.certificate = "Zz9Yy8X";
    GameServer server(cfg);
    auto dict = std::make_shared<ConfigUtil::Dictionary>(ConfigUtil::Dictionary::object());
    (*dict)["httpConnectKeyText"] = "Aa1Bb2Cc";
    (*dict)["httpCertificateText"] = "Zz9Yy8X";
    (*dict)["httpIvSalt"] = "much too long";
    // Put in place before the front is created and asked for its texts.
    ConfigUtil::instance()->m_dict = dict;
    ConfigUtil::instance()->m_loaded = true;
    HttpBehaviour* http = frontAt(server.url());
    const HandshakeTexts texts = http->CurrentHandshakeTexts();
    EXPECT_EQ(texts.connectKey, "Aa1Bb2Cc");
    EXPECT_EQ(texts.certificate, "Zz9Yy8X");
    // "much too long" has 13 characters where 4 are required. One bad text falls back by itself,
    // and the two good ones above stay in use.
    EXPECT_EQ(texts.ivSalt, HandshakeTexts::DEFAULT_IV_SALT) << "a text of the wrong length keeps the default";
    EXPECT_EQ(errorLogs("httpIvSalt must be 4 characters long"), 1);
    EXPECT_EQ(errorLogs("much too long"), 0) << "never the value";
    EXPECT_TRUE(connect(http)) << "the server configured with the same texts accepts";
}

TEST_F(HttpPlatformTest, TestPaymentGoesOutAsGmPay) {
    GameServer server;
    HttpBehaviour* http = frontAt(server.url());
    ASSERT_TRUE(connect(http));
    ASSERT_EQ(IGmPaySender::Installed(), http) << "installed when the client front starts";
    bool answered = false;
    // Four different values, so that two swapped fields would show in the decoded message.
    IGmPaySender::Installed()->SendGmPay(GmPayFields{12, 34, "order-56", 78}, [&] { answered = true; });
    ASSERT_TRUE(pumpUntil([&] { return answered; }));
    // The connect went to the same server earlier, so the payment is the last request it has seen.
    const auto seen = server.service().Requests().back();
    EXPECT_EQ(seen.operation, "gmPay");
    vesk::net::GMPayReq req;
    ASSERT_TRUE(req.ParseFromString(seen.message));
    EXPECT_EQ(req.activityid(), 12);
    EXPECT_EQ(req.payid(), 34);
    EXPECT_EQ(req.orderid(), "order-56");
    EXPECT_EQ(req.money(), 78);
    // GmPayFields is given nothing for these two, and they read as the empty text and 0.
    EXPECT_EQ(req.appid(), "");
    EXPECT_EQ(req.paytime(), 0);
    HttpBehaviour::DestroySingleton();
    // The withdrawal may need some frames after the destroy call, so it is polled for.
    EXPECT_TRUE(pumpUntil([] { return !IGmPaySender::Installed(); }, 10))
        << "withdrawn with the front that installed it";
}
