// The press-scaling control base on the manual clock: the click and press
// throttles on real time, primary-button rules, the scale sequence, the
// canvas-group walk and callbacks of a non-interactable control.
#include "support/framework/LuaHostFixture.h"

#include "ui/controls/ButtonZuzeva.h"
#include "ui/controls/SelectableZuzeva.h"

#include "engine/core/SceneObject.h"
#include "engine/runtime/Time.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Client::UI::SelectableZuzeva;
using engine::SceneObject;
using engine::ui::PointerButton;
using engine::ui::PointerEventData;

namespace {

// The tests call the pointer handlers directly and step the clock by hand, so the throttles and
// button rules they see are the control's own and no event system filters the input first.
class PressScaling : public vesk::testing::LuaHostTest {
protected:
    // The image is added before the control, which later reports it as its target graphic. The
    // Panel parent gives the canvas-group test a level between root and control.
    PressScaling() {
        parent = SceneObject::create<engine::ui::RectTransform>("Panel");
        so = SceneObject::create<engine::ui::RectTransform>("Control");
        so->transform()->setParent(parent->transform(), false);
        image = so->addComponent<engine::ui::Image>();
        control = so->addComponent<SelectableZuzeva>();
        // The flag passed to a callback is logged as 1 or 0, so "down 0" is a press that was
        // reported with false.
        control->PointerClick = [this](bool a) { calls.push_back("click " + std::to_string(a)); };
        control->PointerDown = [this](bool a) { calls.push_back("down " + std::to_string(a)); };
        control->PointerUp = [this](bool a) { calls.push_back("up " + std::to_string(a)); };
        control->PointerEnter = [this](bool a) { calls.push_back("enter " + std::to_string(a)); };
        control->PointerExit = [this](bool a) { calls.push_back("exit " + std::to_string(a)); };
    }
    static PointerEventData event(PointerButton b = PointerButton::Left, bool dragging = false) {
        PointerEventData e;
        e.button = b;
        e.dragging = dragging;
        return e;
    }
    // The helpers act on whatever control points to, so a test can redirect them by assigning
    // another component.
    void click(PointerButton b = PointerButton::Left) {
        auto e = event(b);
        control->OnPointerClick(e);
    }
    void press(PointerButton b = PointerButton::Left, bool dragging = false) {
        auto e = event(b, dragging);
        control->OnPointerDown(e);
    }
    void release(PointerButton b = PointerButton::Left) {
        auto e = event(b);
        control->OnPointerUp(e);
    }
    // Runs frames until real time since start-up reaches t (frames of 1/64 s).
    void until(double t) {
        while (engine::Time::realtimeSinceStartupAsDouble() < t - 1e-9) tick(1.0 / 64);
    }
    // Counts exact matches, flag included: "click 0" does not count as "click 1".
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& c : calls) n += c == what;
        return n;
    }

    SceneObject* parent = nullptr;
    SceneObject* so = nullptr;
    engine::ui::Image* image = nullptr;
    SelectableZuzeva* control = nullptr;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(PressScaling, ClicksAreThrottledOnRealTimeFromStartUp) {
    // Frames of 1/64 s have exact binary values, and so do the times used here: 0.0625 is 4
    // frames, short of the 0.1 s interval.
    until(0.0625);
    click();
    EXPECT_EQ(count("click 1"), 0) << "a click in the first 0.1 s is dropped (the last click time starts at 0)";
    until(0.25);
    click();
    EXPECT_EQ(count("click 1"), 1);
    until(0.3125); // 0.0625 s later
    click();
    EXPECT_EQ(count("click 1"), 1);
    EXPECT_FLOAT_EQ(control->lastClickTime(), 0.25f) << "a dropped click leaves the last click time";
    // The interval runs from the last accepted click at 0.25. Measured from the dropped one at
    // 0.3125 it would be only 0.0625 s, and this click would be lost too.
    until(0.375); // 0.125 s after the accepted one
    click();
    EXPECT_EQ(count("click 1"), 2);
    // The game's time scale does not stretch the interval.
    engine::Time::setTimeScale(0.1f);
    // 0.125 s of real time is only 0.0125 s of game time at this scale, so a throttle on game time
    // would drop the click.
    until(0.5);
    click();
    EXPECT_EQ(count("click 1"), 3);
}

TEST_F(PressScaling, APressTooSoonAfterAReleaseIsDroppedWholeButItsReleaseIsNot) {
    until(0.25);
    press();
    EXPECT_TRUE(control->IsPointerDown());
    // This release starts the interval that the next press is measured against; the press itself
    // does not.
    until(0.3125);
    release();
    EXPECT_FALSE(control->IsPointerDown());
    until(0.375); // 0.0625 s after the release
    press();
    EXPECT_FALSE(control->IsPointerDown());
    // An accepted press also marks the pointer as inside, without any enter event, so a dropped
    // one must leave this flag unset as well.
    EXPECT_FALSE(control->IsPointerInside());
    EXPECT_EQ(count("down 1"), 1);
    // Releases are not throttled and need no accepted press before them, so a handler can get more
    // ups than downs.
    release();
    EXPECT_EQ(count("up 1"), 2);
    // 0.125 s after the latest release at 0.375, so the press is accepted again.
    until(0.5);
    press();
    EXPECT_EQ(count("down 1"), 2);
    EXPECT_TRUE(control->IsPointerDown() && control->IsPointerInside());
}

TEST_F(PressScaling, OnlyThePrimaryButtonPressesAndReleasesButAnyButtonClicks) {
    until(0.25);
    // An ignored release must not start the press interval either: the left press further down
    // happens at the same time, 0.25, and is still accepted.
    press(PointerButton::Right);
    release(PointerButton::Right);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(engine::tween::TweenEngine::instance().isTweening(so->transform()));
    // Clicks have no button check, so a handler that cares about the button cannot rely on the
    // control to filter it.
    click(PointerButton::Right);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "click 1");
    press(PointerButton::Left, true);
    EXPECT_EQ(calls.back(), "down 0") << "a press during a drag";
    // The flags of enter and exit are fixed by the kind of event: enter gives true and exit false,
    // here with a press still held.
    auto e = event();
    control->OnPointerEnter(e);
    control->OnPointerExit(e);
    EXPECT_EQ(calls[calls.size() - 2], "enter 1");
    EXPECT_EQ(calls.back(), "exit 0");
}

// Rest scale (2, 2, 2): a press tweens x and y to 2 * 1.1 = 2.2 (z to 1)
// over 0.1 s; a release to 2 * 0.9 = 1.8 and back to (2, 2, 2), 0.1 s each.
TEST_F(PressScaling, PressAndReleaseScaleTo1Point1AndThrough0Point9) {
    so->transform()->setLocalScale({2, 2, 2});
    SceneObject* other = SceneObject::create<engine::ui::RectTransform>("Other");
    other->setActive(false);
    // Set before the component is added, so the rest scale it captures is (2, 2, 2) and not the
    // default 1.
    other->transform()->setLocalScale({2, 2, 2});
    auto* c = other->addComponent<SelectableZuzeva>();
    other->setActive(true);
    EXPECT_EQ(c->initScale, glm::vec3(2, 2, 2));
    // Points press() and release() at the new control.
    control = c;
    until(0.25);
    press();
    // Eight frames are 0.125 s, past the 0.1 s of the tween, so the scale has settled and can be
    // compared exactly.
    ticks(8, 1.0 / 64); // 0.125 s
    EXPECT_EQ(other->transform()->localScale(), glm::vec3(2.2f, 2.2f, 1));
    release();
    // The first leg, down to 1.8, is over after 0.1 s, which leaves about 0.009 s of the second.
    // The value has left 1.8 but is still close to it, hence the narrow bounds.
    ticks(7, 1.0 / 64); // 0.109 s: on the way back from 1.8
    const glm::vec3 mid = other->transform()->localScale();
    EXPECT_LT(mid.x, 1.85f);
    EXPECT_GT(mid.x, 1.8f);
    // Now 14 frames, about 0.219 s, have run since the release, more than the 0.2 s of both legs.
    ticks(7, 1.0 / 64);
    EXPECT_EQ(other->transform()->localScale(), glm::vec3(2, 2, 2));
}

TEST_F(PressScaling, WithoutScaleAnimationNoTweenStarts) {
    // The switch turns off the tween only; both callbacks are still counted below.
    control->playScaleAnim = false;
    until(0.25);
    press();
    release();
    EXPECT_FALSE(engine::tween::TweenEngine::instance().isTweening(so->transform()));
    EXPECT_EQ(count("down 1") + count("up 1"), 2);
}

TEST_F(PressScaling, AControlDisabledMidAnimationComesBackAtItsRestScale) {
    until(0.25);
    press();
    // Three frames are about 0.047 s, near the middle of the press tween, so the scale differs
    // from its rest value when the control goes off.
    ticks(3, 1.0 / 64);
    EXPECT_NE(so->transform()->localScale(), glm::vec3(1));
    // Disabling also forgets the press, as no release may reach a disabled control. Without the
    // reset of the scale, the control would return stuck at a half-grown size.
    control->setEnabled(false);
    EXPECT_FALSE(control->IsPointerDown());
    control->setEnabled(true);
    EXPECT_EQ(so->transform()->localScale(), glm::vec3(1));
}

// Control under Panel (group: ignores parents) under Root (group: not
// interactable): the walk stops at Panel. Without the ignore flag it sees
// Root, and IsInteractable reports false while every callback still runs.
TEST_F(PressScaling, TheCanvasGroupWalkStopsAtAGroupThatIgnoresItsParents) {
    SceneObject* root = SceneObject::create<engine::ui::RectTransform>("Root");
    parent->transform()->setParent(root->transform(), false);
    auto* top = root->addComponent<engine::ui::CanvasGroup>();
    auto* mid = parent->addComponent<engine::ui::CanvasGroup>();
    // The flag cuts the walk above Panel but does not take Panel itself out of it, and Panel's own
    // group is interactable.
    mid->setIgnoreParentGroups(true);
    top->setInteractable(false);
    EXPECT_TRUE(control->IsInteractable());
    mid->setIgnoreParentGroups(false);
    EXPECT_FALSE(control->IsInteractable());
    EXPECT_FALSE(control->IsActiveAndInteractable());
    until(0.25);
    // Being non-interactable does not stop the handlers: all three report with true. A caller that
    // wants a disabled control to be silent has to ask IsInteractable itself.
    click();
    press();
    release();
    EXPECT_EQ(count("click 1") + count("down 1") + count("up 1"), 3);
    top->setInteractable(true);
    EXPECT_TRUE(control->IsInteractable());
    // The control's own flag is enough to make it non-interactable, even with all groups above
    // allowing it.
    control->SetInteractable(false);
    EXPECT_FALSE(control->IsInteractable());
    until(0.5);
    click();
    EXPECT_EQ(count("click 1"), 2);
}

TEST_F(PressScaling, TheTargetGraphicIsTheOwnGraphicAndIgnoresAbsentOnes) {
    EXPECT_EQ(control->TargetGraphic(), image);
    // Setting null is ignored and does not clear the graphic, so the image stays the target. The
    // script test finds the same when it assigns nil.
    control->SetTargetGraphic(nullptr);
    EXPECT_EQ(control->TargetGraphic(), image);
}

TEST_F(PressScaling, ScriptsReachEveryMember) {
    // Comes before the first use of lua(), whose state the globals and the script below need.
    initHost();
    // A second component on the same object, with callbacks of its own: the button's release is
    // noted without adding an entry from the control.
    auto* button = so->addComponent<Client::UI::ButtonZuzeva>();
    lua().setGlobal("c", control);
    lua().setGlobal("b", button);
    lua().setGlobal("img", image);
    lua().function("event", [](int button) {
        auto e = std::make_shared<PointerEventData>();
        e->button = static_cast<PointerButton>(button);
        return e;
    });
    // Leaves the first 0.1 s behind, in which the script's click would be dropped.
    until(0.25);
    // The whole sequence runs at one moment, which works because clicks and presses are throttled
    // separately. The button gets a release with no press before it and still reports. NameText is
    // nil, as no text was assigned.
    check(R"(
        local n = {}
        local function note(k) return function(a) n[#n + 1] = k .. tostring(a) end end
        c.PointerClick = note('click ')
        c.PointerDown = note('down ')
        c.PointerUp = note('up ')
        c.PointerEnter = note('enter ')
        c.PointerExit = note('exit ')
        assert(c.PointerClick ~= nil and c.PointerDown ~= nil and c.PointerUp ~= nil)
        assert(c.PointerEnter ~= nil and c.PointerExit ~= nil)
        c:OnPointerClick(event(0))
        c:OnPointerEnter(event(0))
        c:OnPointerDown(event(0))
        assert(c.IsPointerDown and c.IsPointerInside)
        c:OnPointerUp(event(0))
        c:OnPointerExit(event(0))
        assert(table.concat(n, ',') == 'click true,enter true,down true,up true,exit false', table.concat(n, ','))
        assert(c.TargetGraphic == img)
        c.TargetGraphic = nil
        assert(c.TargetGraphic == img)
        assert(c.Interactable)
        c.Interactable = false
        assert(not c.Interactable and not c:IsInteractable() and not c:IsActiveAndInteractable())
        b.PointerUp = note('button up ')
        b:OnPointerUp(event(0))
        assert(n[#n] == 'button up true')
        assert(b.NameText == nil)
    )");
}
