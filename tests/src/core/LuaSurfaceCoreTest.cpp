// The core framework as Lua scripts see it, walked from a script in the Lua
// host's environment: the root component, named events (with the writable
// m_id and argument arrays both ways), the state machines, the observables
// and the module interface. A missing or misnamed member fails a test.
#include "support/framework/LuaHostFixture.h"
#include "support/engine/LuaSurface.h"

#include "core/EventReceiver.h"
#include "core/FsmComponent.h"
#include "core/IGameModule.h"
#include "core/Observables.h"
#include "core/VESKBaseComponent.h"
#include "script/LuaHelper.h"

#include "engine/async/Observable.h"
#include "engine/core/Log.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <utility>
#include <vector>

using namespace Client::Library;
using engine::LogLevel;

namespace core_surface {

// The scripts look up 'core_surface.Owner' and 'core_surface.Idle', so the namespace and these
// struct names are part of what is checked.
struct Owner {};
struct Idle : Fsm::FsmState<Owner> {};
struct Busy : Fsm::FsmState<Owner> {};

// Checks that each named member answers (a missing one reads as nil).
const char* const kMembers = vesk::testing::kLuaMembersCheck;

// Runs each test on a started Lua host. Receivers and state machines are process-wide, so they are
// reset on both sides of a test; the destructor takes the host down first, while what its scripts
// subscribed to still exists.
class LuaSurfaceCoreTest : public vesk::testing::LuaHostTest {
protected:
    // The resets precede startHost because NamedEventsBothWays relies on receiver ids counting
    // from 1. The chunk name turns up in Lua error texts, which the failing-handler test matches.
    // kMembers needs the started host and gives the scripts their members() helper.
    LuaSurfaceCoreTest() {
        EventReceiver::ResetForTests();
        Fsm::FsmComponent::ResetSingletonForTests();
        m_chunkName = "surface";
        startHost();
        check(kMembers);
    }
    ~LuaSurfaceCoreTest() override {
        resetHost();
        EventReceiver::ResetForTests();
        Fsm::FsmComponent::ResetSingletonForTests();
    }
};

// GetInstance is read as a property, without a call, and yields the component added before the
// script. The last assertion reaches sceneObject, so the binding has to carry the members of the
// engine's component base too.
TEST_F(LuaSurfaceCoreTest, TheRootComponent) {
    auto* go = engine::SceneObject::create("Root");
    go->addComponent<Base::VESKBaseComponent>();
    check(R"(
        local C = Client.Library.Base.VESKBaseComponent
        members(C, {'GetInstance', 'ModuleUpdate', 'ModuleLateUpdate', 'ModuleFixedUpdate', 'Restart', 'ShutdownGame'}, 'VESKBaseComponent')
        local root = C.GetInstance
        members(root, {'FrameRate', 'GameSpeed', 'IsGamePaused', 'IsNormalGameSpeed', 'RunInBackground', 'NeverSleep',
                       'PauseGame', 'ResumeGame', 'ResetNormalGameSpeed', 'Shutdown', 'GameStart',
                       'onNoticeOkBtnClicked', 'onNoticeExitBtnClicked', 'onNoticeUserUrlClicked', 'onNoticeGameUrlClicked'})
        root:PauseGame()
        assert(root.IsGamePaused)
        root:ResumeGame()
        assert(not root.IsGamePaused)
        assert(root.sceneObject.name == 'Root', 'a component: the engine members too')
    )");
}

// Sends one event from Lua to a native handler and one from native code to a Lua handler. The
// native receiver is created first, which is why the script expects id 2 for its own.
TEST_F(LuaSurfaceCoreTest, NamedEventsBothWays) {
    auto native = EventReceiver::Create();
    std::vector<std::string> seen;
    // A Lua table arrives as an array of std::any, and any_cast needs the exact stored type: 7
    // comes as std::int64_t and 0.5 as double, so a cast to int or float would throw.
    native->OnSubscribe("FROM_LUA", [&](const ObjectArrayPtr& a) {
        ASSERT_TRUE(a);
        ASSERT_EQ(a->size(), 4u);
        seen.push_back(std::any_cast<std::string>((*a)[0]));
        seen.push_back(std::to_string(std::any_cast<std::int64_t>((*a)[1])));
        seen.push_back(std::to_string(std::any_cast<double>((*a)[2])));
        seen.push_back(std::any_cast<bool>((*a)[3]) ? "true" : "false");
    });
    // got and all are globals because the second script, a separate chunk, reads them again. The
    // first ONCE broadcast reaches the once handler and ends its subscription; the second reaches
    // only the all-event handler. With FROM_LUA and the later native event, all ends up with four
    // names and got with two values.
    check(R"(
        local R = Client.Library.EventReceiver
        members(R, {'OnUnSubscribeByTaskID', 'OnUnSubscribeAllByReceiverID', 'OnBoardCast2All', 'ClearAllReceiver'}, 'EventReceiver')
        local r = R()
        members(r, {'m_id', 'OnSubscribe', 'OnSubscribe4All', 'OnUnSubscribeAll', 'OnUnSubscribeAllEvent',
                    'OnUnSubscribe', 'CheckSubscribe', 'OnUnSubscribeByID', 'OnBroadcast', 'Destroy'})
        assert(r.m_id == 2, 'the second receiver')
        r.m_id = 77
        assert(r.m_id == 77, 'm_id is writable')

        got = {}
        local id = r:OnSubscribe('CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED', function(args) got[#got + 1] = args[1] end)
        assert(r:CheckSubscribe(id))
        local once = r:OnSubscribe('ONCE', function(args) got[#got + 1] = 'once' end, nil, nil, true)
        all = {}
        assert(r:OnSubscribe4All(function(name, args) all[#all + 1] = name end) == 77)

        r:OnBroadcast('ONCE')
        r:OnBroadcast('ONCE', {})
        assert(not r:CheckSubscribe(once), 'a once event drops its subscription')
        R.OnBoardCast2All('FROM_LUA', {'text', 7, 0.5, true})
        raised = true
    )");
    // A framework event with a float argument reaches the Lua handler.
    EventReceiver::OnBoardCast2All("CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED", MakeObjectArray(0.25f));
    // 0.25 is exact in float and double, so the comparison needs no tolerance. The rest goes
    // through the ways to unsubscribe: 999 matches nothing and is logged, and the first script's
    // receiver is addressed by its rewritten id 77.
    check(R"(
        assert(#got == 2 and got[1] == 'once' and got[2] == 0.25, tostring(got[2]))
        assert(#all == 4 and all[1] == 'ONCE' and all[3] == 'FROM_LUA' and all[4] == 'CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED')
        local R = Client.Library.EventReceiver
        local r = R()
        local id = r:OnSubscribe('X', function() end)
        r:OnUnSubscribeByID(id, true)
        assert(not r:CheckSubscribe(id))
        r:OnUnSubscribeByID(999, true)
        R.OnUnSubscribeAllByReceiverID(77)
        R.OnUnSubscribeByTaskID(1)
        r:OnSubscribe('Y', function() end)
        r:OnUnSubscribe('Y')
        r:OnUnSubscribeAllEvent()
        r:OnUnSubscribeAll()
        r:Destroy()
        R.ClearAllReceiver()
    )");
    EXPECT_EQ(seen, (std::vector<std::string>{"text", "7", "0.500000", "true"}));
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can't find taskID:999"), 1);
    // native still holds its receiver here, so the list is empty because of ClearAllReceiver and
    // not because the receiver went out of scope.
    EXPECT_TRUE(EventReceiver::LiveReceivers().empty());
}

// Three receivers listen: one handler indexes nil, one counts, one all-event handler raises. Each
// error has to stay inside its own call, so calls reaches 1 and exactly two errors are logged.
TEST_F(LuaSurfaceCoreTest, AFailingLuaHandlerIsLoggedAndTheOthersStillGetTheEvent) {
    check(R"(
        local R = Client.Library.EventReceiver
        calls = 0
        R():OnSubscribe('E', function() local t = nil; return t.x end)
        R():OnSubscribe('E', function() calls = calls + 1 end)
        R():OnSubscribe4All(function() error('all-event handler fails') end)
    )");
    EXPECT_NO_THROW(EventReceiver::OnBoardCast2All("E"));
    EXPECT_EQ(LuaHelper::Instance()->Global().get<int>("calls"), 1);
    auto errors = m_log->messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("EventReceiver handler of E: surface:4: attempt to index a nil value"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos);
    EXPECT_NE(errors[1].find("all-event handler fails"), std::string::npos);
}

// Finds a natively created machine by its owner's class name plus its own name; without 'boot' the
// lookup fails. rawequal demands that one machine gives the same Lua object each time. After
// DestroyFsm the script still holds f and can read IsDestroyed, and a second DestroyFsm answers
// false.
TEST_F(LuaSurfaceCoreTest, StateMachinesByOwnerClassName) {
    Owner owner;
    auto fsm = Fsm::FsmComponent::Instance()->CreateFsm<Owner>("boot", &owner, std::make_shared<Idle>(),
                                                               std::make_shared<Busy>());
    fsm->Start<Idle>();
    check(R"(
        local C = Client.Library.Fsm.FsmComponent.Instance
        members(C, {'Count', 'HasFsm', 'GetFsm', 'GetAllFsms', 'DestroyFsm', 'Initialize', 'ModuleUpdate',
                    'ModuleLateUpdate', 'ModuleFixedUpdate', 'OnShutdown', 'OnRestart', 'Priority',
                    'ShutDownPriority', 'RestartPriority', 'EnableUpdate', 'EnableRestart'})
        assert(C.Count == 1)
        assert(C:HasFsm('core_surface.Owner', 'boot') and not C:HasFsm('core_surface.Owner'))
        local f = C:GetFsm('core_surface.Owner', 'boot')
        members(f, {'Name', 'OwnerType', 'FsmStateCount', 'IsRunning', 'IsDestroyed', 'CurrentStateName',
                    'CurrentStateTime', 'Update', 'Shutdown'})
        assert(f.Name == 'boot' and f.OwnerType == 'core_surface.Owner' and f.FsmStateCount == 2)
        assert(f.IsRunning and f.CurrentStateName == 'core_surface.Idle', f.CurrentStateName)
        assert(rawequal(C:GetAllFsms()[1], f))
        f:Update(0.5, 0.5)
        assert(math.abs(f.CurrentStateTime - 0.5) < 1e-6)
        assert(C:HasFsm('') == false)
        assert(C:DestroyFsm('core_surface.Owner', 'boot'))
        assert(f.IsDestroyed and C.Count == 0)
        assert(C:DestroyFsm('core_surface.Owner', 'boot') == false)
    )");
    EXPECT_EQ(m_log->count(LogLevel::Error, "Owner type is invalid."), 1);
}

// Wraps two native subjects for Lua and pushes values through them. sub2 is global because the
// local sub ends with its chunk; it is disposed after onCompleted, which covers a subscription
// that has already ended.
TEST_F(LuaSurfaceCoreTest, ObservablesDeliverToLua) {
    engine::rx::Subject<float> progress;
    engine::rx::Subject<std::string> texts;
    auto global = LuaHelper::Instance()->Global();
    global.set("progress", std::make_shared<FloatObservable>(progress.asObservable()));
    global.set("texts", std::make_shared<StringObservable>(texts.asObservable()));
    check(R"(
        values = {}
        local sub = progress:Subscribe(function(v) values[#values + 1] = v end, function() done = true end, nil)
        texts:Subscribe(function(t) if t == 'bad' then error('text handler fails') end; values[#values + 1] = t end,
                        nil, function(e) failure = e end)
        sub2 = sub
    )");
    progress.onNext(0.5f);
    // The handler raises before it stores 'bad'. The error is logged and the subscription lives
    // on, so 'hello' becomes values[2], right after 0.5.
    texts.onNext("bad");
    texts.onNext("hello");
    progress.onCompleted();
    check(R"(
        assert(values[1] == 0.5 and values[2] == 'hello' and done, tostring(values[2]))
        sub2:Dispose()
    )");
    EXPECT_EQ(m_log->count(LogLevel::Error, "text handler fails"), 1);
}

// A module that overrides some of the interface's members and keeps the
// defaults of the others; its binding declares only the base.
struct Ticker : Base::IGameModule {
    int Priority() const override { return 7; }
    int RestartPriority() const override { return -2; }
    bool EnableRestart() const override { return true; }
    void ModuleLateUpdate(float _elapseSeconds, float _realElapseSeconds) override {
        late.emplace_back(_elapseSeconds, _realElapseSeconds);
    }
    void OnRestart() override { ++restarts; }
    std::vector<std::pair<float, float>> late;
    int restarts = 0;
};

// The binding names no member of Ticker, so the script finds them through IGameModule and virtual
// dispatch answers: Priority gives the overridden 7, ShutDownPriority the default 0. The two
// late-update times differ, so swapped arguments would show.
TEST_F(LuaSurfaceCoreTest, ModuleMembersComeFromTheInterfaceAndAnswerWithTheModulesOwnValues) {
    lua().bindClass<Ticker>("core_surface.Ticker").base<Base::IGameModule>();
    auto ticker = std::make_shared<Ticker>();
    lua().setGlobal("ticker", ticker);
    check(R"(
        members(ticker, {'Priority', 'ShutDownPriority', 'RestartPriority', 'EnableUpdate', 'EnableRestart',
                         'ModuleUpdate', 'ModuleLateUpdate', 'ModuleFixedUpdate', 'OnShutdown', 'OnRestart'},
                'Ticker')
        assert(ticker.Priority == 7 and ticker.ShutDownPriority == 0 and ticker.RestartPriority == -2)
        assert(ticker.EnableUpdate == false and ticker.EnableRestart == true)
        ticker:ModuleUpdate(1, 1)
        ticker:ModuleLateUpdate(0.5, 0.25)
        ticker:ModuleFixedUpdate(1, 1)
        ticker:OnShutdown()
        ticker:OnRestart()
        assert(type(Client.Library.Base.IGameModule) == 'table')
    )");
    ASSERT_EQ(ticker->late.size(), 1u);
    EXPECT_EQ(ticker->late[0], std::make_pair(0.5f, 0.25f));
    EXPECT_EQ(ticker->restarts, 1);
}

} // namespace core_surface
