// The playback: one top-level step at a time on the module pass, the finish
// callback once per run, Execute / Cancel / Pause / Continue / Quick / Clear,
// the serial groups' release cascade and the parallel groups; a step that
// fails while it is polled neither ends the module pass nor stops playback.
#include "BattleFixture.h"

#include "core/VESKBaseComponent.h"

using namespace battletest;
using Client::Library::Base::VESKBaseComponent;
using Status = BattlePerformanceMgr::Status;

namespace {

// The tests drive time by hand: nothing is polled until frame() runs a module pass, so the checks
// between two frames see exactly what the last call or frame did.
class Playback : public BattleTest {
protected:
    Playback() {
        // onFinished returns a closure that appends its tag to finished when called. The list
        // therefore shows which callback ran and how often: a callback run twice would read as
        // "run, run".
        check(R"(
            m = Client.Library.BattlePerformanceMgr.Instance
            finished = {}
            function onFinished(tag) return function() finished[#finished + 1] = tag end end
        )");
        // With this pass done in advance, the first frame() of a test already polls the running
        // step. The poll counts below rely on that.
        VESKBaseComponent::ModuleUpdate(0, 0); // the manager joins the module list
    }
    // One frame of the root component's module pass.
    void frame() { VESKBaseComponent::ModuleUpdate(1 / 60.0f, 1 / 60.0f); }
    std::string steps() { return text("logText(stepLog)"); }
    std::string done() { return text("logText(finished)"); }
};

// A module after the manager in the pass (lower priority), counting its updates.
struct Counter : Client::Library::Base::IGameModule {
    int updates = 0;
    // The manager's priority is 0, so -10 places this module behind it in the pass. An error that
    // escaped from the manager's update would keep this one from being reached.
    int Priority() const override { return -10; }
    bool EnableUpdate() const override { return true; }
    void ModuleUpdate(float, float) override { ++updates; }
};

} // namespace

TEST_F(Playback, OneStepAtATimeAndTheFinishCallbackOnce) {
    check(R"(
        s1 = step('s1')
        s2 = step('s2', {doneAtStart = true})
        m:Enqueue(s1)
        m:Enqueue(s2)
        m:Execute(onFinished('run'))
    )");
    // Execute starts the first step itself, without waiting for a frame.
    EXPECT_EQ(steps(), "start s1");
    EXPECT_EQ(mgr()->GetStatus(), Status::Start);
    frame();
    EXPECT_EQ(steps(), "start s1");
    check("s1.IsCompleted = true");
    frame(); // s1 completes, s2 starts (already completed: first polled in the next frame)
    EXPECT_EQ(steps(), "start s1, start s2");
    EXPECT_EQ(done(), "");
    // This frame polls s2, finds it completed and the queue empty, and so ends the run: the
    // callback is called and the status becomes Completed.
    frame();
    EXPECT_EQ(done(), "run");
    EXPECT_EQ(mgr()->GetStatus(), Status::Completed);
    // Further frames after the end must not call the callback again.
    frame();
    frame();
    EXPECT_EQ(done(), "run");
    EXPECT_NE(mgr()->CurrentPerformance(), nullptr); // the last step is kept
    EXPECT_FALSE(mgr()->HasFinishCallback());
}

TEST_F(Playback, ExecuteOnAnEmptyQueueOnlyCallsTheStoredCallback) {
    // With nothing queued and no callback stored from before, Execute calls nothing and leaves the
    // status at Wait. The function passed in is not called either.
    check("m:Execute(onFinished('never'))");
    EXPECT_EQ(done(), "");
    EXPECT_EQ(mgr()->GetStatus(), Status::Wait);
    // After Cancel the callback is kept: the next Execute calls it, once.
    check(R"(
        m:Enqueue(step('a'))
        m:Enqueue(step('b'))
        m:Execute(onFinished('first'))
        m:Cancel()
        m:Cancel()
    )");
    // Only a was started, so only a is cancelled; b is dropped from the queue without a call. The
    // second Cancel adds nothing to the log.
    EXPECT_EQ(steps(), "start a, cancel a");
    EXPECT_EQ(mgr()->GetStatus(), Status::Cancel);
    EXPECT_TRUE(mgr()->Queue().empty());
    EXPECT_EQ(done(), "");
    check("m:Execute(onFinished('second'))");
    EXPECT_EQ(done(), "first");
    // The stored callback was used up by the call before, and 'second' was not kept in its place,
    // so this Execute on an empty queue has nothing to call.
    check("m:Execute(onFinished('third'))");
    EXPECT_EQ(done(), "first");
    EXPECT_EQ(mgr()->GetStatus(), Status::Cancel);
}

TEST_F(Playback, ExecuteDuringARunDoesNothing) {
    check(R"(
        a = step('a')
        m:Enqueue(a)
        m:Enqueue(step('b', {doneAtStart = true}))
        m:Execute(onFinished('one'))
        m:Execute(onFinished('two'))
        a.IsCompleted = true
    )");
    // The second Execute arrives while the status is Start. It neither starts b nor replaces the
    // callback, which is why 'one' is reported at the end.
    EXPECT_EQ(steps(), "start a");
    // The first frame completes a and starts b; the second finds b completed and ends the run.
    frame();
    frame();
    EXPECT_EQ(done(), "one");
}

TEST_F(Playback, ExecuteAfterPauseStartsTheNextStepAndReplacesTheCallback) {
    // __index runs only for keys absent from the table, so IsCompleted must stay unset on the step
    // for the counter to work. The function returns nothing, which reads as not completed.
    check(R"(
        polls = 0
        a = setmetatable(step('a'), {__index = function(t, k) if k == 'IsCompleted' then polls = polls + 1 end end})
        m:Enqueue(a)
        m:Enqueue(step('b', {doneAtStart = true}))
        m:Execute(onFinished('old'))
    )");
    frame();
    EXPECT_EQ(text("polls"), "1");
    check("m:Pause()");
    EXPECT_EQ(mgr()->GetStatus(), Status::Wait);
    frame();
    EXPECT_EQ(text("polls"), "1"); // paused: not polled
    check("m:Execute(onFinished('new'))");
    // Execute after Pause does not resume a. It takes the next queued step, b, and a is left
    // behind; Continue is a separate call.
    EXPECT_EQ(steps(), "start a, start b");
    frame();
    EXPECT_EQ(done(), "new");
    EXPECT_EQ(text("polls"), "1"); // a is neither cancelled nor polled again
}

TEST_F(Playback, ContinueBeforeAnyExecuteLeavesARunWithoutAStep) {
    // Continue sets the status to Start even though no step was ever taken from the queue.
    check("m:Continue()");
    EXPECT_EQ(mgr()->GetStatus(), Status::Start);
    check("m:Enqueue(step('a', {doneAtStart = true}))");
    // A frame with status Start but no current step passes without an error and does not take a
    // from the queue.
    frame();
    check("m:Execute(onFinished('x'))"); // already Start: nothing starts
    EXPECT_EQ(steps(), "");
    // Pause brings the status back to Wait, and only then does Execute start the queued step.
    check("m:Pause()\nm:Execute(onFinished('x'))");
    EXPECT_EQ(steps(), "start a");
    frame();
    EXPECT_EQ(done(), "x");
}

TEST_F(Playback, QuickSkipsTheQueuedStepsOfEarlierRounds) {
    // Execute takes s0 off the queue before Quick is called, so Quick looks at r1a, r1b, r2 and r3
    // only, and s0 is not touched although its round is 0.
    check(R"(
        local function roundStep(name, round, opts) local s = step(name, opts); s.RoundId = round; m:Enqueue(s); return s end
        s0 = roundStep('s0', 0)
        roundStep('r1a', 1)
        roundStep('r1b', 1)
        roundStep('r2', 2, {doneAtStart = true})
        roundStep('r3', 3, {doneAtStart = true})
        m:Execute(onFinished('end'))
        m:Quick(0)
        m:Quick(1)
    )");
    EXPECT_EQ(steps(), "start s0"); // nothing before round 0 or 1 is queued
    // Quick(2) calls Quick on the queued steps whose RoundId is below 2 and removes them, without
    // ever starting them. Of the four queued steps r2 and r3 remain, hence the size of 2 below.
    check("m:Quick(2)");
    EXPECT_EQ(steps(), "start s0, quick r1a, quick r1b");
    frame();
    EXPECT_EQ(mgr()->Queue().size(), 2u); // the current step plays on
    check("s0.IsCompleted = true");
    frame();
    EXPECT_EQ(steps(), "start s0, quick r1a, quick r1b, start r2");
    frame();
    frame();
    EXPECT_EQ(steps(), "start s0, quick r1a, quick r1b, start r2, start r3");
    EXPECT_EQ(done(), "end");
}

TEST_F(Playback, ClearDropsEverythingWithoutCalling) {
    check(R"(
        m:Enqueue(step('a'))
        m:Enqueue(step('b'))
        m:Execute(onFinished('never'))
        m:Clear()
    )");
    EXPECT_EQ(mgr()->GetStatus(), Status::Wait);
    EXPECT_TRUE(mgr()->Queue().empty());
    EXPECT_EQ(mgr()->CurrentPerformance(), nullptr);
    EXPECT_FALSE(mgr()->HasFinishCallback());
    // Unlike Cancel, Clear does not call Cancel on the running step: the log holds the start of a
    // and nothing more.
    EXPECT_EQ(steps(), "start a");
    // The queue is empty and Clear dropped the stored callback, so Execute has nothing to call;
    // DeInit and OnRestart do not call one either.
    check("m:Execute(onFinished('x'))\nm:DeInit()\nm:OnRestart()");
    EXPECT_EQ(done(), "");
}

TEST_F(Playback, ErrorsOfTheScriptsCallsReachTheScriptAndWhatWasDoneStays) {
    check(R"(
        bad = step('bad')
        function bad:Start() error('cannot start') end
        m:Enqueue(bad)
    )");
    EXPECT_NE(errorOf("m:Execute(onFinished('f'))").find("cannot start"), std::string::npos);
    // The status, the callback and the current step are all set before the step's Start runs, so
    // an error thrown there leaves them in place.
    EXPECT_EQ(mgr()->GetStatus(), Status::Start);
    EXPECT_TRUE(mgr()->HasFinishCallback());
    ASSERT_NE(mgr()->CurrentPerformance(), nullptr);
}

TEST_F(Playback, AStepThatFailsWhenPolledDoesNotEndTheModulePass) {
    auto counter = std::make_shared<Counter>();
    VESKBaseComponent::RegisterComponent(counter);
    // One pass with the counter registered comes before the failing step is queued, so the two
    // passes measured below both include it.
    frame();
    // Polls 1 and 2 raise an error and poll 3 returns true, so the step needs three frames to
    // complete. IsCompleted stays absent from the table, so each read reaches __index.
    check(R"(
        polls = 0
        failing = setmetatable(step('f'), {__index = function(t, k)
            if k == 'IsCompleted' then
                polls = polls + 1
                if polls < 3 then error('poll ' .. polls .. ' failed') end
                return true
            end
        end})
        m:Enqueue(failing)
        m:Execute(onFinished('after the failures'))
    )");
    const int before = counter->updates;
    frame();
    frame();
    EXPECT_EQ(counter->updates, before + 2); // the modules after the manager still run
    // One error is logged for each failed poll, two in all; the step stays current and is polled
    // again in the next frame.
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "#Battle# BattlePerformanceMgr.ModuleUpdate"), 2);
    EXPECT_TRUE(m_log->contains("poll 2 failed"));
    frame(); // polled again: completes now
    EXPECT_EQ(done(), "after the failures");
}

TEST_F(Playback, EmptyGroupsAreCompletedAndReleasedAtOnce) {
    check(R"(
        s, p = Client.Library.SerialPerformance(), Client.Library.ParallelPerformance()
        s:Start(); p:Start()
        s:Add(nil); p:Add(nil)
    )");
    // Add(nil) adds no member, and a group without members has nothing to wait for, so both
    // properties read true.
    EXPECT_TRUE(luaTrue("s.IsCompleted and s.IsNext and p.IsCompleted and p.IsNext"));
    EXPECT_TRUE(luaTrue("s.ClazzName == 'SerialPerformance' and p.ClazzName == 'ParallelPerformance'"));
}

TEST_F(Playback, ASerialGroupStartsEachMemberOnceTheOneBeforeReleasesIt) {
    // The read goes through __index, so IsCompleted must not be set on the member itself. Its
    // state is kept under the raw key done instead, and reads records the order in which members
    // are asked.
    check(R"(
        reads = {}
        local function counted(name)
            local s = step(name)
            return setmetatable(s, {__index = function(t, k)
                if k == 'IsCompleted' then reads[#reads + 1] = name; return rawget(t, 'done') end
            end})
        end
        a, b, c = counted('a'), counted('b'), counted('c')
        g = Client.Library.SerialPerformance()
        g:Add(a); g:Add(b); g:Add(c)
        g:Start()
    )");
    EXPECT_EQ(steps(), "start a");
    EXPECT_TRUE(luaTrue("not g.IsCompleted and not g.IsNext")); // a has not released
    check("a.IsNext = true");
    // Reading IsCompleted is not passive: this read starts b. Setting a.IsNext in the line before
    // started nothing by itself, so a serial group advances only while something polls it.
    EXPECT_TRUE(luaTrue("not g.IsCompleted"));
    EXPECT_EQ(steps(), "start a, start b");
    EXPECT_TRUE(luaTrue("g.IsNext")); // what the running list (a) reports; b is not in it yet
    check("b.IsNext = true\nc.IsNext = true\nc.done = true");
    check("reads = {}");
    // This one read finds b released and starts c. c is done already, but a and b are not, so the
    // group is not completed.
    EXPECT_TRUE(luaTrue("not g.IsCompleted"));
    EXPECT_EQ(steps(), "start a, start b, start c");
    EXPECT_EQ(text("logText(reads)"), "a, b, c"); // every member is read, none skipped after a false one
    check("a.done = true\nb.done = true");
    EXPECT_TRUE(luaTrue("g.IsCompleted"));
}

TEST_F(Playback, MembersThatReleaseAtOnceAllStartInOneRead) {
    check(R"(
        g = Client.Library.SerialPerformance()
        for _, n in ipairs({'a', 'b', 'c'}) do g:Add(step(n, {nextAtStart = true})) end
        g:Start()
        first = g.IsCompleted
    )");
    // Each member releases as soon as it starts, so a single read of IsCompleted goes on through b
    // and c instead of starting one member per read.
    EXPECT_EQ(steps(), "start a, start b, start c");
    // All three have started but none has completed: release and completion are separate
    // conditions.
    EXPECT_TRUE(luaTrue("first == false"));
}

TEST_F(Playback, AParallelGroupReleasesOnlyWhenEveryMemberDoes) {
    check(R"(
        a, b = step('a'), step('b')
        p = Client.Library.ParallelPerformance()
        p:Add(a); p:Add(b)
        p:Start()
        a.IsNext = true
    )");
    EXPECT_EQ(steps(), "start a, start b");
    EXPECT_TRUE(luaTrue("not p.IsNext"));
    check("b.IsNext = true");
    EXPECT_TRUE(luaTrue("p.IsNext and not p.IsCompleted"));
    // Quick keeps the members in the group, so the Cancel after it still reaches both. Cancel then
    // empties the group, which reads as completed like one that never had members.
    check("p:Quick()\np:Cancel()");
    EXPECT_EQ(steps(), "start a, start b, quick a, quick b, cancel a, cancel b");
    EXPECT_TRUE(luaTrue("p.IsCompleted and p.IsNext")); // a cancelled group drops its members
}

TEST_F(Playback, CancellingASerialGroupCancelsItsStartedMembersOnce) {
    check(R"(
        g = Client.Library.SerialPerformance()
        a, b, c = step('a', {nextAtStart = true}), step('b'), step('c')
        g:Add(a); g:Add(b); g:Add(c)
        g:Start()
        local _ = g.IsCompleted
        g:Cancel()
        b.IsNext = true
        local _ = g.IsCompleted
        g:Quick()
        h = Client.Library.SerialPerformance()
        h:Add(step('x')); h:Add(step('y'))
        h:Start()
        h:Cancel()   -- x is the current member and in the running list: cancelled once
    )");
    // c and y were never started, so they are not cancelled. After Cancel, neither b's release nor
    // another read starts c, and Quick finds no member left to call.
    EXPECT_EQ(steps(), "start a, start b, cancel a, cancel b, start x, cancel x");
}
