// Transform and layout property bridge of OrluHelper.
#include "support/engine/EngineFixture.h"

#include "script/OrluHelper.h"

#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using Client::Library::OrluHelper;
using Client::Library::QuaternionForLua;
using Client::Library::Vector2ForLua;
using Client::Library::Vector3ForLua;
using engine::SceneObject;
using engine::Transform;
using engine::ui::RectTransform;

namespace {

// Gives each test three fresh objects: a canvas sized 400 by 300, a rect child of it, and a plain
// object whose transform is not a RectTransform. The tests mostly write through OrluHelper and
// read the result from the transform itself, so a getter and setter that share the same mistake do
// not cancel out. The plain object also serves to show which calls accept any transform and which
// demand a rect. Setters that skip unchanged values are watched through side effects such as a
// kept z or the sign of zero.
class OrluHelperTransformTest : public vesk::testing::EngineTest {
protected:
    OrluHelperTransformTest() {
        canvas = SceneObject::create<RectTransform>("canvas");
        rectOf(canvas)->setSizeDelta({400, 300});
        ui = SceneObject::create<RectTransform>("ui");
        ui->transform()->setParent(canvas->transform(), false);
        plain = SceneObject::create("plain");
    }
    static RectTransform* rectOf(SceneObject* o) { return engine::ui::asRect(o->transform()); }
    RectTransform* rect() { return rectOf(ui); }
    // Compares with an absolute tolerance per component, for values that went through a rotation
    // or a change between world and local space. Values expected back exactly as stored are
    // compared with EXPECT_EQ instead.
    static void expectVec(const glm::vec3& a, const glm::vec3& b, const std::string& what = {}) {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    }

    // Set once in the constructor. The fixture itself does not delete these objects.
    SceneObject* canvas = nullptr;
    SceneObject* ui = nullptr;
    SceneObject* plain = nullptr;
};

} // namespace

TEST_F(OrluHelperTransformTest, CheckGivesNewCopiesAndResetWritesThemBack) {
    Transform* t = plain->transform();
    t->setLocalPosition({1, 2, 3});
    auto a = OrluHelper::CheckLocalPosition(t);
    auto b = OrluHelper::CheckLocalPosition(t);
    // Compares the two handles, not their numbers: both hold 1, 2, 3 here, so equality by content
    // would fail this line.
    EXPECT_NE(a, b);
    a->x = 9;
    EXPECT_EQ(b->x, 1);
    EXPECT_EQ(t->localPosition().x, 1) << "a copy changes nothing";
    OrluHelper::ResetLocalPosition(t, a);
    EXPECT_EQ(t->localPosition(), glm::vec3(9, 2, 3));

    // Every Vector3 pair on a child of a turned, scaled parent.
    auto* parent = SceneObject::create("parent");
    // The parent makes local and world values differ. World (1, 1, 1) is (-4, 1, 1) from the
    // parent; turned back by 90 degrees that is (1, 4, 1), and halved it is local (0.5, 2, 0.5). A
    // setter that wrote the world numbers as local ones would miss the target.
    parent->transform()->setPosition({5, 0, 0});
    parent->transform()->setLocalScale({2, 2, 2});
    parent->transform()->setLocalEulerAngles({0, 0, 90});
    t->setParent(parent->transform(), true);
    OrluHelper::ResetPosition(t, Vector3ForLua::CreateVector3ForLua(1, 1, 1));
    expectVec(t->position(), {1, 1, 1});
    expectVec(OrluHelper::CheckPosition(t)->ToVector3(), {1, 1, 1});
    OrluHelper::ResetLocalScale(t, Vector3ForLua::CreateVector3ForLua(1, 2, 3));
    EXPECT_EQ(OrluHelper::CheckLocalScale(t)->ToVector3(), glm::vec3(1, 2, 3));
    // CheckScale is held against the transform's world-side scale, which includes the parent's
    // factor of 2, while CheckLocalScale must return just the 1, 2, 3 written above.
    expectVec(OrluHelper::CheckScale(t)->ToVector3(), t->lossyScale());

    const glm::quat q = Transform::fromEuler({10, 20, 30});
    OrluHelper::ResetLocalRotation(t, QuaternionForLua::CreateQuaternionForLua(q));
    // q and -q describe the same rotation, so the absolute dot product is compared with 1 instead
    // of the four components.
    EXPECT_NEAR(std::abs(glm::dot(OrluHelper::CheckLocalRotation(t)->ToQuaternion(), q)), 1, 1e-5f);
    OrluHelper::ResetRotation(t, QuaternionForLua::CreateQuaternionForLua(q));
    EXPECT_NEAR(std::abs(glm::dot(OrluHelper::CheckRotation(t)->ToQuaternion(), q)), 1, 1e-5f);
    const auto cq = OrluHelper::CheckRotation(t);
    // The dot checks pass through the wrapper in both directions, so a component order that is
    // wrong both ways would cancel out there. Reading the field w directly pins the order down.
    EXPECT_FLOAT_EQ(cq->w, t->rotation().w) << "scalar part last";
}

TEST_F(OrluHelperTransformTest, RightAndUpTurnTheTransform) {
    Transform* t = plain->transform();
    // The directions include one of length 5, so results are compared with the normalised vector,
    // and (-1, 0, 0), the exact opposite of the x axis, where a shortest turn from that axis has
    // no single rotation axis to choose.
    for (glm::vec3 dir : {glm::vec3(0, 1, 0), glm::vec3(0, 0, 5), glm::vec3(-1, 0, 0), glm::vec3(1, 1, 0)}) {
        OrluHelper::ResetRight(t, Vector3ForLua::CreateVector3ForLua(dir));
        expectVec(OrluHelper::CheckRight(t)->ToVector3(), glm::normalize(dir), "right");
        // Each axis is checked right after it is written, because turning the transform for up may
        // move the right axis again. The rotation is not reset between rounds, so the result must
        // not depend on the starting pose.
        OrluHelper::ResetUp(t, Vector3ForLua::CreateVector3ForLua(dir));
        expectVec(OrluHelper::CheckUp(t)->ToVector3(), glm::normalize(dir), "up");
    }
    // A zero vector has no direction to turn to. The call must reject it before touching the
    // rotation, which is why the comparison is exact.
    const glm::quat before = t->rotation();
    EXPECT_THROW(OrluHelper::ResetRight(t, Vector3ForLua::CreateVector3ForLua(0, 0, 0)), std::invalid_argument);
    EXPECT_EQ(t->rotation(), before);
}

TEST_F(OrluHelperTransformTest, RectPairs) {
    RectTransform* r = rect();
    using V2 = std::shared_ptr<Vector2ForLua>;
    // One row per property. The getter and setter under test come from OrluHelper, while read asks
    // the RectTransform directly and so gives an independent answer.
    struct Pair {
        const char* name;
        std::function<V2(RectTransform*)> check;
        std::function<void(RectTransform*, const V2&)> reset;
        std::function<glm::vec2()> read;
    } pairs[] = {
        {"AnchoredPosition", &OrluHelper::CheckAnchoredPosition, &OrluHelper::ResetAnchoredPosition,
         [r] { return r->anchoredPosition(); }},
        {"AnchoredMax", &OrluHelper::CheckAnchoredMax, &OrluHelper::ResetAnchoredMax, [r] { return r->anchorMax(); }},
        {"AnchoredMin", &OrluHelper::CheckAnchoredMin, &OrluHelper::ResetAnchoredMin, [r] { return r->anchorMin(); }},
        {"OffsetMax", &OrluHelper::CheckOffsetMax, &OrluHelper::ResetOffsetMax, [r] { return r->offsetMax(); }},
        {"OffsetMin", &OrluHelper::CheckOffsetMin, &OrluHelper::ResetOffsetMin, [r] { return r->offsetMin(); }},
        {"Pivot", &OrluHelper::CheckPivot, &OrluHelper::ResetPivot, [r] { return r->pivot(); }},
        {"SizeDelta", &OrluHelper::CheckSizeDelta, &OrluHelper::ResetSizeDelta, [r] { return r->sizeDelta(); }},
    };
    // The rows get (0.1, 0.2), (0.2, 0.4), (0.3, 0.6) and so on, so swapped components or a
    // neighbouring property show up. AnchoredMin receives (0.3, 0.6) while the maximum was just
    // set to (0.2, 0.4): a minimum above the maximum must be kept as written, not clamped.
    float k = 0.1f;
    for (const auto& p : pairs) {
        const glm::vec2 want(k, 2 * k);
        k += 0.1f;
        p.reset(r, Vector2ForLua::CreateVector2ForLua(want));
        // Checked before the next row runs, since the properties share one rect and a later write
        // may shift an earlier one. The tolerance is wider than for the getter below, as a setter
        // may have to compute other stored values.
        EXPECT_NEAR(p.read().x, want.x, 1e-4f) << p.name;
        EXPECT_NEAR(p.read().y, want.y, 1e-4f) << p.name;
        auto got = p.check(r);
        EXPECT_NEAR(got->x, p.read().x, 1e-6f) << p.name;
        EXPECT_NEAR(got->y, p.read().y, 1e-6f) << p.name;
        // The first wrapper is still held by got, so its address cannot be reused and a differing
        // pointer does mean a new object.
        EXPECT_NE(p.check(r), got) << p.name << ": a new wrapper each time";
        EXPECT_THROW(p.reset(r, nullptr), std::invalid_argument) << p.name;
    }
    OrluHelper::ResetAnchoredPosition3D(r, Vector3ForLua::CreateVector3ForLua(4, 5, 6));
    EXPECT_EQ(OrluHelper::CheckAnchoredPosition3D(r)->ToVector3(), glm::vec3(4, 5, 6));
    OrluHelper::ResetEulerAngles(r, Vector3ForLua::CreateVector3ForLua(0, 0, 30));
    expectVec(OrluHelper::CheckEulerAngles(r)->ToVector3(), {0, 0, 30});
}

TEST_F(OrluHelperTransformTest, OffsetMinMovesOnlyTheLowerLeftCorner) {
    RectTransform* r = rect();
    // Separate anchors, a size and a shifted position are set together, so that an offset setter
    // has to take all of them into account to keep the opposite corner in place.
    r->setAnchorMin({0.25f, 0.25f});
    r->setAnchorMax({0.75f, 0.75f});
    r->setSizeDelta({20, 10});
    r->setAnchoredPosition({3, 4});
    const auto corners = r->worldCorners();
    // Writing back the value just read must be neutral: all four corners stay where they were,
    // within the tolerance.
    OrluHelper::ResetOffsetMin(r, OrluHelper::CheckOffsetMin(r));
    for (int i = 0; i < 4; ++i) expectVec(r->worldCorners()[i], corners[i], "unchanged");
    const glm::vec2 min = r->offsetMin();
    // Lowers the minimum offset by 10 and 5. The lower left corner must follow by the same amount
    // and the upper right must not move, so the rect grows by 10 by 5 rather than sliding.
    OrluHelper::ResetOffsetMin(r, Vector2ForLua::CreateVector2ForLua(min.x - 10, min.y - 5));
    const auto moved = r->worldCorners();
    expectVec(moved[0], corners[0] - glm::vec3(10, 5, 0), "lower left moves");
    expectVec(moved[2], corners[2], "upper right stays");
    // The growth has to come from size and position. Reaching the same corners by moving the
    // anchors would pass the checks above but fail here.
    EXPECT_EQ(r->anchorMin(), glm::vec2(0.25f, 0.25f));
    EXPECT_EQ(r->anchorMax(), glm::vec2(0.75f, 0.75f));
}

TEST_F(OrluHelperTransformTest, SetScaleWritesOnlyOnAChange) {
    // z is 5 because it reveals a write: SetScale takes x and y and puts 1 into z when it does
    // write. The first call matches 2 and 3, so z survives; in the second x differs, so the result
    // is (2, 3, 1).
    rect()->setLocalScale({2, 3, 5});
    OrluHelper::SetScale(ui, 2, 3);
    EXPECT_EQ(rect()->localScale(), glm::vec3(2, 3, 5)) << "nothing written: z stays";
    rect()->setLocalScale({1, 3, 5});
    OrluHelper::SetScale(ui, 2, 3);
    EXPECT_EQ(rect()->localScale(), glm::vec3(2, 3, 1));
    EXPECT_THROW(OrluHelper::SetScale(plain, 1, 1), std::invalid_argument);
}

TEST_F(OrluHelperTransformTest, PositionSettersSkipAnUnchangedValue) {
    // -0 equals 0: when nothing is written, the sign of zero shows it.
    rect()->setLocalPosition({-0.0f, 1, 2});
    // All three components compare equal to the stored ones, so the negative zero stays. In the
    // next call z alone differs, yet the whole vector is written and x turns into a positive zero.
    OrluHelper::SetPosition(ui, 0, 1, 2);
    EXPECT_TRUE(std::signbit(rect()->localPosition().x));
    OrluHelper::SetPosition(ui, 0, 1, 3);
    EXPECT_EQ(rect()->localPosition(), glm::vec3(0, 1, 3));
    EXPECT_FALSE(std::signbit(rect()->localPosition().x));

    plain->transform()->setLocalPosition({-0.0f, 0, 0});
    // The same rule for the variant that accepts a plain transform.
    OrluHelper::SetTransformPosition(plain, 0, 0, 0);
    EXPECT_TRUE(std::signbit(plain->transform()->localPosition().x));
    OrluHelper::SetTransformPosition(plain, 7, 8, 9);
    EXPECT_EQ(plain->transform()->localPosition(), glm::vec3(7, 8, 9));

    auto* top = SceneObject::create<RectTransform>("top"); // a root: world values are its own
    top->transform()->setPosition({-0.0f, 5, 7});
    // The comparison covers x and y, the two values passed in. With both equal the negative zero
    // remains; changing y from 5 to 6 further down rewrites x as well.
    OrluHelper::SetGlobalPosition(top, 0, 5);
    EXPECT_TRUE(std::signbit(top->transform()->position().x));
    OrluHelper::SetGlobalPositionY(top, 5);
    EXPECT_TRUE(std::signbit(top->transform()->position().x));
    OrluHelper::SetGlobalPosition(top, 0, 6);
    EXPECT_FALSE(std::signbit(top->transform()->position().x));

    // Under the canvas the setters still work on world values: x and y are replaced and the 7 in z
    // is carried over from the current position. The Y variant below keeps x too.
    rect()->setPosition({0, 5, 7});
    OrluHelper::SetGlobalPosition(ui, 1, 2);
    expectVec(rect()->position(), {1, 2, 7}, "world z kept");
    OrluHelper::SetGlobalPositionY(ui, 2);
    OrluHelper::SetGlobalPositionY(ui, 9);
    expectVec(rect()->position(), {1, 9, 7});

    // An unchanged value writes nothing. Under a turned and scaled parent a
    // world position written back does not give the same local one (float
    // rounding), so a write would show in the local values.
    {
        auto* turned = SceneObject::create<RectTransform>("turned");
        turned->transform()->setPosition({0.1f, 0.2f, 0});
        turned->transform()->setLocalEulerAngles({0, 0, 30});
        turned->transform()->setLocalScale({3, 3, 3});
        auto* probe = SceneObject::create<RectTransform>("probe");
        probe->transform()->setParent(turned->transform(), false);
        probe->transform()->setLocalPosition({0.7f, 0.3f, 0.9f});
        const glm::vec3 local = probe->transform()->localPosition();
        // One write-back moves the local value by a rounding step. The assertion after it stops
        // the test if that does not happen, because a write could then not be told from a skipped
        // one.
        probe->transform()->setPosition(probe->transform()->position());
        ASSERT_NE(probe->transform()->localPosition(), local) << "the fixture must show a written-back position";
        // The reference is taken after the write-back, as the local value has already moved away
        // from the one first set.
        const glm::vec3 kept = probe->transform()->localPosition();
        // The arguments are read from the transform in the same expression, so they equal its
        // current world values bit for bit and the setters have nothing to change.
        OrluHelper::SetGlobalPositionY(probe, probe->transform()->position().y);
        OrluHelper::SetGlobalPosition(probe, probe->transform()->position().x, probe->transform()->position().y);
        EXPECT_EQ(probe->transform()->localPosition(), kept) << "the same world values write nothing";
    }

    auto* target = SceneObject::create("target");
    target->transform()->setPosition({40, 50, 60});
    // Takes x and y from the target but keeps the object's own z: 7 stays although the target is
    // at 60.
    OrluHelper::SetPosToTransformXY(ui, target->transform());
    expectVec(rect()->position(), {40, 50, 7});
    // An absent target leaves the object where it is, whereas an absent object to move is an error
    // (see AbsentArgumentsAreErrors).
    OrluHelper::SetPosToTransformXY(ui, nullptr);
    expectVec(rect()->position(), {40, 50, 7});

    // Unlike the setters above, this one does not preserve z: the 9 left by the earlier call
    // becomes 0.
    OrluHelper::SetUILocalPosition(plain->transform(), 3, 4);
    EXPECT_EQ(plain->transform()->localPosition(), glm::vec3(3, 4, 0)) << "local z becomes 0";
    OrluHelper::SetAnchoredPosition(ui, 11, 12);
    EXPECT_EQ(rect()->anchoredPosition(), glm::vec2(11, 12));
    // The second argument selects the component, 1 for x and 2 for y. Other numbers give 0 instead
    // of an error, so a caller cannot tell a bad selector from a real zero.
    EXPECT_EQ(OrluHelper::GetAnchoredPosition(rect(), 1), 11);
    EXPECT_EQ(OrluHelper::GetAnchoredPosition(rect(), 2), 12);
    EXPECT_EQ(OrluHelper::GetAnchoredPosition(rect(), 3), 0);
    EXPECT_EQ(OrluHelper::GetAnchoredPosition(rect(), 0), 0);
    plain->transform()->setLocalPosition({1, 2, 3});
    // The position is (1, 2, 3), so each valid selector returns its own number, and 0 and 4 on
    // either side return 0.
    for (int type : {0, 1, 2, 3, 4})
        EXPECT_EQ(OrluHelper::GetLocalPosition(plain->transform(), type), type >= 1 && type <= 3 ? type : 0);
}

TEST_F(OrluHelperTransformTest, RotationsAndScales) {
    OrluHelper::SetRotation(ui, 0, 0, 45);
    EXPECT_NEAR(OrluHelper::GetLocalEulerAngles(rect(), 3), 45, 1e-3f);
    EXPECT_EQ(OrluHelper::GetLocalEulerAngles(rect(), 7), 0);
    // This variant takes any transform, while SetRotation below refuses an object without a rect.
    OrluHelper::SetTransformRotation(plain, 30, 0, 0);
    expectVec(plain->transform()->localEulerAngles(), {30, 0, 0});
    EXPECT_THROW(OrluHelper::SetRotation(plain, 0, 0, 1), std::invalid_argument);

    rect()->setLocalScale({2, 4, 8});
    // The factor multiplies the current scale, so calls add up: 2, 4, 8 becomes 1, 2, 4 and then
    // 0.5, 1, 2. Calling it twice with one value is not the same as calling it once.
    OrluHelper::SetUILocalScale(rect(), 0.5f);
    OrluHelper::SetUILocalScale(rect(), 0.5f);
    EXPECT_EQ(rect()->localScale(), glm::vec3(0.5f, 1, 2)) << "quartered";
    OrluHelper::SetUILocalScale(rect(), -1);
    EXPECT_EQ(rect()->localScale(), glm::vec3(-0.5f, -1, -2));
    // Flips the sign of x alone, whatever it is at the time, so a second call restores the first
    // state.
    OrluHelper::SetUIReverse(rect());
    EXPECT_EQ(rect()->localScale(), glm::vec3(0.5f, -1, -2));
    OrluHelper::SetUIReverse(rect());
    EXPECT_EQ(rect()->localScale(), glm::vec3(-0.5f, -1, -2));
    OrluHelper::SetlocalScale(plain, 1, 2, 3);
    EXPECT_EQ(plain->transform()->localScale(), glm::vec3(1, 2, 3));

    rect()->setAnchoredPosition3D({1, 2, 3});
    // Starts from scale (-0.5, -1, -2) and position (1, 2, 3), so every component has to change
    // for the defaults of 1 and 0 to hold.
    OrluHelper::SetUIDefaultRectTransform(rect());
    EXPECT_EQ(rect()->localScale(), glm::vec3(1));
    EXPECT_EQ(rect()->anchoredPosition3D(), glm::vec3(0));
    OrluHelper::SetRectTransformPivot(rect(), 0, 1);
    EXPECT_EQ(rect()->pivot(), glm::vec2(0, 1));
}

TEST_F(OrluHelperTransformTest, SizeDeltas) {
    OrluHelper::SetUISizeDelta(rect(), 80, 60);
    EXPECT_EQ(rect()->sizeDelta(), glm::vec2(80, 60));
    OrluHelper::SetImageHeight(ui, 25);
    EXPECT_EQ(rect()->sizeDelta(), glm::vec2(80, 25)) << "the width stays";
    OrluHelper::SetGameObjectSizeDelta(ui, 5, 6);
    EXPECT_EQ(rect()->sizeDelta(), glm::vec2(5, 6));
    // The two calls here pass by not throwing: an object without a rect and an absent object are
    // both ignored.
    OrluHelper::SetGameObjectSizeDelta(plain, 5, 6); // no rect: nothing
    OrluHelper::SetGameObjectSizeDelta(nullptr, 5, 6);
    // Less lenient than the call above: a missing rect is ignored, but an absent object throws.
    OrluHelper::SetImageHeight(plain, 5);
    EXPECT_THROW(OrluHelper::SetImageHeight(nullptr, 5), std::invalid_argument);
}

TEST_F(OrluHelperTransformTest, AbsentArgumentsAreErrors) {
    // Remembered to show that a rejected call leaves the old position in place and does not store
    // zeros.
    const glm::vec3 before = plain->transform()->localPosition();
    EXPECT_THROW(OrluHelper::ResetLocalPosition(plain->transform(), nullptr), std::invalid_argument);
    EXPECT_EQ(plain->transform()->localPosition(), before);
    EXPECT_THROW(OrluHelper::CheckLocalPosition(nullptr), std::invalid_argument);
    EXPECT_THROW(OrluHelper::CheckSizeDelta(nullptr), std::invalid_argument);
    // The object exists but has no rect, which these setters report the same way as an absent
    // object. The lines below repeat this for the others that need a rect.
    EXPECT_THROW(OrluHelper::SetAnchoredPosition(plain, 1, 1), std::invalid_argument) << "a plain transform";
    EXPECT_THROW(OrluHelper::SetAnchoredPosition(nullptr, 1, 1), std::invalid_argument);
    EXPECT_THROW(OrluHelper::SetPosition(plain, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(OrluHelper::SetGlobalPosition(plain, 1, 1), std::invalid_argument);
    EXPECT_THROW(OrluHelper::SetGlobalPositionY(plain, 1), std::invalid_argument);
    EXPECT_THROW(OrluHelper::SetlocalScale(nullptr, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(OrluHelper::SetTransformPosition(nullptr, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(OrluHelper::SetPosToTransformXY(nullptr, plain->transform()), std::invalid_argument);
    EXPECT_THROW(OrluHelper::SetUIReverse(nullptr), std::invalid_argument);
    EXPECT_THROW(OrluHelper::SetUILocalScale(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(OrluHelper::GetLocalPosition(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(OrluHelper::GetAnchoredPosition(nullptr, 1), std::invalid_argument);
}
