// The chat service as Lua scripts use it: a real Lua state with the
// framework's bindings, against the real peers and a scripted one.
#include "NetTestSupport.h"

#include "support/engine/LuaScripts.h"

#include "net/ChatManager.h"

#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"

#include <memory>
#include <string>
#include <vector>

using chat_test::NetTest;
using chat_test::parse;
using chat_test::PeerProcess;
using chat_test::ScriptedPeer;
using Client::Library::ChatManager;
using Client::Library::OnMsgReceivedAction;
using Client::Library::VertxBehaviour;
using nlohmann::json;

namespace {

// The singleton outlives a single test, so both ends of the fixture drop it and each test's first
// Instance call starts from a new manager. The destructor body runs before the base destructors,
// which means the Lua state and the network support still exist while the manager goes away.
class ChatManagerTest : public NetTest, public vesk::testing::LuaStateScripts {
protected:
    ChatManagerTest() { ChatManager::ResetSingletonForTests(); }
    ~ChatManagerTest() override { ChatManager::ResetSingletonForTests(); }

    // Frames until the Lua expression holds.
    bool pumpUntilLua(const std::string& expression) {
        // The expression is run again on each poll, so it must have no side effects.
        return pumpUntil([&] { return luaTrue(expression); });
    }
    // A second client in C++, on its own object.
    VertxBehaviour* otherClient(int port) {
        // This client is a bare component on a scene object of its own. It does not go through the
        // singleton, so its connection is separate from the one the Lua scripts use.
        auto* c = engine::SceneObject::create("other")->addComponent<VertxBehaviour>();
        c->Connect("127.0.0.1", port, 0, 5000, 0, 3, {});
        // EXPECT is used because ASSERT would need a function returning void. After a failed wait
        // the component is still returned and the test goes on.
        EXPECT_TRUE(pumpUntil([&] { return c->IsConnected() && c->Pinged(); }));
        return c;
    }
};

// Each TEST_P body runs once per peer kind with the same expectations, so a difference in
// behaviour between the kinds fails under that kind's name.
class ChatRoomTest : public ChatManagerTest, public ::testing::WithParamInterface<PeerProcess::Kind> {};

// GoogleTest appends this text to the test name, so the names must be unique and made of letters,
// digits and underscores.
std::string kindName(const ::testing::TestParamInfo<PeerProcess::Kind>& info) { return PeerProcess::name(info.param); }

} // namespace

TEST_F(ChatManagerTest, Base64FollowsRfc4648) {
    ChatManager* chat = ChatManager::Instance();
    ASSERT_NE(chat, nullptr);
    // The vectors cover each padding case. One byte such as "f" (01100110) gives the sextets 25
    // and 32, "Zg", and two padding signs; two bytes give three characters and one sign; three
    // bytes give four characters and no padding.
    const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : vectors) {
        EXPECT_EQ(chat->EncodeToBase64({plain.begin(), plain.end()}), coded);
        const auto back = chat->DecodeFromBase64(coded);
        EXPECT_EQ(std::string(back.begin(), back.end()), plain);
    }
    // All 256 byte values include zero and the high half. They make 85 groups of three and one
    // byte left over, so 344 characters, which is long enough to show an encoder that wraps its
    // lines.
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    const std::string text = chat->EncodeToBase64(all);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(chat->DecodeFromBase64(text), all);
    // In order: a character outside the alphabet, a length that is no multiple of four, padding at
    // the front, data after padding, a whole group of padding, and bytes that are not ASCII.
    for (const char* bad : {"Zm9v!", "Zm9", "=Zm9", "Zg=a", "Zm9v====", "Z\xc3\xa9=="})
        EXPECT_THROW(chat->DecodeFromBase64(bad), std::invalid_argument) << bad;
    // The newline does not count towards the groups of four: nine characters come in, and the two
    // groups "Zm9v" and "YmFy" give three bytes each.
    EXPECT_EQ(chat->DecodeFromBase64("Zm9v\nYmFy").size(), 6u) << "line breaks are skipped";

    // From Lua: bytes travel as strings; bad text is a Lua error.
    check(R"(
        local chat = Client.Library.ChatManager.Instance
        local bytes = "\0\1\2\255 binary"
        local text = chat:EncodeToBase64(bytes)
        assert(text == "AAEC/yBiaW5hcnk=", text)
        assert(chat:DecodeFromBase64(text) == bytes)
        assert(chat:EncodeToBase64("") == "")
        local ok, err = pcall(function() return chat:DecodeFromBase64("not base64!") end)
        assert(not ok and tostring(err):find("Base64"), tostring(err))
    )");
}

TEST_F(ChatManagerTest, AModuleThatNeitherTicksNorRestarts) {
    // Scripts see the connect results as plain numbers, so the values are part of the interface.
    // The room test below relies on them: its first Connect answers 2, and a Connect on an open
    // link answers 0.
    check(R"(
        local chat = Client.Library.ChatManager.Instance
        assert(chat.Priority == 0 and chat.ShutDownPriority == 0 and chat.RestartPriority == 0)
        assert(chat.EnableUpdate == false and chat.EnableRestart == false)
        local R = Client.Library.VertxBehaviour.ConnectResult
        assert(R.Connected == 0 and R.NetworkError == 1 and R.Ok == 2)
    )");
    ChatManager* chat = ChatManager::Instance();
    // No Init call comes before this, so the first access to Instance alone must have created the
    // bridge.
    ASSERT_NE(chat->EventBus(), nullptr) << "Initialize attached the bridge component";
    EXPECT_EQ(chat->EventBus()->sceneObject(), chat->sceneObject());
    EXPECT_EQ(chat->sceneObject()->name(), "[ChatManager]");
}

TEST_P(ChatRoomTest, ALuaScriptJoinsTheRoomAndTalksWithAnotherClient) {
    PeerProcess peer(GetParam());
    ASSERT_TRUE(peer.start()) << peer.output();
    // The scripts are raw string literals, so C++ values such as the port reach them as Lua
    // globals.
    lua().setGlobal("port", peer.port());
    // These names are global on purpose. Locals end with their chunk, while later chunks and the
    // C++ checks still have to read heard, answers and result.
    check(R"(
        local chat = Client.Library.ChatManager.Instance
        heard = {}
        answers = {}
        result = chat:Connect("127.0.0.1", port, 4096, 5000, 30000, 3, 1000, function(times, onRetry) end)
    )");
    // Ok does not mean that the link is up yet, which is why the test pumps frames before it goes
    // on.
    EXPECT_EQ(lua().global<int>("result"), 2) << "Ok";
    ASSERT_TRUE(pumpUntilLua("Client.Library.ChatManager.Instance:IsConnected()"));
    // Register goes out before the echo request on the same link. Once the answer is back, the
    // peer has already handled the subscription, and a later publish cannot miss it.
    check(R"(
        local chat = Client.Library.ChatManager.Instance
        chat:Register("chat.room", function(content) heard[#heard + 1] = content end)
        chat:Request("echo", {lang = "lua"}, "joined", function(err, content) answers[#answers + 1] = {err, content} end)
    )");
    ASSERT_TRUE(pumpUntilLua("#answers == 1"));
    EXPECT_TRUE(luaTrue("answers[1][1] == nil and answers[1][2] == 'joined'"));

    VertxBehaviour* other = otherClient(peer.port());
    std::vector<std::string> otherHeard;
    other->Register("chat.room", std::make_shared<const OnMsgReceivedAction>(
                                     [&](const std::string& s) { otherHeard.push_back(s); }));
    // The same barrier for the second client: its echo answer shows that its own subscription is
    // in place before anything is published.
    bool synced = false;
    other->Request("echo", {}, "sync", [&](auto&, auto&) { synced = true; });
    ASSERT_TRUE(pumpUntil([&] { return synced; }));

    // The content travels as text, so bytes that include a zero go through Base64 first and are
    // decoded again on arrival.
    check(R"(
        local chat = Client.Library.ChatManager.Instance
        local payload = chat:EncodeToBase64("\0\1 bytes from lua")
        chat:Publish("chat.room", nil, payload)
    )");
    // A publish also comes back to its sender, so both lists have to grow. Waiting for both before
    // the next publish fixes the order in which the entries are compared below.
    ASSERT_TRUE(pumpUntilLua("#heard == 1"));
    ASSERT_TRUE(pumpUntil([&] { return otherHeard.size() == 1; }));
    // The other client's turn (two senders' messages have no order between them).
    other->Publish("chat.room", {}, "hello from C++");
    ASSERT_TRUE(pumpUntilLua("#heard == 2"));
    ASSERT_TRUE(pumpUntil([&] { return otherHeard.size() == 2; }));
    EXPECT_TRUE(luaTrue(R"(Client.Library.ChatManager.Instance:DecodeFromBase64(heard[1]) == "\0\1 bytes from lua")"));
    EXPECT_TRUE(luaTrue("heard[2] == 'hello from C++'"));
    EXPECT_EQ(otherHeard[1], "hello from C++");

    // Connect while connected answers Connected and changes nothing.
    check(R"(again = Client.Library.ChatManager.Instance:Connect("127.0.0.1", port, 0, 5000, 0, 3, 0, nil))");
    EXPECT_EQ(lua().global<int>("again"), 0);
    // A game restart leaves the connection open.
    check("Client.Library.ChatManager.Instance:OnRestart()");
    settle();
    EXPECT_TRUE(luaTrue("Client.Library.ChatManager.Instance:IsConnected()"));
}

// GoogleTest runs the parameterised tests only for the kinds listed here, so a new peer kind has
// to be added to this list.
INSTANTIATE_TEST_SUITE_P(Chat, ChatRoomTest, ::testing::Values(PeerProcess::Kind::Devserver, PeerProcess::Kind::Bridge),
                         kindName);

TEST_F(ChatManagerTest, TheSameLuaCallbackRegisteredTwiceIsCalledTwice) {
    ScriptedPeer peer;
    lua().setGlobal("port", peer.port());
    // All of these calls are made before the peer accepts the connection. They must be kept until
    // the link is up and then go out in call order, which the reads below check.
    check(R"(
        local chat = Client.Library.ChatManager.Instance
        chat:Connect("127.0.0.1", port, 0, 5000, 0, 3, 0, nil)
        count = 0
        onMsg = function(content) count = count + 1 end
        chat:Register("room", onMsg)
        chat:Register("room", onMsg)
        chat:Request("echo", nil, "no callback", nil)
    )");
    const int c = peer.accept();
    ASSERT_TRUE(pumpUntilLua("Client.Library.ChatManager.Instance:IsConnected()"));
    // Each Register call sends a frame of its own, even for the same address and the same
    // function.
    EXPECT_EQ(parse(peer.readFrame(c))["type"], "register");
    EXPECT_EQ(parse(peer.readFrame(c))["type"], "register");
    const json request = parse(peer.readFrame(c));
    // The empty default turns a missing reply address into a size of 0, so the check fails with
    // its message instead of throwing.
    EXPECT_EQ(request.value("replyAddress", "").size(), 36u) << "a request without Lua callback still asks for a reply";
    // No Lua function waits for this reply, so it must vanish without an error and without
    // touching count. It is sent ahead of the room message on the same link, so it has been
    // handled by the time count moves.
    peer.sendFrame(c, chat_test::messageFrame(request.value("replyAddress", ""), "dropped"));
    peer.sendFrame(c, chat_test::messageFrame("room", "once"));
    // One message takes count from 0 to 2, one step per registration.
    ASSERT_TRUE(pumpUntilLua("count == 2"));
    EXPECT_TRUE(luaTrue("Client.Library.ChatManager.Instance:Unregister('room')"));
    // Starting from an empty object matters, because value() throws on a null JSON value and the
    // loop condition reads the frame before the first one arrives.
    json frame = json::object();
    // Other frames, such as a ping, may come before the unregister, so up to four frames are read.
    for (int i = 0; i < 4 && frame.value("type", "") != "unregister"; ++i) frame = parse(peer.readFrame(c));
    EXPECT_EQ(frame.value("type", ""), "unregister");
    EXPECT_EQ(frame.value("address", ""), "room");
}

// Every member offered to scripts answers under its name.
TEST_F(ChatManagerTest, EveryOfferedMemberIsReachable) {
    // The comparison is with nil because some members are legitimately false: EnableUpdate would
    // fail a plain truth test. A member newly offered to scripts has to be added to this list by
    // hand.
    check(R"(
        local C = Client.Library.ChatManager
        local chat = C.Instance
        for _, n in ipairs({'Priority', 'ShutDownPriority', 'RestartPriority', 'EnableUpdate', 'EnableRestart', 'Init',
                            'Connect', 'Request', 'Register', 'Unregister', 'Send', 'Publish', 'IsConnected',
                            'EncodeToBase64', 'DecodeFromBase64', 'Clear', 'DeInit', 'ModuleUpdate', 'ModuleLateUpdate',
                            'ModuleFixedUpdate', 'OnShutdown', 'OnRestart'}) do
            assert(chat[n] ~= nil, 'ChatManager has no member ' .. n)
        end
        local R = Client.Library.VertxBehaviour.ConnectResult
        assert(R.Connected == 0 and R.Ok == 2, tostring(R.Ok))
        assert(chat:IsConnected() == false)
    )");
}

TEST_F(ChatManagerTest, OnRetryGetsTheCountAndAnActionThatReconnects) {
    // The peer is held by pointer so that the test can destroy it halfway and later listen on the
    // same port again.
    auto peer = std::make_unique<ScriptedPeer>();
    const int port = peer->port();
    lua().setGlobal("port", port);
    // The callback stores its arguments in globals, so the retry action can be called later from
    // another chunk, after the callback has returned.
    check(R"(
        Client.Library.ChatManager.Instance:Connect("127.0.0.1", port, 0, 60000, 0, 1, 0,
            function(times, onRetry) retries = times; again = onRetry end)
    )");
    ASSERT_GE(peer->accept(), 0);
    ASSERT_TRUE(pumpUntilLua("Client.Library.ChatManager.Instance:IsConnected()"));
    peer.reset(); // the server goes away
    ASSERT_TRUE(pumpUntilLua("not Client.Library.ChatManager.Instance:IsConnected()"));
    // Retries wait on game time, so time moves in half-second steps, at most 20 of them or 10
    // seconds. After each step, frames are pumped until a started attempt has ended, so that time
    // does not run on during it.
    for (int i = 0; i < 20 && !luaTrue("retries ~= nil"); ++i) {
        advance(0.5);
        pumpUntil([&] { return !ChatManager::Instance()->EventBus()->Transport()->Connecting(); });
    }
    ASSERT_TRUE(luaTrue("retries == 1")) << "one reconnect per series, then onRetry";
    // The new listener must exist before again() runs, or the reconnect would find nobody on the
    // port.
    ScriptedPeer back(16, port);
    check("again()");
    EXPECT_GE(back.accept(), 0) << "the action reconnects";
    EXPECT_TRUE(pumpUntilLua("Client.Library.ChatManager.Instance:IsConnected()"));
}

TEST_F(ChatManagerTest, WithoutABridgeTheForwardingCallsRaiseErrors) {
    // The errors must show at once, in the same chunk as Clear, although the component itself
    // lives on until the frame ends.
    check(R"(
        local chat = Client.Library.ChatManager.Instance
        chat:Clear()
        local ok, err = pcall(function() chat:Publish("room", nil, "x") end)
        assert(not ok and tostring(err):find("no event bus"), tostring(err))
        ok = pcall(function() return chat:IsConnected() end)
        assert(not ok)
    )");
    tick(0); // the bridge component is destroyed at the end of the frame
    ChatManager* chat = ChatManager::Instance();
    EXPECT_EQ(chat->EventBus(), nullptr);
    // Init works on the same manager instance, so the chat pointer taken above stays valid and
    // only the bridge is new.
    check("Client.Library.ChatManager.Instance:Init()");
    ASSERT_NE(chat->EventBus(), nullptr) << "Init attaches a new bridge";
    EXPECT_TRUE(luaTrue("Client.Library.ChatManager.Instance:IsConnected() == false"));
}

TEST_F(ChatManagerTest, ClearUnregistersAndClosesTheLink) {
    ScriptedPeer peer;
    lua().setGlobal("port", peer.port());
    check(R"(
        local chat = Client.Library.ChatManager.Instance
        chat:Connect("127.0.0.1", port, 0, 5000, 0, 3, 0, nil)
        chat:Register("room", function() end)
    )");
    const int c = peer.accept();
    ASSERT_TRUE(pumpUntilLua("Client.Library.ChatManager.Instance:IsConnected()"));
    EXPECT_EQ(parse(peer.readFrame(c))["type"], "register");
    // The first frame after connecting sends a ping. It is read here so that the next frame the
    // peer sees is the unregister.
    tick(0);
    EXPECT_EQ(parse(peer.readFrame(c)).value("address", ""), "p") << "the ping";
    check("Client.Library.ChatManager.Instance:DeInit()");
    tick(0);
    // The whole object is compared, so an extra field would fail too. Reading this frame before
    // the end of the stream shows that the unregister is sent before the link closes.
    EXPECT_EQ(parse(peer.readFrame(c)), json::parse(R"({"type":"unregister","address":"room"})"));
    EXPECT_TRUE(peer.seesEnd(c));
}
