// Frame hooks: order within a phase, hooks added or removed while a pass
// runs (by themselves or by another hook), when a removed hook's callable
// is destroyed, and a frame's hook pass without a copy of any hook.
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::FramePhase;

namespace {

class FrameHooksTest : public vesk::testing::EngineTest {};

TEST_F(FrameHooksTest, HooksOfAPhaseRunInTheOrderTheyWereAdded) {
    std::vector<int> order;
    for (int i : {3, 1, 2}) m_runtime->addHook(FramePhase::AfterLateUpdate, [&order, i] { order.push_back(i); });
    tick();
    tick();
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 3, 1, 2}));
}

TEST_F(FrameHooksTest, AHookAddedDuringAPassRunsFromTheNextPassOfItsPhase) {
    std::vector<std::string> trace;
    bool added = false;
    m_runtime->addHook(FramePhase::AfterUpdate, [&] {
        trace.push_back("adder");
        if (added) return;
        added = true;
        // Same phase: waits for the next frame; a later phase of this frame runs it now.
        m_runtime->addHook(FramePhase::AfterUpdate, [&] { trace.push_back("same"); });
        m_runtime->addHook(FramePhase::EndOfFrame, [&] { trace.push_back("later"); });
    });
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"adder", "later"}));
    trace.clear();
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"adder", "same", "later"}));
}

TEST_F(FrameHooksTest, AHookRemovedDuringAPassDoesNotRunAgain) {
    // Hooks a, b, c in one phase; what each removes, and what runs in two frames.
    struct Case {
        const char* what;
        char remover;
        char removed;
        std::string frames; // both frames' runs, "|" between
    };
    const std::vector<Case> cases = {
        {"itself", 'b', 'b', "abc|ac"},
        {"a later hook", 'a', 'c', "ab|ab"},
        {"an earlier hook", 'c', 'a', "abc|bc"},
    };
    for (const Case& c : cases) {
        engine::ManualClock clock;
        engine::Runtime runtime(clock);
        std::string ran;
        int ids[3] = {};
        bool done = false;
        for (int k = 0; k < 3; ++k) {
            const char name = static_cast<char>('a' + k);
            ids[k] = runtime.addHook(FramePhase::AfterLateUpdate, [&, name] {
                ran.push_back(name);
                if (name == c.remover && !done) {
                    done = true;
                    runtime.removeHook(ids[c.removed - 'a']);
                }
            });
        }
        runtime.step();
        ran.push_back('|');
        runtime.step();
        EXPECT_EQ(ran, c.frames) << c.what;
    }
}

TEST_F(FrameHooksTest, AHookRemovingItselfKeepsItsCapturesUntilItReturns) {
    auto capture = std::make_shared<std::string>("still here");
    std::weak_ptr<std::string> watch = capture;
    std::string seen;
    bool aliveAfterRemove = false;
    int id = 0;
    id = m_runtime->addHook(FramePhase::AfterUpdate, [&, capture] {
        m_runtime->removeHook(id);
        aliveAfterRemove = !watch.expired();
        seen = *capture; // its own capture, after removing itself
    });
    capture.reset();
    tick();
    EXPECT_TRUE(aliveAfterRemove);
    EXPECT_EQ(seen, "still here");
    EXPECT_TRUE(watch.expired()) << "destroyed once it returned";
}

TEST_F(FrameHooksTest, ARemovedHookIsDestroyedAtOnceOutsideAPass) {
    auto capture = std::make_shared<int>(7);
    std::weak_ptr<int> watch = capture;
    const int id = m_runtime->addHook(FramePhase::FrameStart, [capture] { (void)capture; });
    capture.reset();
    tick();
    EXPECT_FALSE(watch.expired());
    m_runtime->removeHook(id);
    EXPECT_TRUE(watch.expired());
}

TEST_F(FrameHooksTest, AHookThatAddsManyHooksKeepsWorkingOnItsOwnCaptures) {
    // Enough new hooks to move any growable array holding the running one.
    const std::string name(64, 'h');
    std::string seen;
    int added = 0;
    m_runtime->addHook(FramePhase::AfterUpdate, [&, name] {
        if (added > 0) return;
        for (int i = 0; i < 200; ++i) m_runtime->addHook(FramePhase::AfterUpdate, [&added] { ++added; });
        seen = name;
    });
    tick();
    EXPECT_EQ(seen, name);
    EXPECT_EQ(added, 0);
    tick();
    EXPECT_EQ(added, 200);
}

// A hook that counts the copies made of it.
struct CountedHook {
    std::shared_ptr<long> copies;
    long* calls;
    explicit CountedHook(long* c) : copies(std::make_shared<long>(0)), calls(c) {}
    CountedHook(const CountedHook& o) : copies(o.copies), calls(o.calls) { ++*copies; }
    CountedHook(CountedHook&&) = default;
    CountedHook& operator=(const CountedHook&) = delete;
    CountedHook& operator=(CountedHook&&) = delete;
    void operator()() const { ++*calls; }
};

TEST(FrameHooks, APassCallsEachHookWhereItLiesWithoutACopy) {
    engine::ManualClock clock;
    engine::Runtime runtime(clock);
    long calls = 0;
    CountedHook hook(&calls);
    const std::shared_ptr<long> copies = hook.copies;
    for (FramePhase phase :
         {FramePhase::FrameStart, FramePhase::AfterUpdate, FramePhase::AfterLateUpdate, FramePhase::EndOfFrame})
        runtime.addHook(phase, CountedHook(hook));
    const long made = *copies; // the four hooks themselves
    for (int i = 0; i < 10; ++i) {
        clock.advance(1.0 / 48);
        runtime.step();
    }
    EXPECT_EQ(calls, 40);
    EXPECT_EQ(*copies, made) << "a frame copies no hook";
}

} // namespace
