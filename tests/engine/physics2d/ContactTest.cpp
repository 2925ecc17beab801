// 2D contacts: which shapes overlap (circles, rectangles, turned and scaled),
// overlap queries under a layer mask, and the contact pass that tells both
// objects when a contact begins, stays and ends.
#include "support/engine/EngineFixture.h"

#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/ContactWorld.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine::physics2d;
using engine::SceneObject;

namespace {

// Gives each test a named layer 8 and short builders for colliders. Layer names are static state
// that outlives a test, so the destructor resets them. The builders return the collider, and tests
// reach its object through sceneObject().
class Contacts : public vesk::testing::EngineTest {
protected:
    Contacts() { engine::Layers::setName(8, "RodGameRod"); }
    ~Contacts() override { engine::Layers::reset(); }

    // The object is placed at z = 0, and its transform keeps scale 1 unless the test changes it.
    // Components that listen for contacts are added to the same object later.
    CircleCollider* circle(const std::string& name, glm::vec2 at, float radius, int layer = 0) {
        SceneObject* so = SceneObject::create(name);
        so->setLayer(layer);
        so->transform()->setPosition({at, 0.0f});
        auto* c = so->addComponent<CircleCollider>();
        c->setRadius(radius);
        return c;
    }
    // The turn is about the z axis, in degrees, so the rectangle stays in the plane.
    RectCollider* rect(const std::string& name, glm::vec2 at, glm::vec2 size, float turnDegrees = 0) {
        SceneObject* so = SceneObject::create(name);
        so->transform()->setPosition({at, 0.0f});
        so->transform()->setEulerAngles({0, 0, turnDegrees});
        auto* c = so->addComponent<RectCollider>();
        c->setSize(size);
        return c;
    }
    // One frame of one fixed step (0.02 s).
    void step() { tick(0.02); }
};

// Records what the contact pass tells its object.
struct Recorder : engine::Component, ContactListener {
    // Kept in the order of the calls, so one comparison checks the kind, number and sequence of
    // the notifications.
    std::vector<std::string> events;
    // Makes onCollisionBegin throw after it has recorded its event, so the list still shows that
    // the call arrived.
    bool throwOnBegin = false;
    // The other collider is null when its object was destroyed before the contact ended; such an
    // event reads "end gone".
    static std::string nameOf(const Collider* c) { return c ? c->sceneObject()->name() : "gone"; }
    void onCollisionBegin(const Contact& c) override {
        events.push_back("begin " + nameOf(c.other) + " own " + nameOf(c.own));
        if (throwOnBegin) throw std::runtime_error("listener failed");
    }
    void onCollisionStay(const Contact& c) override { events.push_back("stay " + nameOf(c.other)); }
    void onCollisionEnd(const Contact& c) override { events.push_back("end " + nameOf(c.other)); }
    void onTriggerBegin(const Contact& c) override { events.push_back("trigger begin " + nameOf(c.other)); }
    void onTriggerStay(const Contact& c) override { events.push_back("trigger stay " + nameOf(c.other)); }
    void onTriggerEnd(const Contact& c) override { events.push_back("trigger end " + nameOf(c.other)); }
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(Contacts, CirclesOverlapOnlyCloserThanTheSumOfTheirRadii) {
    // Only circle b is scaled. A radius of 0.5 at scale 2 counts as 1, so the limit is again 2.
    struct Case {
        float distance, radiusA, radiusB, scaleB;
        bool overlap;
    };
    // Overlap iff distance < radiusA + radiusB * scaleB.
    const Case cases[] = {
        {1.99f, 1, 1, 1, true},    {2.01f, 1, 1, 1, false},    {2.0f, 1, 1, 1, false},     {0.0f, 1, 1, 1, true},
        {1.99f, 1, 0.5f, 2, true}, {2.01f, 1, 0.5f, 2, false}, {1.4f, 1, 0.25f, 1, false}, {1.2f, 1, 0.25f, 1, true},
    };
    for (const Case& c : cases) {
        // Both circles are shifted away from the origin, so a test that ignored a centre would
        // fail. The sum 0.25 + 2.0 is exact in binary, which makes the touching case a true check
        // of the strict comparison.
        CircleCollider* a = circle("a", {0.25f, -0.5f}, c.radiusA);
        CircleCollider* b = circle("b", {0.25f + c.distance, -0.5f}, c.radiusB);
        // The y scale is half the x scale. The expected results use the x scale, the larger of the
        // two: with 2 and 1, the radius 0.5 becomes 1, neither 0.5 nor an average.
        b->transform()->setLocalScale({c.scaleB, c.scaleB * 0.5f, 1});
        EXPECT_EQ(a->overlaps(*b), c.overlap)
            << "distance " << c.distance << " radii " << c.radiusA << ", " << c.radiusB << " scale " << c.scaleB;
        // The answer must not depend on which collider is asked.
        EXPECT_EQ(b->overlaps(*a), c.overlap);
        engine::destroyImmediate(a->sceneObject());
        engine::destroyImmediate(b->sceneObject());
    }
}

TEST_F(Contacts, RectanglesTurnWithTheirObjects) {
    // The rectangle r varies in place, size and turn. The other shape is either the circle
    // described by otherAt and otherRadius or a fixed square, for which those two fields are
    // ignored.
    struct Case {
        const char* what;
        glm::vec2 rectAt, rectSize;
        float turn;
        bool againstCircle; // else against a 2 x 2 square at the origin
        glm::vec2 otherAt;
        float otherRadius;
        bool overlap;
    };
    // A 2 x 2 square at the origin has its edges at x, y = +-1; turned by 45
    // degrees its corners lie on the axes at sqrt(2) = 1.4142.
    const Case cases[] = {
        {"circle beside an edge", {0, 0}, {2, 2}, 0, true, {1.99f, 0}, 1, true},
        {"circle past an edge", {0, 0}, {2, 2}, 0, true, {2.01f, 0}, 1, false},
        {"circle near a corner, 0.99 away", {0, 0}, {2, 2}, 0, true, {1.7f, 1.7f}, 1, true},
        {"circle off a corner, 1.018 away", {0, 0}, {2, 2}, 0, true, {1.72f, 1.72f}, 1, false},
        {"circle inside", {0, 0}, {2, 2}, 0, true, {0.2f, 0.1f}, 0.1f, true},
        {"circle 0.486 from the turned corner", {0, 0}, {2, 2}, 45, true, {1.9f, 0}, 0.5f, true},
        {"circle 0.536 from the turned corner", {0, 0}, {2, 2}, 45, true, {1.95f, 0}, 0.5f, false},
        {"the same circle, square not turned", {0, 0}, {2, 2}, 0, true, {1.9f, 0}, 0.5f, false},
        {"squares sharing a strip", {1.99f, 0}, {2, 2}, 0, false, {}, 0, true},
        {"squares touching", {2.0f, 0}, {2, 2}, 0, false, {}, 0, false},
        {"turned square reaching to 0.886", {2.3f, 0}, {2, 2}, 45, false, {}, 0, true},
        {"turned square reaching to 1.086", {2.5f, 0}, {2, 2}, 45, false, {}, 0, false},
        {"flat rectangle", {0, 1.5f}, {6, 0.8f}, 0, false, {}, 0, false},
        {"flat rectangle lower", {0, 1.3f}, {6, 0.8f}, 0, false, {}, 0, true},
    };
    // The corner cases tell a real distance test from a comparison of bounding boxes. A circle of
    // radius 1 at (1.72, 1.72) reaches to 0.72 on both axes, inside the square's box, but the
    // corner is 0.72 * 1.4142 = 1.018 away, so there is no overlap. For the turned square at 2.3,
    // the nearest corner is at 2.3 - 1.414 = 0.886, inside the edge at 1.
    for (const Case& c : cases) {
        RectCollider* r = rect("r", c.rectAt, c.rectSize, c.turn);
        // The casts give both branches the common type Collider*, which the conditional expression
        // needs.
        Collider* other = c.againstCircle ? static_cast<Collider*>(circle("o", c.otherAt, c.otherRadius))
                                          : static_cast<Collider*>(rect("o", {0, 0}, {2, 2}));
        EXPECT_EQ(r->overlaps(*other), c.overlap) << c.what;
        // Asking from the other side also covers the circle against the rectangle and the second
        // rectangle against the first.
        EXPECT_EQ(other->overlaps(*r), c.overlap) << c.what;
        engine::destroyImmediate(r->sceneObject());
        engine::destroyImmediate(other->sceneObject());
    }
}

// Follows one pair of circles as the first one's offset is set and then turned, with the limit at
// 1 + 1 = 2. The offset turns with the object, although its position does not change.
TEST_F(Contacts, OffsetsAndEmptyShapes) {
    CircleCollider* a = circle("a", {0, 0}, 1);
    CircleCollider* b = circle("b", {3, 0}, 1);
    EXPECT_FALSE(a->overlaps(*b));
    a->setOffset({1.1f, 0}); // centre at 1.1: 1.9 apart
    EXPECT_TRUE(a->overlaps(*b));
    a->transform()->setEulerAngles({0, 0, 180}); // the offset turns to -1.1: 4.1 apart
    EXPECT_FALSE(a->overlaps(*b));
    // The rectangle has height but no width and lies through the centre of b, so only the rule
    // that a shape without area overlaps nothing can make this false.
    RectCollider* r = rect("r", {3, 0}, {0, 4});
    EXPECT_FALSE(r->overlaps(*b)); // no area
    // The same rule for a circle: its centre lies in the middle of the square, yet with radius 0
    // it does not overlap.
    b->setRadius(0);
    EXPECT_FALSE(b->overlaps(*rect("s", {3, 0}, {2, 2})));
}

// The probe has radius 1, and each other circle differs in one respect: farRod is on the right
// layer but 2.01 away, onDefault is near but on layer 0, and rodTrigger is near and on the layer
// but is a trigger.
TEST_F(Contacts, OverlapQueryUnderALayerMask) {
    const int rod = engine::Layers::nameToLayer("RodGameRod");
    // Fatal on failure, because the masks below are written with bit 8.
    ASSERT_EQ(rod, 8);
    CircleCollider* probe = circle("probe", {0, 0}, 1);
    CircleCollider* onRod = circle("onRod", {1.99f, 0}, 1, rod);
    CircleCollider* farRod = circle("farRod", {2.01f, 0}, 1, rod);
    CircleCollider* onDefault = circle("onDefault", {0, 1}, 1);
    CircleCollider* rodTrigger = circle("rodTrigger", {0, -1}, 1, rod);
    rodTrigger->setTrigger(true);
    (void)farRod;
    auto& world = ContactWorld::instance();
    EXPECT_EQ(ContactWorld::layerMask({"RodGameRod"}), 1 << 8);
    // Each known name sets the bit of its layer and an unknown name adds none: 256 + 32 = 288.
    EXPECT_EQ(ContactWorld::layerMask({"RodGameRod", "UI", "no such layer"}), (1 << 8) | (1 << 5));

    ContactFilter rodOnly;
    rodOnly.useLayerMask = true;
    rodOnly.layerMask = ContactWorld::layerMask({"RodGameRod"});
    // The comparison includes the order: results come in the order in which the colliders began to
    // take part.
    EXPECT_EQ(world.overlapping(*probe, rodOnly), (std::vector<Collider*>{onRod, rodTrigger}));
    rodOnly.includeTriggers = false;
    EXPECT_EQ(world.overlapping(*probe, rodOnly), (std::vector<Collider*>{onRod}));
    // Without a filter, triggers and all of these layers are included, so only farRod is missing,
    // because of its distance.
    EXPECT_EQ(world.overlapping(*probe), (std::vector<Collider*>{onRod, onDefault, rodTrigger}));

    // Colliders that do not take part are not counted, nor is the probe's own object.
    onRod->setEnabled(false);
    // The second way to drop out: the collider itself stays enabled, but its object is inactive.
    rodTrigger->sceneObject()->setActive(false);
    probe->sceneObject()->addComponent<RectCollider>()->setSize({5, 5});
    rodOnly.includeTriggers = true;
    EXPECT_TRUE(world.overlapping(*probe, rodOnly).empty());
    onRod->setEnabled(true); // takes part again, at the end of the order
    EXPECT_EQ(world.overlapping(*probe, rodOnly), (std::vector<Collider*>{onRod}));
    // A probe that does not take part finds nothing, even though onRod is still in reach.
    probe->setEnabled(false);
    EXPECT_TRUE(world.overlapping(*probe, rodOnly).empty());
}

// Distances move across the limit of 2, and each pass compares with the one before. The first pass
// at 1.99 begins the contact and the second reports that it stays; the first pass at 2.01 ends it
// and the second says nothing more. Both objects hear the same sequence, each with itself as own.
TEST_F(Contacts, ThePassTellsBothObjectsWhenAContactBeginsStaysAndEnds) {
    CircleCollider* a = circle("a", {0, 0}, 1);
    CircleCollider* b = circle("b", {5, 0}, 1);
    auto* ra = a->sceneObject()->addComponent<Recorder>();
    auto* rb = b->sceneObject()->addComponent<Recorder>();
    step();
    EXPECT_TRUE(ra->events.empty());
    b->transform()->setPosition({1.99f, 0, 0});
    step();
    step();
    b->transform()->setPosition({2.01f, 0, 0});
    step();
    step();
    EXPECT_EQ(ra->events, (Events{"begin b own a", "stay b", "end b"}));
    EXPECT_EQ(rb->events, (Events{"begin a own b", "stay a", "end a"}));

    // A trigger makes it a trigger contact.
    ra->events.clear();
    // Set while the circles are apart, so the next contact starts as a trigger contact. One
    // trigger is enough: a is not one, yet its listener gets the trigger calls. When b is
    // disabled, the end arrives as a trigger end as well.
    b->setTrigger(true);
    b->transform()->setPosition({1, 0, 0});
    step();
    step();
    b->setEnabled(false); // gone: the contact ends in the next pass
    step();
    step();
    EXPECT_EQ(ra->events, (Events{"trigger begin b", "trigger stay b", "trigger end b"}));
}

// The destroyed object still takes part in the next pass, which therefore reports "stay b". The
// pass after that finds it gone and ends the contact with a null other, and the last step adds
// nothing.
TEST_F(Contacts, ADestroyedSideEndsTheContactForTheOther) {
    CircleCollider* a = circle("a", {0, 0}, 1);
    CircleCollider* b = circle("b", {1, 0}, 1);
    auto* ra = a->sceneObject()->addComponent<Recorder>();
    step();
    engine::destroy(b->sceneObject()); // at the end of the next frame, after its pass
    step();
    step();
    step();
    EXPECT_EQ(ra->events, (Events{"begin b own a", "stay b", "end gone"}));
    // Only a is left, so the destroyed collider has also been taken out of the world's list.
    EXPECT_EQ(ContactWorld::instance().colliderCount(), 1u);
}

// The recorder that throws shares its object with a second one. Both that one and the recorder on
// the other object must still be told, so a failure ends neither the round over one object's
// listeners nor the pass.
TEST_F(Contacts, AFailingListenerIsLoggedAndTheOthersHearOn) {
    CircleCollider* a = circle("a", {0, 0}, 1);
    CircleCollider* b = circle("b", {1, 0}, 1);
    auto* ra = a->sceneObject()->addComponent<Recorder>();
    ra->throwOnBegin = true;
    auto* ra2 = a->sceneObject()->addComponent<Recorder>();
    auto* rb = b->sceneObject()->addComponent<Recorder>();
    step();
    EXPECT_EQ(ra->events, (Events{"begin b own a"}));
    EXPECT_EQ(ra2->events, (Events{"begin b own a"}));
    EXPECT_EQ(rb->events, (Events{"begin a own b"}));
    EXPECT_TRUE(m_log->contains("listener failed"));
    // The failure does not undo the contact either: the next pass reports "stay" to b, not a
    // second "begin".
    step();
    EXPECT_EQ(rb->events, (Events{"begin a own b", "stay a"}));
}
