// Class registration with classes held by std::shared_ptr: fields, properties,
// methods, overloads, static members, enums, inheritance, extension methods,
// identity, reference semantics.
#include "engine/lua/Lua.h"
#include "support/engine/LuaScripts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using engine::lua::LuaError;
using engine::lua::State;

namespace {
using vesk::testing::luaCheck;
using vesk::testing::luaCheckError;

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float a, float b, float c) : x(a), y(b), z(c) {}
    static std::shared_ptr<Vec3> Create() { return std::make_shared<Vec3>(); }
    static std::shared_ptr<Vec3> Create(float a, float b, float c) { return std::make_shared<Vec3>(a, b, c); }
    static std::shared_ptr<Vec3> Create(const Vec3& v) { return std::make_shared<Vec3>(v); }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    void Scale(float f) { x *= f, y *= f, z *= f; }
};

// A value member at offset 0 shares its owner's address.
struct Anchored {
    Vec3 first;
    int count = 0;
};

struct ColorPair {
    std::shared_ptr<Vec3> ca, cb; // references, like the two colours of a pair
    Vec3 inline_;                 // held by value: Lua sees a reference into the pair
};

class Counter {
public:
    static constexpr int Limit = 10;
    enum class Mode { Up = 1, Down = -1 };

    int Value() const { return m_value; }
    void SetValue(int v) { m_value = v; }
    const std::string& Name() const { return m_name; }
    int Step(int by) { return m_value += by * static_cast<int>(m_mode); }
    int Step() { return Step(1); }
    void SetMode(Mode m) { m_mode = m; }
    std::string Pick(int) const { return "int"; }
    std::string Pick(double) const { return "double"; }
    std::string Pick(const std::string&) const { return "string"; }
    std::string Pick(const Vec3&) const { return "Vec3"; }
    std::string Pick(int, int) const { return "int,int"; }
    std::string Pick(std::optional<bool>, const std::string&) const { return "opt,string"; }

    static int s_instances;
    static std::string s_label;

private:
    int m_value = 0;
    std::string m_name = "counter";
    Mode m_mode = Mode::Up;
};
int Counter::s_instances = 0;
std::string Counter::s_label = "label";

struct Animal : std::enable_shared_from_this<Animal> {
    virtual ~Animal() = default;
    virtual std::string Sound() const { return "..."; }
    std::string Describe() const { return "I say " + Sound(); }
    std::shared_ptr<Animal> Self() { return shared_from_this(); }
    Animal* Raw() { return this; }
    int legs = 4;
};
struct Dog : Animal {
    std::string Sound() const override { return "woof"; }
    std::string Fetch() const { return "stick"; }
};
struct Puppy : Dog {
    std::string Sound() const override { return "yip"; }
};

std::string describeAnimal(const Animal& a, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += a.Sound();
    return out;
}

void bindVec3(State& lua) {
    lua.bindClass<Vec3>("Client.Library.Vec3")
        .constructor<>()
        .constructor<float, float, float>()
        .field("x", &Vec3::x)
        .field("y", &Vec3::y)
        .field("z", &Vec3::z)
        .staticFunction("Create", static_cast<std::shared_ptr<Vec3> (*)()>(&Vec3::Create))
        .staticFunction("Create", static_cast<std::shared_ptr<Vec3> (*)(float, float, float)>(&Vec3::Create))
        .staticFunction("Create", static_cast<std::shared_ptr<Vec3> (*)(const Vec3&)>(&Vec3::Create))
        .method("Length", &Vec3::Length)
        .method("Scale", &Vec3::Scale);
}

} // namespace

TEST(LuaClass, ValueWrappersAreMutableReferenceObjects) {
    State lua;
    bindVec3(lua);
    auto shared = std::make_shared<Vec3>(1, 2, 2);
    lua.setGlobal("v", shared);
    luaCheck(lua, R"(
        local V = Client.Library.Vec3
        assert(v:Length() == 3)
        v.x = 10                        -- changes the C++ object
        local same = v
        same:Scale(2)
        local a = V.Create()
        assert(a.x == 0 and a.y == 0 and a.z == 0)
        local b = V.Create(1, 2, 3)
        assert(b.x == 1 and b.y == 2 and b.z == 3)
        local c = V.Create(b)           -- a copy: a new object
        c.x = 99
        assert(b.x == 1 and c ~= b)
        local d = V(4, 5, 6)            -- constructor
        assert(d.z == 6 and V().x == 0)
    )");
    EXPECT_EQ(shared->x, 20);
    EXPECT_EQ(shared->y, 4);
    luaCheckError(lua, "v.w = 1", "Client.Library.Vec3 has no member 'w'");
    luaCheckError(lua, "v.Length = 1", "cannot assign to method 'Length'");
    luaCheckError(lua, "v.x = 'a'", "bad value for 'x' (number expected, got string)");
    luaCheckError(lua, "Client.Library.Vec3.Create(1, 2)",
                  "no overload of 'Client.Library.Vec3.Create' takes (number, number)");
    luaCheckError(lua, "v.Length(5)",
                  "bad self for 'Client.Library.Vec3:Length' (Client.Library.Vec3 expected, got number)");
    EXPECT_TRUE(lua.run("return v.nothing")[0].isNil());
}

TEST(LuaClass, SameObjectSameUserdata) {
    State lua;
    bindVec3(lua);
    auto obj = std::make_shared<Vec3>();
    lua.function("get", [&] { return obj; });
    lua.function("other", [] { return std::make_shared<Vec3>(); });
    luaCheck(lua, R"(
        local seen = {}
        seen[get()] = true
        collectgarbage()
        assert(get() == get() and rawequal(get(), get()) and seen[get()])
        assert(other() ~= other())
    )");
    // The userdata keeps a shared object alive; the C++ side may let go.
    lua.run("keep = get()");
    std::weak_ptr<Vec3> weak = obj;
    obj.reset();
    EXPECT_FALSE(weak.expired());
    lua.run("keep = nil");
    lua.fullGc();
    EXPECT_TRUE(weak.expired());
}

TEST(LuaClass, HeldByValueFieldsAreReferencesIntoTheOwner) {
    State lua;
    bindVec3(lua);
    lua.bindClass<ColorPair>("ColorPair")
        .constructor<>()
        .field("ca", &ColorPair::ca)
        .field("cb", &ColorPair::cb)
        .field("inline", &ColorPair::inline_);
    luaCheck(lua, R"(
        local p = ColorPair()
        assert(p.ca == nil)
        p.ca = Client.Library.Vec3(1, 0, 0)
        p.cb = p.ca
        assert(rawequal(p.ca, p.cb))
        p.inline.y = 7
        local inner = p.inline
        p = nil
        collectgarbage()
        assert(inner.y == 7)             -- keeps the pair alive
        inner.y = 8
        assert(inner.y == 8)
    )");
}

TEST(LuaClass, MemberAtOffsetZeroKeepsItsOwnersIdentity) {
    State lua;
    bindVec3(lua);
    lua.bindClass<Anchored>("Anchored").field("first", &Anchored::first).field("count", &Anchored::count);
    auto owner = std::make_shared<Anchored>();
    ASSERT_EQ(static_cast<void*>(owner.get()), static_cast<void*>(&owner->first));
    lua.function("get", [&] { return owner; });
    luaCheck(lua, R"(
        local h = get()
        local v = h.first
        assert(rawequal(h, get()), 'the owner stays the same userdata')
        assert(rawequal(v, h.first), 'the member stays the same userdata')
        assert(not rawequal(v, h))
        v.x = 3
        h.count = 2
        assert(get().first.x == 3 and get().count == 2)
    )");
    EXPECT_EQ(owner->first.x, 3);
}

TEST(LuaClass, GlobalFunctionOverloadsAddedAfterTheFirstCallAreChosen) {
    // A global function is called directly while it has one overload; one
    // added later under the same name (after Lua has called and kept the
    // function) makes the same closure choose by the arguments.
    State lua;
    lua.function("ui.pick", [](int n) { return "int " + std::to_string(n); });
    luaCheck(lua, R"(
        kept = ui.pick
        assert(ui.pick(4) == 'int 4')
        local ok, err = pcall(ui.pick, 'x')
        assert(not ok and tostring(err):find('ui.pick', 1, true), tostring(err))
    )");
    lua.function("ui.pick", [](const std::string& s) { return "string " + s; });
    lua.function("ui.pick", [](int a, int b) { return "pair " + std::to_string(a + b); });
    luaCheck(lua, R"(
        assert(kept == ui.pick, 'one closure for the name')
        assert(kept(5) == 'int 5', kept(5))
        assert(kept('ü') == 'string ü', kept('ü'))
        assert(kept(2, 3) == 'pair 5', kept(2, 3))
    )");
}

TEST(LuaClass, PropertiesStaticsEnumsAndOverloads) {
    State lua;
    bindVec3(lua);
    lua.bindClass<Counter>("Counter")
        .constructor<>()
        .property("Value", &Counter::Value, &Counter::SetValue)
        .property("Name", &Counter::Name)
        .property("Double", [](const Counter& c) { return c.Value() * 2; })
        .method("Step", static_cast<int (Counter::*)(int)>(&Counter::Step))
        .method("Step", static_cast<int (Counter::*)()>(&Counter::Step))
        .method("SetMode", &Counter::SetMode)
        .method("Pick", static_cast<std::string (Counter::*)(int) const>(&Counter::Pick))
        .method("Pick", static_cast<std::string (Counter::*)(double) const>(&Counter::Pick))
        .method("Pick", static_cast<std::string (Counter::*)(const std::string&) const>(&Counter::Pick))
        .method("Pick", static_cast<std::string (Counter::*)(const Vec3&) const>(&Counter::Pick))
        .method("Pick", static_cast<std::string (Counter::*)(int, int) const>(&Counter::Pick))
        .method("Pick",
                static_cast<std::string (Counter::*)(std::optional<bool>, const std::string&) const>(&Counter::Pick))
        .constant("Limit", Counter::Limit)
        .enumeration<Counter::Mode>("Mode", {{"Up", Counter::Mode::Up}, {"Down", Counter::Mode::Down}})
        .staticProperty("Instances", [] { return Counter::s_instances; })
        .staticProperty(
            "Label", [] { return Counter::s_label; }, [](const std::string& s) { Counter::s_label = s; });
    Counter::s_instances = 3;
    luaCheck(lua, R"(
        local c = Counter()
        assert(c.Value == 0 and c.Name == 'counter')
        c.Value = 5
        assert(c.Value == 5 and c.Double == 10)
        assert(c:Step(2) == 7 and c:Step() == 8)
        c:SetMode(Counter.Mode.Down)
        assert(c:Step(3) == 5)
        assert(Counter.Limit == 10 and Counter.Mode.Down == -1)
        assert(Counter.Instances == 3)
        Counter.Label = 'changed'
        Counter.helper = function() return 'added by script' end
        assert(Counter.helper() == 'added by script')

        assert(c:Pick(1) == 'int')
        assert(c:Pick(1.5) == 'double')
        assert(c:Pick('s') == 'string')
        assert(c:Pick(Client.Library.Vec3()) == 'Vec3')
        assert(c:Pick(1, 2) == 'int,int')
        assert(c:Pick(true, 'x') == 'opt,string')
        assert(c:Pick(nil, 'x') == 'opt,string')
    )");
    EXPECT_EQ(Counter::s_label, "changed");
    luaCheckError(lua, "Counter().Name = 'x'", "property 'Name' of Counter is read-only");
    luaCheckError(lua, "Counter.Instances = 1", "property 'Instances' of Counter is read-only");
    luaCheckError(lua, "Counter():Pick({})", "no overload of 'Counter:Pick' takes (table)");
    luaCheckError(lua, "Counter():Step('a')", "no overload of 'Counter:Step' takes (string)");
    luaCheckError(lua, "Counter():SetMode('Up')", "bad argument #1 to 'Counter:SetMode' (number expected, got string)");
    luaCheckError(lua, "Client.Library.Vec3(1, 2, 'z')", "no overload of 'Client.Library.Vec3' takes");
}

TEST(LuaClass, InheritanceAndDynamicTypes) {
    State lua;
    // Derived classes first: the order of registration does not matter.
    lua.bindClass<Puppy>("Puppy").base<Dog>();
    lua.bindClass<Dog>("Dog").base<Animal>().method("Fetch", &Dog::Fetch);
    lua.bindClass<Animal>("Animal")
        .method("Describe", &Animal::Describe)
        .method("Self", &Animal::Self)
        .method("Raw", &Animal::Raw)
        .field("legs", &Animal::legs);
    // A member added to the base later reaches the derived classes.
    lua.classMembers<Animal>().method("Sound", &Animal::Sound);
    lua.extension("Repeat", &describeAnimal);

    auto puppy = std::make_shared<Puppy>();
    std::shared_ptr<Animal> asAnimal = puppy;
    lua.setGlobal("pet", asAnimal); // pushed through the base: comes out as a Puppy
    lua.function("takeDog", [](std::shared_ptr<Dog> d) { return d ? d->Fetch() : std::string("none"); });
    lua.function("takeAnimal", [](Animal* a) { return a->Sound(); });
    lua.function("makeAnimal", [] { return std::make_shared<Animal>(); });
    luaCheck(lua, R"(
        assert(tostring(pet):find('^Puppy: '))
        assert(pet:Describe() == 'I say yip')
        assert(pet:Fetch() == 'stick' and pet:Sound() == 'yip')
        assert(pet.legs == 4)
        pet.legs = 3
        assert(rawequal(pet:Self(), pet) and rawequal(pet:Raw(), pet))
        assert(takeDog(pet) == 'stick' and takeAnimal(pet) == 'yip')
        assert(pet:Repeat(2) == 'yipyip')
        local a = makeAnimal()
        assert(a:Repeat(1) == '...' and a.Fetch == nil)
    )");
    EXPECT_EQ(puppy->legs, 3);
    // Objects handed to Lua callbacks by reference keep their identity.
    auto describe = lua.run("return function(a) return (rawequal(a, pet) and 'same ' or 'other ') .. a:Sound() end")[0]
                        .as<std::function<std::string(Animal&)>>();
    EXPECT_EQ(describe(*puppy), "same yip");
    luaCheckError(lua, "takeDog(makeAnimal())", "bad argument #1 to 'takeDog' (Dog expected, got Animal)");
    luaCheckError(lua, "pet:Repeat('x')", "bad argument #1 to 'Animal:Repeat' (number expected, got string)");
    luaCheckError(lua, "takeAnimal(io.stdout)", "Animal expected, got userdata");
}

namespace {
// An interface whose members have defaults, bound once; the classes below
// derive from it in the ways the framework's modules do.
struct IModule {
    virtual ~IModule() = default;
    virtual int Order() const { return 0; }
    virtual bool Ticks() const { return false; }
    virtual std::string Step(float dt) { return "idle " + std::to_string(static_cast<int>(dt * 10)); }
};
// Single inheritance; overrides one property and the method.
struct Clock : IModule {
    bool Ticks() const override { return true; }
    std::string Step(float dt) override { return "tick " + std::to_string(static_cast<int>(dt * 10)); }
};
// The interface as the second base: it sits behind the first base's data.
struct Payload {
    virtual ~Payload() = default;
    double weight = 2.5;
    std::string label = "payload";
};
struct Carrier : Payload, IModule {
    int Order() const override { return 40; }
};
// Declares its own writable Order, which must win over the interface's.
struct Tunable : IModule {
    int Order() const override { return m_order; }
    void SetOrder(int v) { m_order = v; }
    int m_order = -3;
};
} // namespace

TEST(LuaClass, MembersBoundOnAnInterfaceAnswerForEachDerivedClass) {
    State lua;
    lua.bindClass<Clock>("Clock").base<IModule>().constructor<>();
    lua.bindClass<Carrier>("Carrier").base<IModule>().constructor<>().field("label", &Carrier::label);
    lua.bindClass<Tunable>("Tunable").base<IModule>().constructor<>().property("Order", &Tunable::Order,
                                                                               &Tunable::SetOrder);
    lua.bindClass<IModule>("IModule")
        .property("Order", &IModule::Order)
        .property("Ticks", &IModule::Ticks)
        .method("Step", &IModule::Step);
    luaCheck(lua, R"(
        local c, k, t = Clock(), Carrier(), Tunable()
        assert(c.Order == 0 and c.Ticks == true and c:Step(0.5) == 'tick 5')
        assert(k.Order == 40 and k.Ticks == false and k:Step(0.25) == 'idle 2' and k.label == 'payload')
        assert(t.Order == -3 and t.Ticks == false)
        t.Order = 7
        assert(t.Order == 7)
    )");
    luaCheckError(lua, "Carrier().Order = 1", "property 'Order' of Carrier is read-only");
}

VESK_LUA_BINDINGS(bindRegisteredCounter) {
    lua.bindClass<Counter>("RegisteredCounter").constructor<>().property("Value", &Counter::Value, &Counter::SetValue);
}

TEST(LuaClass, RegisteredBindingsApplyToEachNewState) {
    for (int i = 0; i < 2; ++i) {
        State lua;
        lua.applyBindings();
        luaCheck(lua, "local c = RegisteredCounter(); c.Value = 3; assert(c.Value == 3)");
    }
}

TEST(LuaClass, RegistrationMistakesAreReported) {
    State lua;
    lua.bindClass<Counter>("Counter").property("Value", &Counter::Value);
    EXPECT_THROW(lua.bindClass<Counter>("Other"), std::logic_error);
    EXPECT_THROW(lua.bindClass<Vec3>("Counter"), std::logic_error);
    EXPECT_THROW(lua.classMembers<Counter>().method("Value", &Counter::Name), std::logic_error);
    lua.setGlobal("taken", 1);
    EXPECT_THROW(lua.bindClass<Vec3>("taken.Vec3"), std::logic_error);
    EXPECT_NO_THROW(lua.bindClass<Counter>("Counter")); // binding again under the same name adds members
}
