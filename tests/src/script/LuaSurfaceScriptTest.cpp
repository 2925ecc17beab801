// The script helpers and the engine types as Lua scripts see them, walked
// from scripts in the Lua host's environment: the host and bridge members,
// the value utilities of Utils, the weighted choice, the tween registry, the
// value wrappers and the call counter, and scene objects, components and
// transforms. A missing or misnamed member fails a test.
#include "support/framework/LuaHostFixture.h"
#include "support/engine/LuaSurface.h"

#include "script/LuaCallCsCountManager.h"
#include "script/Utils.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"

using namespace Client::Library;
using engine::LogLevel;
using vesk::testing::LuaHostTest;

namespace script_surface {

// Lua chunks use the bound classes the way game scripts would, and C++ supplies the scene objects
// and checks the log, recorded calls and hierarchy afterwards. This constant is Lua source that
// the fixture runs once per test, after the host is up; it provides the global function
// members(value, names, label), with which the chunks check that names exist. Other asserts then
// try out behaviour, including calls that must raise and are therefore wrapped in pcall. Values
// pass between the two sides through the globals of the Lua environment, which also last from one
// chunk to the next within a test.
const char* const kMembers = vesk::testing::kLuaMembersCheck;

// A component known only to these tests. They bind it to Lua themselves, with engine::Component as
// base, so that inherited members such as enabled and transform can be reached on it.
class Door : public engine::Component {
public:
    void Knock(const std::string& who) { knocks.push_back(who); }
    // Keeps each argument in call order, so a test can show both that a call arrived and that
    // rejected ones did not.
    std::vector<std::string> knocks;
};

// Gives each test an initialised host with the members function already defined, so a test body
// can start with its own chunk.
class LuaSurfaceScriptTest : public LuaHostTest {
protected:
    LuaSurfaceScriptTest() {
        (void)engine::toColor32(engine::Color()); // links the render layer's value types
        // Creates the environment that the next line runs its code in, so the two cannot change
        // places.
        initHost();
        run(kMembers);
    }
    // The counter is a singleton that outlives the fixture object, so it is reset here to keep one
    // test's counts out of the next.
    ~LuaSurfaceScriptTest() override { LuaCallCsCountManager::ResetSingletonForTests(); }
};

TEST_F(LuaSurfaceScriptTest, TheHostTheBridgeAndTheCounter) {
    // The rawequal check matters to the other tests: the table that C++ fills through Global() is
    // the very one scripts see as _G, so a value set there is a plain global in a chunk. Static
    // members are looked up on the class and the rest on its Instance. In the wrapper loop the
    // factory name is built from the class name, so 'Vector2ForLua' leads to
    // CreateVector2ForLua(), which has to work without arguments.
    check(R"(
        local L = Client.Library
        members(L.LuaHelper.Instance, {'Init', 'DeInit', 'LoadFile', 'ReadFile', 'LuaGC', 'NewTable', 'Global', 'IsInit',
                                       'm_loadLuaFunc', 'Initialize', 'ModuleUpdate', 'ModuleLateUpdate',
                                       'ModuleFixedUpdate', 'OnShutdown', 'OnRestart', 'Priority', 'ShutDownPriority',
                                       'RestartPriority', 'EnableUpdate', 'EnableRestart'}, 'LuaHelper')
        assert(rawequal(L.LuaHelper.Instance.Global, _G))
        members(L.LuaBridge, {'Instance', 'CallLua', '__LUA_BRIDGE', '__FILE_BRIDGE'}, 'LuaBridge')
        members(L.LuaBridge.Instance, {'Init', 'DeInit', 'Initialize', 'ModuleUpdate', 'ModuleLateUpdate',
                                       'ModuleFixedUpdate', 'OnShutdown', 'OnRestart', 'Priority', 'ShutDownPriority',
                                       'RestartPriority', 'EnableUpdate', 'EnableRestart'}, 'LuaBridge')
        members(L.LuaCallCsCountManager.instance, {'clear', 'luaCallCs', 'AddCount'}, 'LuaCallCsCountManager')
        for _, w in ipairs({{'Vector2ForLua', {'x', 'y', 'ToVector2'}}, {'Vector3ForLua', {'x', 'y', 'z', 'ToVector3'}},
                            {'Vector4ForLua', {'x', 'y', 'z', 'w', 'ToVector4'}},
                            {'QuaternionForLua', {'x', 'y', 'z', 'w', 'ToQuaternion'}},
                            {'ColorForLua', {'r', 'g', 'b', 'a', 'ToColor'}}, {'Color32ForLua', {'r', 'g', 'b', 'a', 'ToColor32'}},
                            {'Color2ForLua', {'ToColor2'}}}) do
            local cls = L[w[1]]
            members(cls, {'Create' .. w[1]}, w[1])
            members(cls['Create' .. w[1]](), w[2], w[1])
        end
    )");
}

TEST_F(LuaSurfaceScriptTest, ValueUtilitiesOfUtils) {
    // The expected digest comes from the md5sum tool, to check that Md5 hashes the text's UTF-8
    // bytes. printf '%s' adds no newline, which would change the digest, and the first 32
    // characters are the hex digits in front of the file name.
    std::string zh = vesk::testing::commandOutput("printf '%s' '中文' | md5sum");
    LuaHelper::Instance()->Global().set("md5zh", zh.substr(0, 32));
    // Tolerances are strict: a difference of 0.001 is not equal, 0.0005 is, and a third argument
    // replaces the default. ChangeDir multiplies the vector's length by the direction as given,
    // without normalising it: (3,4) has length 5, times (0,2) gives (0,10). ToVec2 keeps x and z,
    // ToVec3 puts y into z. IsStrEqual takes nil for '', whereas Equals keeps them apart. In
    // DoWith, 1 wins and -1 loses; won staying true shows that the losing draw did not run the
    // first action. The time scale is set back to 1 because the engine shares it.
    check(R"(
        local U = Client.Library.Utils
        members(U, {'EPS', 'Equals', 'IsZero', 'Concat', 'ChangeDir', 'ToVec2', 'ToVec3', 'Infinity', 'Encode', 'Decode',
                    'AlphaBydeltaTime', 'DoWith', 'SetTimeScale', 'Md5', 'IsStrEqual', 'TryParseFloat', 'TryParseInt',
                    'Assert', 'Send'}, 'Utils')
        assert(math.abs(U.EPS - 0.001) < 1e-9)
        assert(U.Equals(0, 0.001) == false and U.Equals(1, 1.0005))
        assert(U.Equals(0, 0.5, 1))
        assert(U.IsZero(-0.0009) and not U.IsZero(0.001) and U.IsZero(0.5, 1))
        local V2, V3 = Engine.Vector2, Engine.Vector3
        assert(U.Equals(V2(1, 2), V2(1, 2.0001)) and not U.Equals(V3(1, 2, 3), V3(1, 2, 3.5)))
        assert(U.Equals(nil, nil) and not U.Equals(nil, '') and U.Equals('', '') and U.Equals('ab', 'ab'))
        assert(U.Concat('', '\1\2') == '\1\2')
        assert(not pcall(U.Concat, nil, 'x'), 'an absent array')
        local v = V2(3, 4)
        U.ChangeDir(v, V2(0, 2))
        assert(v.x == 0 and v.y == 10, 'changed in place')
        local flat = U.ToVec2(V3(1, 2, 3))
        assert(flat.x == 1 and flat.y == 3)
        local up = U.ToVec3(V2(1, 2))
        assert(up.x == 1 and up.y == 0 and up.z == 2)
        assert(U.Infinity.x > 3.4e38)
        assert(U.Decode(U.Encode(123456789)) == 123456789 and U.Encode(123456789) ~= 123456789)
        assert(U.Decode(U.Encode(1.5)) == 1.5)
        local e = U.Decode(U.Encode(V3(1, 2, 3)))
        assert(e.x == 1 and e.y == 2 and e.z == 3)
        assert(U.Md5('abc') == '900150983cd24fb0d6963f7d28e17f72')
        assert(U.Md5('中文') == md5zh, U.Md5('中文'))
        assert(not pcall(U.Md5, nil))
        assert(U.IsStrEqual(nil, '') and not U.IsStrEqual('', 'a') and not U.IsStrEqual('A', 'a'))
        assert(U.TryParseInt('x') == -1 and U.TryParseInt('x', 5) == 5 and U.TryParseInt(' 42 ') == 42)
        assert(U.TryParseFloat(nil) == -1 and U.TryParseFloat('2.5') == 2.5)
        U.Assert(true, 'quiet')
        U.Assert(false)
        U.Assert(false, 'why')
        local won
        U.DoWith(1, function() won = true end)
        U.DoWith(-1, function() won = false end, function() lost = true end)
        assert(won == true and lost)
        assert(not pcall(U.DoWith, 1, nil), 'a winning draw needs its action')
        U.SetTimeScale(0.5)
        assert(Client.Library.InternalTime.timeScale == 0.5)
        U.SetTimeScale(1)
        assert(U.AlphaBydeltaTime(0) == 0)
    )");
    // Compares the complete list of errors in order, so the passing Assert must log nothing, and
    // neither may the calls above that fail under pcall.
    EXPECT_EQ(m_log->messages(LogLevel::Error), (std::vector<std::string>{"assert failed.", "assert failed why"}));
}

TEST_F(LuaSurfaceScriptTest, SendCallsAMethodByName) {
    // Send finds methods by the name registered here, not through the Lua binding, so both this
    // and the binding below are needed.
    Utils::RegisterMessage("Knock", &Door::Knock);
    lua().bindClass<Door>("Door").base<engine::Component>();
    // The scene object owns the component; the raw pointer is valid as long as that object lives,
    // which covers this test.
    auto* door = engine::SceneObject::create("door")->addComponent<Door>();
    LuaHelper::Instance()->Global().set("door", door);
    // The explicit flags leave out the one for ignoring case, so 'knock' no longer matches "Knock"
    // and the result is not true. An unknown name is an ordinary false, but a nil object or an
    // argument of the wrong type raises an error.
    check(R"(
        local U = Client.Library.Utils
        assert(U.Send(door, 'knock', 'from lua'), 'the default flags ignore case')
        assert(U.Send(door, 'Missing', 'x') == false)
        assert(not U.Send(door, 'knock', 'x', Client.Library.BindingFlags.Public | Client.Library.BindingFlags.Instance))
        assert(not pcall(U.Send, nil, 'Knock', 'x'), 'an absent object')
        assert(not pcall(U.Send, door, 'Knock', 5), 'a sender the method does not take')
    )");
    // Exactly one entry: if the case-sensitive call or the one with the number had got through,
    // there would be a second.
    EXPECT_EQ(door->knocks, std::vector<std::string>{"from lua"});
}

TEST_F(LuaSurfaceScriptTest, WeightedChoice) {
    // With weights 1 and 3, A is expected in a quarter of the 2000 draws, about 500, with a
    // standard deviation near 19. The limits 300 and 700 lie some ten deviations away, so chance
    // practically never fails the test, while an even split of 1000 would. A table works as a key,
    // so keys have to come back as the same Lua value and not as text. An empty map gives nil, but
    // a missing map or a weight that is no number raises.
    check(R"(
        local W = Client.Library.Utility
        members(W, {'RandomObjectByWeight'}, 'Utility')
        assert(W.RandomObjectByWeight({}) == nil)
        for i = 1, 20 do assert(W.RandomObjectByWeight({A = 2}) == 'A') end
        local key = {}
        local seen = {}
        for i = 1, 200 do seen[W.RandomObjectByWeight({[key] = 1, B = 0})] = true end
        assert(seen[key], 'any Lua value is a key')
        local counts = { A = 0, B = 0 }
        for i = 1, 2000 do
            local k = W.RandomObjectByWeight({A = 1, B = 3})
            counts[k] = counts[k] + 1
        end
        assert(counts.A > 300 and counts.A < 700, counts.A)
        assert(not pcall(W.RandomObjectByWeight, nil), 'an absent map')
        assert(not pcall(W.RandomObjectByWeight, {A = 'heavy'}), 'weights are numbers')
    )");
}

TEST_F(LuaSurfaceScriptTest, TweenRegistryAndControls) {
    // rawequal demands the identical Lua object, not just an equal one, so looking up a sequence
    // must not wrap it anew. Remove takes the name out of the registry at the end.
    check(R"(
        members(Client.Library.TweenUtils, {'CreateSequence', 'GetSequence', 'Remove', 'AddTweener', 'InsertTweener',
                                            'Play', 'DoPlay', 'DoPause', 'DoKill', 'DoDelay', 'OnUpdateAction',
                                            'OnCompleteAction', 'PlayTweenAnimations', 'StopAllTweener'}, 'TweenUtils')
        local s = Client.Library.TweenUtils.CreateSequence('intro')
        assert(rawequal(Client.Library.TweenUtils.GetSequence('intro'), s))
        Client.Library.TweenUtils.Remove('intro')
    )");
}

TEST_F(LuaSurfaceScriptTest, SceneObjectsComponentsAndTransforms) {
    auto* parent = engine::SceneObject::create("Parent");
    auto* child = engine::SceneObject::create("Child");
    child->transform()->setParent(parent->transform());
    // The only component added to the child by hand, which is why the script finds it at index 1,
    // behind the transform.
    child->addComponent<Door>();
    lua().bindClass<Door>("Door").base<engine::Component>();
    // Child indexes start at 0, and one past the end gives nil. The child sits at its parent's
    // origin, so moving the parent to (1,2,3) moves it there too. With the parent's scale at 2,
    // TransformPoint takes x = 1 to 1 * 2 + 1 = 3. Deactivating the parent shows in the child's
    // activeInHierarchy. The last line stores the destroyed object in a global, so that the next
    // chunk can still reach it.
    check(R"(
        local SO = Engine.SceneObject
        members(Engine.Object, {'Destroy', 'DontDestroyOnLoad', 'Instantiate'}, 'Engine.Object')
        members(SO, {'Create', 'Find'}, 'Engine.SceneObject')
        local p = SO.Find('Parent')
        members(p, {'name', 'GetInstanceID', 'ToString', 'transform', 'activeSelf', 'activeInHierarchy', 'SetActive',
                    'layer', 'tag', 'CompareTag', 'componentCount', 'GetComponentAt'}, 'scene object')
        local t = p.transform
        members(t:GetChild(0), {'sceneObject', 'gameObject', 'transform', 'enabled', 'isActiveAndEnabled', 'localPosition',
                    'localRotation', 'localScale', 'localEulerAngles', 'position', 'rotation', 'eulerAngles',
                    'lossyScale', 'right', 'up', 'forward', 'parent', 'SetParent', 'root', 'childCount', 'GetChild',
                    'Find', 'IsChildOf', 'TransformPoint', 'InverseTransformPoint', 'TransformDirection',
                    'InverseTransformDirection', 'Translate', 'Rotate'}, 'transform')
        assert(rawequal(t.sceneObject, p) and rawequal(t.gameObject, p))
        assert(t.childCount == 1 and t:GetChild(0).sceneObject.name == 'Child' and t:GetChild(1) == nil)
        local c = t:Find('Child')
        assert(c:IsChildOf(t) and rawequal(c.parent, t) and rawequal(c.root, t))
        t.position = Engine.Vector3(1, 2, 3)
        local w = c.position
        assert(w.x == 1 and w.y == 2 and w.z == 3, 'a child follows its parent')
        c:Translate(Engine.Vector3(1, 0, 0))
        assert(c.localPosition.x == 1)
        t.localScale = Engine.Vector3(2, 2, 2)
        assert(t:TransformPoint(Engine.Vector3(1, 0, 0)).x == 3)
        t.localRotation = Engine.Quaternion(0, 0, 0, 1)
        assert(t.rotation.w == 1)
        p.layer = 5
        p.tag = 'Player'
        assert(p.layer == 5 and p:CompareTag('Player'))
        p:SetActive(false)
        assert(not p.activeSelf and not c.sceneObject.activeInHierarchy)
        p:SetActive(true)
        p.name = 'Renamed'
        assert(SO.Find('Renamed') == p)
        local door = c.sceneObject:GetComponentAt(1)
        assert(door.enabled and door.transform == c)
        door.enabled = false
        assert(not door.isActiveAndEnabled)
        local made = SO.Create('Made')
        assert(made.name == 'Made' and made.transform.parent == nil)
        made.transform:SetParent(t, false)
        assert(t.childCount == 2)
        local copy = Engine.Object.Instantiate(made)
        assert(copy.name:find('Made'))
        Engine.Object.Destroy(made)
        kept = made
    )");
    // Runs a frame, after which the object passed to Destroy has to be gone.
    tick();
    // The Lua reference outlives the engine object, and reading a member through it must raise an
    // error rather than return stale data.
    check("assert(not pcall(function() return kept.name end), 'a destroyed object is gone')");
    // The script had brought the count to 2. Only 'Child' remains, which also shows that the copy
    // from Instantiate was not placed under this parent.
    EXPECT_EQ(parent->transform()->childCount(), 1);
}

TEST_F(LuaSurfaceScriptTest, CamerasAsScriptsSeeThem) {
    auto* go = engine::SceneObject::create("Main Camera");
    // Engine.Camera.main is expected to yield the camera on the object with this tag; the object's
    // name only serves to recognise it.
    go->setTag("MainCamera");
    go->addComponent<engine::Camera>();
    // Both round trips pass the converted point on unchanged, including its z, which holds the
    // depth needed to get back to one world position. The point (1,2,10) must return within 0.001
    // in x and y, leaving room for float rounding. The projection is switched to orthographic
    // first, so these conversions are tried in that mode. A cullingMask of 7 sets the lowest three
    // bits.
    check(R"(
        local cam = Engine.Camera.main
        assert(cam ~= nil and cam.sceneObject.name == 'Main Camera')
        members(cam, {'orthographic', 'orthographicSize', 'fieldOfView', 'nearClipPlane', 'farClipPlane', 'depth',
                      'cullingMask', 'targetDisplay', 'pixelWidth', 'pixelHeight', 'WorldToScreenPoint',
                      'ScreenToWorldPoint', 'WorldToViewportPoint', 'ViewportToWorldPoint', 'Render'}, 'camera')
        cam.orthographic = true
        cam.orthographicSize = 5
        cam.depth = 2
        cam.cullingMask = 7
        assert(cam.orthographic and cam.orthographicSize == 5 and cam.depth == 2 and cam.cullingMask == 7)
        assert(cam.pixelWidth > 0 and cam.pixelHeight > 0)
        local p = Engine.Vector3(1, 2, 10)
        local back = cam:ViewportToWorldPoint(cam:WorldToViewportPoint(p))
        assert(math.abs(back.x - 1) < 1e-3 and math.abs(back.y - 2) < 1e-3, back.x .. ',' .. back.y)
        local s = cam:ScreenToWorldPoint(cam:WorldToScreenPoint(p))
        assert(math.abs(s.x - 1) < 1e-3 and math.abs(s.y - 2) < 1e-3)
    )");
}

} // namespace script_surface
