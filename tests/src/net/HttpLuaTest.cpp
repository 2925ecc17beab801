// Lua scripts on the game-server road: the Lua host's environment (the
// framework's bindings and the pb modules), the game-server schema loaded with pb.load,
// requests built with pb.encode and answers read with pb.decode, against the
// devserver's game service.
#include "GameHttpSupport.h"

#include "support/engine/Files.h"
#include "support/framework/LuaHostFixture.h"

#include "net/ExceptionDesp.h"
#include "script/LuaBridge.h"
#include "script/LuaHelper.h"

#include "engine/lua/Lua.h"

#include "proto/gm_pay.pb.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Client::Library;
using devserver::AnswerSpec;
using devserver::FaultSpec;
using game_test::GameHttpTest;
using game_test::GameServer;

namespace {

// Scripts start requests and store what their callbacks receive in the global table results. The
// C++ side then pumps until a Lua expression over that table holds, and checks the values with
// further expressions. One front serves both sides: C++ holds it as http, and scripts reach it as
// Http.Instance.
class HttpLuaTest : public GameHttpTest, public vesk::testing::LuaHost {
protected:
    void SetUp() override {
        // The host must start first, since the schema global and the setup script both need its
        // Lua state.
        startHost();
        ASSERT_NE(LuaHelper::Instance()->Env(), nullptr);
        // The schema is handed over as a Lua string. It is binary, which is fine because Lua
        // strings carry their length and may hold zero bytes.
        lua().setGlobal("SCHEMA", vesk::testing::readText(VESK_PROTO_DESCRIPTOR_SET));
        // These names are globals on purpose: later scripts run as separate chunks and could not
        // see locals of this one.
        ASSERT_EQ(run(R"(
            pb = require "pb"
            assert(pb.load(SCHEMA), "the game-server schema loads")
            Http = Client.Library.HttpBehaviour
            Param = Client.Library.LuaHttpParam
            results = {}
        )"),
                  "");
        http = frontAt(server.url());
        // A real handshake with the devserver, so each test starts with a cookie and keys, and
        // with a request already made to the service.
        ASSERT_TRUE(connect(http));
    }
    // Runs a script; its error message, "" when it ran.
    std::string run(const std::string& script) { return vesk::testing::luaRunError(lua(), script); }
    // Evaluates the expression again while pumping, so it should only read state. Waiting for a
    // field to become non-nil works because results starts empty.
    bool pumpUntilLua(const std::string& expression) {
        return pumpUntil([&] { return luaTrue(expression); });
    }

    GameServer server;
    HttpBehaviour* http = nullptr;
};

} // namespace

TEST_F(HttpLuaTest, ScriptSendsARequestAndReadsTheAnswerAndItsData) {
    // The echo answer returns the request's own bytes, which is why the script decodes the answer
    // as GMPayReq, the type it sent, and not as GMPayResp.
    AnswerSpec echo = AnswerSpec::Echo();
    vesk::net::GMPayResp item;
    item.set_result(17);
    // Each item is key, data, opType and version. The script reads opType 2 from the first and
    // version 6 from the second. The partial serialisation does not insist on required fields, as
    // only result is set.
    echo.datas = {{"pay", item.SerializePartialAsString(), 2, 5}, {"empty", "", 0, 6}};
    echo.sysTblVersion = 9;
    server.service().SetOperation("enterGame", echo);
    // The data listener fills results.first, and the answer callback records whether that had
    // already happened; this is how the order of the two is observed. ServerData is read twice to
    // compare both the arrays and their elements.
    ASSERT_EQ(run(R"(
        local http = Http.Instance
        http:SetDataListeners(function(resp)
            local items = resp.ServerData
            results.count = resp.DataList.Count
            results.first = items[1].key .. "=" .. pb.decode("vesk.net.GMPayResp", items[1].data).result
            results.opType = items[1].opType
            results.version = items[2].version
            results.sameItems = resp.ServerData[1] == items[1]
            results.newArrays = resp.ServerData ~= items
            results.sys = resp.SysTblVersion
            results.hasResp = resp.Resp ~= nil
        end, true)
        local req = pb.encode("vesk.net.GMPayReq", { appId = "app", activityId = 1, payId = 2, money = 30,
            payType = "gm", orderId = "order-9", orderSN = "sn", payTime = 1700000000000 })
        local param = Param.CreateHttpParam(req)
        http:HttpRequest("enterGame", param, function(answer)
            results.answer = pb.decode("vesk.net.GMPayReq", answer.bytes)
            results.dataFirst = results.first ~= nil
        end, nil, nil, false, false, 0)
    )"),
              "");
    ASSERT_TRUE(pumpUntilLua("results.answer ~= nil"));
    EXPECT_TRUE(luaTrue("results.answer.orderId == 'order-9' and results.answer.money == 30"));
    // The value needs more than 32 bits, so this shows that a 64-bit field survives encoding, the
    // round trip and decoding.
    EXPECT_TRUE(luaTrue("results.answer.payTime == 1700000000000"));
    EXPECT_TRUE(luaTrue("results.dataFirst")) << "the data listener hears before the answer";
    EXPECT_TRUE(luaTrue("results.count == 2 and results.first == 'pay=17' and results.opType == 2"));
    EXPECT_TRUE(luaTrue("results.version == 6 and results.sys == 9 and results.hasResp"));
    // Each read of ServerData builds a new Lua array around the same item objects. Items can be
    // compared by identity, the arrays cannot.
    EXPECT_TRUE(luaTrue("results.sameItems and results.newArrays"));
    // The version carried by the answer, 9, is also taken over by the front itself, not just shown
    // in the response record.
    EXPECT_TRUE(luaTrue("Http.Instance.SysTblVersion == 9"));
}

TEST_F(HttpLuaTest, RequestRecordsFromLua) {
    // No bytes and empty bytes are different states: a missing or nil argument gives nil, while ""
    // stays "". The raw literal leaves \0 to Lua, which reads it as one zero byte, so "a\0b" has
    // length 3.
    EXPECT_EQ(run(R"(
        assert(Param.CreateHttpParam().bytes == nil)
        assert(Param.CreateHttpParam(nil).bytes == nil)
        assert(Param().bytes == nil)
        local p = Param.CreateHttpParam("")
        assert(p.bytes == "")
        p.bytes = "a\0b"
        assert(p.bytes == "a\0b" and #p.bytes == 3)
        p.bytes = nil
        assert(p.bytes == nil)
    )"),
              "");
    // Numbers are refused too, although Lua itself would often turn 5 into a string. A table and a
    // surplus argument also raise an error, which run returns as text.
    EXPECT_NE(run("Param.CreateHttpParam(5)"), "");
    EXPECT_NE(run("Param.CreateHttpParam({})"), "");
    EXPECT_NE(run("Param.CreateHttpParam('a', 'b')"), "");
    // The empty record goes out as four zero bytes.
    ASSERT_EQ(run(R"(Http.Instance:HttpRequest("enterGame", Param.CreateHttpParam(""),
                      function(a) results.empty = a.bytes end, nil, nil, true, false, 0))"),
              "");
    ASSERT_TRUE(pumpUntilLua("results.empty ~= nil"));
    EXPECT_TRUE(luaTrue("results.empty == ''"));
    // The latest request is the one to look at, since the handshake from SetUp came before it.
    EXPECT_EQ(server.service().Requests().back().body, std::string(4, '\0'));
}

TEST_F(HttpLuaTest, ResponseRecordsOverAnErrorDescription) {
    // Code 960, an action and a message. The message is not empty, so the listener gets "closed"
    // as it stands.
    AnswerSpec err = AnswerSpec::Error(960, ExceptionDesp::Action_CloseUnionModule, "closed");
    err.version = 33;
    // The fault applies to one request, so the retry below reaches the service's normal answer,
    // which returns the request bytes.
    server.service().AddFault(FaultSpec{"enterGame", 1, err});
    ASSERT_EQ(run(R"(
        local http = Http.Instance
        http:SetDataListeners(function(resp)
            results.dataNil = resp.ServerData == nil
            results.listCount = resp.DataList.Count
            results.resp = resp.Resp
            results.version = resp.Version
        end, true)
        http:SetErrorListeners(function(action, message, onFinished)
            results.action = action
            results.message = message
            results.retry = onFinished
        end, nil, true)
        http:HttpRequest("enterGame", Param.CreateHttpParam("q"), function(a) results.answer = a.bytes end,
                         nil, nil, false, false, 0)
    )"),
              "");
    ASSERT_TRUE(pumpUntilLua("results.action ~= nil"));
    EXPECT_TRUE(luaTrue("results.action == Client.Library.ExceptionDesp.Action_CloseUnionModule"));
    EXPECT_TRUE(luaTrue("results.message == 'closed'"));
    // An error answer still reaches the data listener. There ServerData is nil, while DataList is
    // a real list with Count 0. A nil Resp alone would prove little, as an unset field is nil as
    // well; the version check on the next line shows that the listener ran.
    EXPECT_TRUE(luaTrue("results.dataNil and results.listCount == 0 and results.resp == nil"));
    EXPECT_TRUE(luaTrue("results.version == 33"));
    // The answer callback is held back on failure. It runs after the retry succeeds, with the
    // bytes of the original request.
    EXPECT_TRUE(luaTrue("results.answer == nil"));
    // Lua takes the retry; the request goes again and succeeds.
    ASSERT_EQ(run("results.retry(true)"), "");
    ASSERT_TRUE(pumpUntilLua("results.answer ~= nil"));
    EXPECT_TRUE(luaTrue("results.answer == 'q'"));
    // A record around nothing fails on read.
    EXPECT_NE(run("return Client.Library.LuaHttpResp(nil).Version"), "");
}

TEST_F(HttpLuaTest, ListenerErrorsAreLoggedWithTheirTracebackAndTheChannelGoesOn) {
    // Three callbacks break during the first request: start listener, data listener and answer
    // callback. The second request is made before anything is pumped, so it gets its answer only
    // if the channel carries on after those errors.
    ASSERT_EQ(run(R"(
        local http = Http.Instance
        http:SetRequestListeners(function(hide) error("start listener broke") end,
                                 function(hide) results.finished = (results.finished or 0) + 1 end, true)
        http:SetDataListeners(function(resp) error("data listener broke") end, true)
        http:HttpRequest("enterGame", Param.CreateHttpParam("1"), function(a) error("answer callback broke") end,
                         nil, nil, false, false, 0)
        http:HttpRequest("enterGame", Param.CreateHttpParam("2"), function(a) results.second = a.bytes end,
                         nil, nil, false, false, 0)
    )"),
              "");
    ASSERT_TRUE(pumpUntilLua("results.second ~= nil"));
    // The finish listener has to be called for both requests, whatever the other callbacks raised.
    EXPECT_TRUE(luaTrue("results.second == '2' and results.finished == 2"));
    // Pairs each error text with the prefix of the relay that must log it. The last prefix also
    // names the operation, enterGame.
    const std::pair<const char*, const char*> cases[] = {{"start listener broke", "HttpBehaviour.RequestStarted: "},
                                                         {"data listener broke", "HttpBehaviour.ServerDataReceived: "},
                                                         {"answer callback broke",
                                                          "HttpBehaviour response of enterGame: "}};
    for (const auto& [what, relay] : cases) {
        const auto logs = m_log->messages(engine::LogLevel::Error);
        // Without this flag an error that was never logged would pass unnoticed, because the
        // checks inside the loop run just for matching messages. The two listener errors can match
        // more than once, as both requests trigger them.
        bool found = false;
        for (const auto& m : logs)
            if (m.find(what) != std::string::npos) {
                found = true;
                EXPECT_EQ(m.rfind(relay, 0), 0u) << "logged by the relay that called it: " << m;
                EXPECT_NE(m.find("stack traceback"), std::string::npos) << m;
            }
        EXPECT_TRUE(found) << what;
    }
    EXPECT_FALSE(http->GameChannel()->IsInRequest());
}

TEST_F(HttpLuaTest, AnswerWithoutCallbackIsConsumedSilently) {
    ASSERT_EQ(
        run(R"(Http.Instance:HttpRequest("enterGame", Param.CreateHttpParam("n"), nil, nil, nil, false, false, 0))"),
        "");
    // The count must reach 2 because the handshake in SetUp is a request as well. The idle check
    // is needed too: the service counts a request before its answer has been handled here.
    ASSERT_TRUE(pumpUntil([&] { return server.service().RequestCount() >= 2 && !http->GameChannel()->IsInRequest(); }));
    EXPECT_EQ(http->GameChannel()->LastCode(), 0);
    EXPECT_EQ(http->LastHttpParams().url, "enterGame");
}

TEST_F(HttpLuaTest, PropertiesAndSessionFromLua) {
    // An assert that fails makes run return its message, so the comparison with "" shows which
    // line broke. ServerException is set and seen as non-nil first; otherwise finding it nil after
    // SetErrorListeners would not show that the call clears it.
    EXPECT_EQ(run(R"(
        local http = Http.Instance
        assert(http.IsServerConnected)
        assert(http.IsEncypted)
        assert(http.CommonTimeOut == 10 and http.CheckResTimeOut == 10)
        http.CommonTimeOut = 4
        assert(http.CommonTimeOut == 4)
        assert(#http.SymKey == 16 and #http.SymIV == 16)
        assert(http.Cookie ~= Http.__NO_COOKIE)
        assert(Http.__CONNECT_SERVER == "firstConnect")
        assert(http.Priority == 0 and http.EnableUpdate == false)
        http.ServerException = function() end
        assert(http.ServerException ~= nil)
        http:SetErrorListeners(nil, nil, false)
        assert(http.ServerException == nil and http.LocalException == nil and http.GameLocalException == nil)
    )"),
              "");
    // Reads the value through the C++ object, which proves that the assignment in the script
    // reached it and did not just store a field on the Lua side.
    EXPECT_FLOAT_EQ(http->CommonTimeOut(), 4.0f);
}

TEST_F(HttpLuaTest, ConnectAnswerAndWebAdaptersFromLua) {
    // A second handshake on a front that is already connected. The session id must become the new
    // cookie, and randomBytes must equal SymIV. The extra arguments to find ask for a plain text
    // search, without Lua patterns.
    ASSERT_EQ(run(R"(
        Http.Instance:ConnectServer(function(resp)
            results.sid = resp.sessionId
            results.echo = resp.randomBytes == Http.Instance.SymIV
            results.small = resp.smallGameDownloadEnabled
            results.rsa = resp.rsaPrivateKey:find("<RSAKeyValue>", 1, true) ~= nil
        end, function(code, text) results.code = code end)
    )"),
              "");
    // Either outcome ends the wait, so a refused connection fails at the next check instead of
    // running into the time limit.
    ASSERT_TRUE(pumpUntilLua("results.sid ~= nil or results.code ~= nil"));
    EXPECT_TRUE(luaTrue("results.sid == Http.Instance.Cookie and results.echo and results.rsa"));
    EXPECT_TRUE(luaTrue("results.small == false"));

    lua().setGlobal("BASE", server.base());
    // Headers are given as an array of pairs, not as a keyed table, because a Lua table keeps no
    // order for its keys. Both requests run at once, and the wait below covers the two.
    ASSERT_EQ(run(R"(
        local W = Client.Library.WWWAdapter
        results.post = W.WWWPost(BASE .. "/game", "", {{"URL", "enterGame"}, {"Session", "nobody"}})
        results.get = W.WWWGet(BASE .. "/nothing-here")
    )"),
              "");
    ASSERT_TRUE(pumpUntilLua("results.post.isDone and results.get.isDone"));
    EXPECT_TRUE(luaTrue("results.post.error == nil and #results.post.bytes > 17"))
        << "an error answer of the devserver: the session is unknown";
    EXPECT_TRUE(luaTrue("results.post.progress == 1"));
    EXPECT_TRUE(luaTrue("results.get.error == nil and results.get.bytes == ''")) << "a 404 gives no error text";
    EXPECT_EQ(run("results.post:Dispose(); assert(results.post.bytes == '')"), "");

    // The wrapper reads through to the response it holds: an item added to r afterwards shows up
    // in it. ServerData goes from nil to an array once there is an item. The same item is at index
    // 1 there and at index 0 in DataList, which counts from zero.
    EXPECT_EQ(run(R"(
        local r = Client.Library.HttpResp()
        r.sysTblVersion = 5
        local wrapped = Client.Library.LuaHttpResp(r)
        assert(wrapped.SysTblVersion == 5 and wrapped.Resp == nil and wrapped.ServerData == nil)
        local item = Client.Library.DataItem()
        item.key = "k"
        r.datas:Add(item)
        assert(wrapped.ServerData[1] == item and wrapped.DataList:Get(0) == item)
    )"),
              "");
}

TEST_F(HttpLuaTest, ErrorTextsComeFromTheBridgeScript) {
    // The game's own bridge script answers the localisation entries.
    const std::string bridge = R"(
        function GetLanguage() return "zh" end
        function GetServerErrorLocalStr(code) return "错误 " .. code end
    )";
    // The loader has to be replaced before Init, which fetches the bridge script through it. The
    // script text is captured by value because the loader is stored in the singleton and must not
    // refer to a local of this test.
    LuaHelper::Instance()->m_loadLuaFunc = [bridge](const std::string& name) -> std::optional<LuaHelper::Bytes> {
        // Other names get an empty script rather than nullopt, so a request for them counts as
        // found and runs nothing.
        if (name != "LuaBridge.lua") return LuaHelper::Bytes{};
        return LuaHelper::Bytes(bridge.begin(), bridge.end());
    };
    LuaBridge::Instance()->Init();
    ASSERT_TRUE(LuaBridge::Instance()->IsLoaded());
    // The message is empty here, so the text has to come from GetServerErrorLocalStr: code 931
    // gives "错误 931". Compare the fault with the message "closed", which reached its listener
    // unchanged.
    server.service().AddFault(FaultSpec{"enterGame", 1, AnswerSpec::Error(931, 2, "")});
    ASSERT_EQ(run(R"(
        Http.Instance:SetErrorListeners(function(action, text, retry) results.text = text end, nil, true)
        Http.Instance:HttpRequest("enterGame", Param.CreateHttpParam("x"), nil, nil, nil, false, false, 0)
    )"),
              "");
    ASSERT_TRUE(pumpUntilLua("results.text ~= nil"));
    EXPECT_TRUE(luaTrue("results.text == '错误 931'"));
}
