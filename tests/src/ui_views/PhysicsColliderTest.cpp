// The physics collider: the 2D contacts of its object handed to the six
// callbacks, driven by the fixed step on the manual clock; callbacks left
// empty, cleared or replaced while they run, objects destroyed inside a
// callback, colliders on different layers; and all of it from Lua and from a
// screen template.
#include "support/engine/EngineFixture.h"
#include "support/engine/LuaScripts.h"
#include "support/engine/LuaSurface.h"

#include "ui/views/PhysicsCollider.h"

#include "engine/core/Layers.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/ContactWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine::physics2d;
using Client::UI::PhysicsCollider;
using engine::SceneObject;

namespace {

std::string nameOf(const Collider* c) { return c ? c->sceneObject()->name() : "gone"; }

using Events = std::vector<std::string>;

class PhysicsColliders : public vesk::testing::EngineTest, public vesk::testing::LuaStateScripts {
protected:
    PhysicsColliders() {
        engine::Layers::setName(8, "RodGameRod");
        // Steps of 1/32 s and frames of 5/64 s: frames run two and three
        // fixed steps in turn (2.5 steps fit in a frame, the half carries
        // over to the next).
        engine::Time::setFixedDeltaTime(1.0f / 32.0f);
        probe = circle("Probe", {0.25f, -0.5f}, 1.0f);
        collider = probe->sceneObject()->addComponent<PhysicsCollider>();
        wall = box("Wall", {5.0f, -0.5f}, {2.0f, 3.0f});
        // The wall hears its side of every contact through a collider of its own.
        recordAll(wall->sceneObject()->addComponent<PhysicsCollider>(), wallLog);
    }
    ~PhysicsColliders() override { engine::Layers::reset(); }

    CircleCollider* circle(const std::string& name, glm::vec2 at, float radius) {
        SceneObject* so = SceneObject::create(name);
        so->transform()->setPosition({at, 0.0f});
        auto* c = so->addComponent<CircleCollider>();
        c->setRadius(radius);
        return c;
    }
    RectCollider* box(const std::string& name, glm::vec2 at, glm::vec2 size) {
        SceneObject* so = SceneObject::create(name);
        so->transform()->setPosition({at, 0.0f});
        auto* c = so->addComponent<RectCollider>();
        c->setSize(size);
        return c;
    }
    // The wall's left edge at x: the probe (radius 1 around x = 0.25)
    // reaches to 1.25, so the two overlap for x < 1.25.
    void wallEdgeAt(float x) { wall->transform()->setPosition({x + 1.0f, -0.5f, 0.0f}); }
    void frame() { tick(5.0 / 64.0); }
    // Records a collider's six callbacks in C++.
    static void recordAll(PhysicsCollider* collider, Events& log) {
        collider->collisionEnter2D = [&log](const CollisionRecord& r) {
            log.push_back("enter " + nameOf(r.other.get()) + " own " + nameOf(r.own.get()));
        };
        collider->collisionStay2D = [&log](const CollisionRecord& r) {
            log.push_back("stay " + nameOf(r.other.get()));
        };
        collider->collisionExit2D = [&log](const CollisionRecord& r) {
            log.push_back("exit " + nameOf(r.other.get()));
        };
        collider->triggerEnter2D = [&log](Collider* other) { log.push_back("trigger enter " + nameOf(other)); };
        collider->triggerStay2D = [&log](Collider* other) { log.push_back("trigger stay " + nameOf(other)); };
        collider->triggerExit2D = [&log](Collider* other) { log.push_back("trigger exit " + nameOf(other)); };
    }

    CircleCollider* probe = nullptr;
    PhysicsCollider* collider = nullptr;
    RectCollider* wall = nullptr;
    Events wallLog;
};

} // namespace

TEST_F(PhysicsColliders, CollisionsBeginStayAndEndWithTheFixedStep) {
    Events log;
    recordAll(collider, log);
    frame();
    EXPECT_TRUE(log.empty()); // the wall's edge at 4 is far off
    wallEdgeAt(1.2f);         // 0.05 into the probe
    frame();                  // three fixed steps
    EXPECT_EQ(log, (Events{"enter Wall own Probe", "stay Wall", "stay Wall"}));
    frame(); // two more
    EXPECT_EQ(log, (Events{"enter Wall own Probe", "stay Wall", "stay Wall", "stay Wall", "stay Wall"}));
    wallEdgeAt(1.3f); // 0.05 clear of it
    log.clear();
    frame(); // three: the first ends the contact
    EXPECT_EQ(log, (Events{"exit Wall"}));
    EXPECT_EQ(wallLog,
              (Events{"enter Probe own Wall", "stay Probe", "stay Probe", "stay Probe", "stay Probe", "exit Probe"}));
}

TEST_F(PhysicsColliders, TriggerContactsHandOnTheOtherCollider) {
    Events log;
    recordAll(collider, log);
    wall->setTrigger(true);
    wallEdgeAt(1.2f);
    frame();
    wallEdgeAt(3.0f);
    frame();
    // A trigger on either side makes a trigger contact: no collision callbacks.
    EXPECT_EQ(log, (Events{"trigger enter Wall", "trigger stay Wall", "trigger exit Wall"}));
    wall->setTrigger(false);
    probe->setTrigger(true);
    wallEdgeAt(1.2f);
    log.clear();
    frame();
    EXPECT_EQ(log, (Events{"trigger enter Wall", "trigger stay Wall"}));
}

TEST_F(PhysicsColliders, EmptyCallbacksIgnoreTheirContacts) {
    // None set: every contact passes with nothing called and nothing logged,
    // and the other side still hears all of them.
    wallEdgeAt(1.2f);
    frame();
    wallEdgeAt(3.0f);
    frame();
    EXPECT_EQ(wallLog, (Events{"enter Probe own Wall", "stay Probe", "exit Probe"}));
    EXPECT_TRUE(m_log->entries().empty());
    // Only the exit set: the begin and the stays call nothing.
    Events log;
    collider->collisionExit2D = [&log](const CollisionRecord& r) { log.push_back("exit " + nameOf(r.other.get())); };
    wallEdgeAt(1.2f);
    frame();
    frame();
    EXPECT_TRUE(log.empty());
    wallEdgeAt(3.0f);
    frame();
    EXPECT_EQ(log, (Events{"exit Wall"}));
}

TEST_F(PhysicsColliders, ACallbackMayClearItsOwnFieldWhileItRuns) {
    // The callback's state is freed with the last function holding it. The
    // running call must keep its function: freed state would be read (and
    // flagged here) before the call returns.
    struct State {
        explicit State(bool* f) : freed(f) {}
        ~State() { *freed = true; }
        bool* freed;
    };
    bool freed = false, freedDuringCall = true;
    int calls = 0;
    auto state = std::make_shared<State>(&freed);
    collider->collisionEnter2D = [this, state, &freed, &freedDuringCall, &calls](const CollisionRecord&) {
        ++calls;
        collider->collisionEnter2D = nullptr;
        freedDuringCall = freed;
    };
    state.reset();
    wallEdgeAt(1.2f);
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(freedDuringCall);
    EXPECT_TRUE(freed);
    EXPECT_FALSE(collider->collisionEnter2D);
}

TEST_F(PhysicsColliders, AnObjectDestroyedInsideACallback) {
    // The probe destroys itself at the end of the frame when the contact
    // begins: the rest of that frame's steps still reach both sides, then
    // only the wall hears the end, with no collider on the other side.
    Events log;
    collider->collisionEnter2D = [&log, this](const CollisionRecord& r) {
        log.push_back("enter " + nameOf(r.other.get()));
        engine::destroy(probe->sceneObject());
    };
    collider->collisionStay2D = [&log](const CollisionRecord& r) { log.push_back("stay " + nameOf(r.other.get())); };
    collider->collisionExit2D = [&log](const CollisionRecord& r) { log.push_back("exit " + nameOf(r.other.get())); };
    wallEdgeAt(1.2f);
    frame();
    EXPECT_EQ(log, (Events{"enter Wall", "stay Wall"}));
    frame();
    EXPECT_EQ(log, (Events{"enter Wall", "stay Wall"}));
    EXPECT_EQ(wallLog, (Events{"enter Probe own Wall", "stay Probe", "exit gone"}));
}

TEST_F(PhysicsColliders, TheOtherObjectDestroyedAtOnceInsideACallback) {
    // The wall is gone before it hears the begin; the probe hears the end in
    // the next pass, and the record it keeps reads no other collider.
    Events log;
    CollisionRecord kept;
    collider->collisionEnter2D = [&log, &kept](const CollisionRecord& r) {
        kept = r;
        log.push_back("enter " + nameOf(r.other.get()));
        engine::destroyImmediate(r.other->sceneObject());
    };
    collider->collisionExit2D = [&log](const CollisionRecord& r) {
        log.push_back("exit " + nameOf(r.other.get()) + " own " + nameOf(r.own.get()));
    };
    wallEdgeAt(1.2f);
    frame();
    EXPECT_EQ(log, (Events{"enter Wall", "exit gone own Probe"}));
    EXPECT_EQ(kept.own.get(), probe);
    EXPECT_EQ(kept.other.get(), nullptr);
}

TEST_F(PhysicsColliders, ContactsReachColliderOnEveryLayer) {
    // The contact pass pairs colliders whatever their layers; a layer mask
    // only narrows overlap queries (ContactFilter), which a callback may run.
    const int rod = engine::Layers::nameToLayer("RodGameRod");
    ASSERT_EQ(rod, 8);
    probe->sceneObject()->setLayer(rod);
    CircleCollider* onRod = circle("OnRod", {-1.5f, -0.5f}, 1.0f); // 1.75 from the probe
    onRod->sceneObject()->setLayer(rod);
    Events log;
    collider->collisionEnter2D = [&log, this](const CollisionRecord& r) {
        ContactFilter rodOnly;
        rodOnly.useLayerMask = true;
        rodOnly.layerMask = ContactWorld::layerMask({"RodGameRod"});
        std::string seen;
        for (Collider* c : ContactWorld::instance().overlapping(*probe, rodOnly)) seen += " " + nameOf(c);
        log.push_back("enter " + nameOf(r.other.get()) + " layer " + std::to_string(r.other->layer()) +
                      ", on rod:" + seen);
    };
    wallEdgeAt(1.2f);
    tick(1.0 / 32.0);
    // Pairs come in the order the colliders began to take part: the wall first.
    EXPECT_EQ(log, (Events{"enter Wall layer 0, on rod: OnRod", "enter OnRod layer 8, on rod: OnRod"}));
}

TEST_F(PhysicsColliders, ACopyStartsWithoutCallbacks) {
    Events log;
    recordAll(collider, log);
    auto* copy = engine::instantiate(*probe->sceneObject())->getComponent<PhysicsCollider>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->collisionEnter2D || copy->collisionStay2D || copy->collisionExit2D || copy->triggerEnter2D ||
                 copy->triggerStay2D || copy->triggerExit2D);
    engine::destroyImmediate(probe->sceneObject());
    wallEdgeAt(1.2f);
    frame();
    EXPECT_TRUE(log.empty()); // the copy overlaps the wall and calls nothing
    EXPECT_EQ(wallLog, (Events{"enter Probe(Clone) own Wall", "stay Probe(Clone)"}));
}

TEST_F(PhysicsColliders, ScriptsAssignTheSixCallbacks) {
    run(vesk::testing::kLuaMembersCheck);
    globals().set("collider", collider);
    globals().set("probe", static_cast<Collider*>(probe));
    check(R"(
        log = {}
        local function note(s) log[#log + 1] = s end
        collider.collisionEnter2D = function(c)
            assert(c.own == probe, 'own')
            note('enter ' .. c.other.gameObject.name)
        end
        collider.collisionStay2D = function(c) note('stay ' .. c.other.gameObject.name) end
        collider.collisionExit2D = function(c) note('exit ' .. c.other.gameObject.name) end
        collider.triggerEnter2D = function(other) note('trigger enter ' .. other.gameObject.name) end
        collider.triggerStay2D = function(other) note('trigger stay ' .. other.gameObject.name) end
        collider.triggerExit2D = function(other)
            note('trigger exit ' .. other.gameObject.name)
            collider.triggerExit2D = nil
        end
        members(collider, {'collisionEnter2D', 'collisionStay2D', 'collisionExit2D', 'triggerEnter2D',
                           'triggerStay2D', 'triggerExit2D'}, 'PhysicsCollider')
    )");
    wallEdgeAt(1.2f);
    frame();
    wallEdgeAt(3.0f);
    frame();
    wall->setTrigger(true);
    wallEdgeAt(1.2f);
    frame();
    wallEdgeAt(3.0f);
    frame();
    check(R"(
        local want = {'enter Wall', 'stay Wall', 'exit Wall', 'trigger enter Wall', 'trigger stay Wall',
                      'trigger exit Wall'}
        assert(#log == #want, table.concat(log, ', '))
        for i, w in ipairs(want) do assert(log[i] == w, i .. ': ' .. tostring(log[i])) end
        assert(collider.triggerExit2D == nil)
        -- A failing callback is logged; the pass goes on to the wall.
        collider.triggerEnter2D = function(other) error('callback failed') end
    )");
    EXPECT_FALSE(collider->triggerExit2D);
    wallLog.clear();
    wallEdgeAt(1.2f);
    tick(1.0 / 32.0);
    EXPECT_EQ(m_log->count(engine::LogLevel::Exception, "callback failed"), 1);
    EXPECT_EQ(wallLog, (Events{"trigger enter Probe"}));
}

TEST_F(PhysicsColliders, ScreenTemplatesCarryTheColliderByName) {
    const char* text = R"({
      "version": 1,
      "root": {
        "id": 1, "name": "Bullet",
        "components": [
          {"id": 2, "type": "Engine.Physics2D.CircleCollider", "fields": {"radius": 0.75, "isTrigger": true}},
          {"id": 3, "type": "Client.UI.PhysicsCollider"}
        ]
      }
    })";
    auto t = engine::ObjectTemplate::read(text, {}, "Prefabs/Battle");
    SceneObject* bullet = t->instantiate();
    // Radius 0.75 around x = 3.5: from 2.75 to 4.25, inside the wall from 2.5 to 4.5.
    bullet->transform()->setPosition({3.5f, -0.5f, 0});
    auto* fromTemplate = bullet->getComponent<PhysicsCollider>();
    ASSERT_NE(fromTemplate, nullptr);
    globals().set("bullet", fromTemplate);
    check(R"(
        hits = {}
        bullet.triggerEnter2D = function(other) hits[#hits + 1] = other.gameObject.name end
    )");
    wallEdgeAt(2.5f);
    tick(1.0 / 32.0);
    EXPECT_EQ(resultText("return table.concat(hits, ',')"), "Wall");
}
