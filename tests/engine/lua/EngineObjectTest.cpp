// Engine objects in Lua: userdata holding a weak reference, identity,
// dynamic types, destroyed objects, extension methods on any engine object.
#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"
#include "support/engine/EngineFixture.h"
#include "support/engine/LuaScripts.h"

#include <gtest/gtest.h>

using engine::Component;
using engine::Object;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::lua::State;

namespace {

// Component with plain integer state, giving the tests a value to change from Lua and read back in
// C++. Hp starts at 100 and nothing clamps it, so a large enough Hit takes it below zero.
class Health : public Component {
public:
    int Hp() const { return m_hp; }
    void SetHp(int v) { m_hp = v; }
    void Hit(int damage) { m_hp -= damage; }

private:
    int m_hp = 100;
};

// Static helpers offered to Lua as methods of their first argument.
struct Helpers {
    // The pointer parameter is what makes this work on destroyed objects: they arrive as null, and
    // the call goes through instead of raising an error. With a reference parameter the binding
    // would refuse the call first.
    static bool IsNull(Object* o) { return o == nullptr; }
    // A reference cannot stand for a destroyed object, so for one the binding raises its own error
    // and this body never runs.
    static std::string NameOf(SceneObject& go) { return go.name(); }
    // Takes a pointer and so has to deal with null itself; the exception text becomes the Lua
    // error message. A transform without a parent yields its own scene object, so the result is
    // not null just because the object is a root.
    static SceneObject* ParentOf(Transform* t) {
        if (!t) throw std::invalid_argument("ParentOf: the transform is absent");
        return t->parent() ? t->parent()->sceneObject() : t->sceneObject();
    }
};

class LuaEngineObjects : public vesk::testing::EngineTest {
protected:
    // Binds everything before a test body runs a script. Each class names its direct base, and
    // that is how a Health in Lua also gets 'enabled' from Component and 'name' from Object.
    // Classes that other bindings return, such as Transform and Health, may be bound further down,
    // since no object is pushed until the constructor is done.
    LuaEngineObjects() {
        lua.bindClass<Object>("Object").property("name", &Object::name,
                                                 [](Object& o, const std::string& n) { o.setName(n); });
        lua.bindClass<SceneObject>("SceneObject")
            .base<Object>()
            .property("activeSelf", &SceneObject::activeSelf)
            .property("transform", &SceneObject::transform)
            .method("SetActive", &SceneObject::setActive)
            .method("AddHealth", [](SceneObject& go) { return go.addComponent<Health>(); })
            .method("GetHealth", [](SceneObject& go) { return go.getComponent<Health>(); })
            .method("GetComponentAt", [](SceneObject& go, int i) { return go.components().at(i).get(); });
        lua.bindClass<Component>("Component")
            .base<Object>()
            .property("sceneObject", &Component::sceneObject)
            .property("enabled", &Component::enabled, &Component::setEnabled);
        lua.bindClass<Transform>("Transform").base<Component>().property("childCount", &Transform::childCount);
        lua.bindClass<Health>("Health")
            .base<Component>()
            .property("Hp", &Health::Hp, &Health::SetHp)
            .method("Hit", &Health::Hit);
        // Extensions are registered without a class: the type of the first parameter decides what
        // they accept. IsNull takes Object*, so it can be called on a SceneObject, a Health or a
        // Transform alike.
        lua.extension("IsNull", &Helpers::IsNull);
        lua.extension("NameOf", &Helpers::NameOf);
        lua.extension("ParentOf", &Helpers::ParentOf);
        lua.function("find", [](const std::string& name) { return engine::World::instance().find(name); });
        lua.function("destroy", [](Object* o) { engine::destroy(o); });
        // Captures the fixture, so scripts may call it only while the fixture lives. The Ref
        // parameter accepts a destroyed object and is then empty.
        lua.function("keepRef", [this](Ref<SceneObject> r) { m_kept = r; });
    }

    void check(const std::string& script) { vesk::testing::luaCheck(lua, script); }
    std::string errorOf(const std::string& call) { return vesk::testing::luaErrorOf(lua, call); }

    State lua;
    // Written by keepRef, so a test can see from C++ what reference arrived from Lua.
    Ref<SceneObject> m_kept;
};

} // namespace

// The script compares with rawequal, which ignores any __eq metamethod, so it passes only if the
// very same userdata is returned by a global, a search, a property and a method.
TEST_F(LuaEngineObjects, SameObjectComesBackAsTheSameUserdata) {
    SceneObject* go = SceneObject::create("Hero");
    go->addComponent<Health>();
    lua.setGlobal("go", go);
    check(R"(
        assert(rawequal(find('Hero'), go))
        local t = go.transform
        assert(rawequal(t.sceneObject, go) and rawequal(go.transform, t))
        local h = go:GetHealth()
        assert(rawequal(h, go:GetHealth()) and h.Hp == 100)
        h:Hit(30)
        h.Hp = h.Hp - 1
        assert(go:NameOf() == 'Hero' and h:IsNull() == false)
        go.name = 'Renamed'
        keepRef(go)
    )");
    // 100 less the Hit of 30 is 70, and the script then writes back Hp - 1, which gives 69. Both
    // changes must have reached the C++ component and not a copy.
    EXPECT_EQ(go->getComponent<Health>()->Hp(), 69);
    EXPECT_EQ(go->name(), "Renamed");
    EXPECT_EQ(m_kept.get(), go);
}

// GetComponentAt returns a base pointer, yet childCount and Hp are bound only on the derived
// classes, so reading them proves that the dynamic type was used. Index 0 is the Transform the
// scene object already has, and index 1 is the Health added here.
TEST_F(LuaEngineObjects, ObjectsComeOutAsTheirDynamicClass) {
    SceneObject* go = SceneObject::create("Dyn");
    go->addComponent<Health>();
    lua.setGlobal("go", go);
    check(R"(
        local t = go:GetComponentAt(0)          -- returned as Component*
        assert(tostring(t):find('Transform'))
        assert(t.childCount == 0)
        local h = go:GetComponentAt(1)
        assert(h.Hp == 100 and rawequal(h, go:GetHealth()))
    )");
}

TEST_F(LuaEngineObjects, DestroyedObjectsReadAsNilAndRaiseClearErrors) {
    SceneObject* go = SceneObject::create("Doomed");
    go->addComponent<Health>();
    lua.setGlobal("go", go);
    // The component and the transform must be fetched while the object is alive, because a method
    // call or property read on it raises an error after its destruction.
    lua.run("health = go:GetHealth(); tr = go.transform");
    engine::destroy(go);
    // Deferred to the end of the frame: still alive now.
    check("assert(go.activeSelf == true and not go:IsNull())");
    // Ends the frame and carries out the destruction, which takes the Health and the Transform
    // along with their scene object. After this the pointer go must not be used in C++; the checks
    // below go through Lua or m_kept.
    tick();
    check(R"(
        assert(go:IsNull() and health:IsNull() and tr:IsNull())
        assert(find('Doomed') == nil)
        assert(tostring(go) == 'SceneObject (destroyed)')
    )");
    EXPECT_EQ(errorOf("go:SetActive(false)"), "attempt to call 'SceneObject:SetActive' on a destroyed SceneObject");
    EXPECT_EQ(errorOf("health:Hit(1)"), "attempt to call 'Health:Hit' on a destroyed Health");
    EXPECT_EQ(errorOf("return go.activeSelf"), "attempt to read 'activeSelf' of a destroyed SceneObject");
    EXPECT_EQ(errorOf("health.Hp = 3"), "attempt to write 'Hp' of a destroyed Health");
    EXPECT_EQ(errorOf("return go:NameOf()"), "attempt to call 'SceneObject:NameOf' on a destroyed SceneObject");
    // A pointer parameter receives null; the function decides.
    EXPECT_EQ(errorOf("return tr:ParentOf()"), "ParentOf: the transform is absent");
    // Passing a destroyed object as a Ref is no error: the Ref simply comes out empty.
    lua.run("keepRef(go)");
    EXPECT_EQ(m_kept.get(), nullptr);
}

// Watches the object through a weak_ptr, which does not extend its life. The raw pointer stays
// inside the inner block because it dangles after the tick.
TEST_F(LuaEngineObjects, UserdataDoesNotKeepEngineObjectsAlive) {
    std::weak_ptr<Object> weak;
    {
        SceneObject* go = SceneObject::create("Short");
        weak = go->weak_from_this();
        lua.setGlobal("go", go);
    }
    lua.run("destroy(go)");
    tick();
    EXPECT_TRUE(weak.expired()); // freed although Lua still holds the userdata
    check("assert(go:IsNull())");
    // Dropping the last Lua reference and collecting runs the other order of events: here the
    // userdata goes after its object has already been freed.
    lua.run("go = nil");
    lua.fullGc();
}

// A local object has no shared_ptr owner, so there is nothing from which a weak reference could be
// made. It is pushed as nil, not as a userdata that could dangle.
TEST_F(LuaEngineObjects, ObjectsWithoutOwnerGoAsNil) {
    SceneObject local("not owned by a shared_ptr");
    lua.setGlobal("loose", &local);
    check("assert(loose == nil)");
}

namespace {
// Not derived from Object, so a pointer to it says nothing by its static type about the engine
// object behind it.
struct IDamageable {
    virtual ~IDamageable() = default;
    virtual int Armor() const = 0;
};
// With two polymorphic bases, the IDamageable part usually lies at another address than the
// Component part. Comparing raw addresses would therefore not find the existing userdata.
class Shield : public Component, public IDamageable {
public:
    int Armor() const override { return 7; }
};
} // namespace

TEST_F(LuaEngineObjects, InterfacesOfEngineObjectsGoAsTheEngineObject) {
    lua.bindClass<IDamageable>("IDamageable").method("Armor", &IDamageable::Armor);
    lua.bindClass<Shield>("Shield").base<Component>().base<IDamageable>();
    SceneObject* go = SceneObject::create("Guard");
    Shield* shield = go->addComponent<Shield>();
    lua.setGlobal("shield", shield);
    // The lambdas capture a Ref and not the raw pointer, so after the destruction they return
    // null, which Lua sees as nil.
    Ref<Shield> ref(shield);
    lua.function("asInterface", [ref] { return static_cast<IDamageable*>(ref.get()); });
    lua.function("asShared", [ref] { return std::static_pointer_cast<IDamageable>(ref.lock()); });
    // Returns -1 for a null pointer, which tells a destroyed shield apart from a live one with
    // armor 7.
    lua.function("armorOf", [](const std::shared_ptr<IDamageable>& d) { return d ? d->Armor() : -1; });
    check(R"(
        assert(rawequal(asInterface(), shield) and rawequal(asShared(), shield))
        assert(shield:Armor() == 7 and armorOf(shield) == 7 and shield.enabled)
    )");
    // Only the component is destroyed here; the scene object that carried it is not.
    engine::destroy(shield);
    tick();
    check("assert(asInterface() == nil and asShared() == nil and armorOf(shield) == -1 and shield:IsNull())");
    // The message names two classes: IDamageable, where the method was bound, and Shield, the
    // class of the object itself.
    EXPECT_EQ(errorOf("shield:Armor()"), "attempt to call 'IDamageable:Armor' on a destroyed Shield");
}
