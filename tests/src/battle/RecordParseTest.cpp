// The record parser: steps asked of the scripts' factory "PerformanceFactory.lua"
// (a real file, run in an environment of its own whose __index is the
// globals), grouped by the aniType bits, numbered by round, and the caster's
// values written back into the statuses; the parse's failures.
#include "BattleFixture.h"

using namespace battletest;

namespace {
// The tests parse but do not play: SetData fills the manager's queue and no Execute follows. In
// the text of queue(), the leading number is the step's round, S(...) a serial group and P(...) a
// parallel one, nested as the groups are. The arguments of status() are name, uid, aniType and
// aniId.
class RecordParse : public BattleTest {};
} // namespace

TEST_F(RecordParse, ARecordWithoutRoundsQueuesOnlyTheEnterStep) {
    check("Client.Library.BattleLogicMgr.Instance:SetData({name = 'battle', rounds = {}})");
    // The Enter step belongs to round 0 and is made with the record itself as data, hence the name
    // "battle". Real rounds start at 1.
    EXPECT_EQ(queue(), (Strings{"0 Enter battle"}));
    EXPECT_EQ(text("logText(factoryLog)"), "Enter battle");
}

TEST_F(RecordParse, AnEmptyListQueuesItsFrameAndAnAbsentListNothing) {
    check(R"(Client.Library.BattleLogicMgr.Instance:SetData({name = 'battle', startBattleEffected = {},
        rounds = {{name = 'r1', actionInfos = {{startActionEffected = {}}}, endRoundEffected = nil}}}))");
    // The frame of a list is a serial group, then ActionStart and ActionEnd. There are two empty
    // lists here, one before the rounds and one in the action, so two frames appear with S() in
    // them. The lists the action lacks and the nil endRoundEffected add nothing.
    EXPECT_EQ(queue(), (Strings{"0 Enter battle", "0 S()", "0 ActionStart", "0 ActionEnd", "1 RoundStart r1", "1 S()",
                                "1 ActionStart", "1 ActionEnd"}));
}

TEST_F(RecordParse, CastersTargetsAndHitsFormNestedGroups) {
    // Caster A, target T1, hit H1, caster B, hit H2, target T2: H2 gets a hit
    // group in T1's target group (a new caster keeps the last target group),
    // T2's group goes into B's caster group.
    check(R"(
        A = status('A', 11, 1, 9007199254740993)
        T1 = status('T1', 21, 2, 0)
        H1 = status('H1', 31, 4, 7)
        B = status('B', 12, 1 | 32, 1002)
        H2 = status('H2', 32, 4, 8)
        T2 = status('T2', 22, 8, 0)
        P0 = status('P0', 40, 0, 5)
        list = {P0, A, T1, H1, B, H2, T2}
        Client.Library.BattleLogicMgr.Instance:SetData({name = 'battle', rounds = {{name = 'r1', actionInfos = {
            {attackEffected = list}}}}})
    )");
    // P0 precedes the first caster, so its steps go into the plain group ahead of ActionStart; the
    // caster groups follow between ActionStart and ActionEnd. B also has bit 32, but bit 1 makes
    // it a caster. T2 has no hit after it, so its parallel hit group stays empty.
    EXPECT_EQ(queue(), (Strings{
                           "0 Enter battle",
                           "1 RoundStart r1",
                           "1 S(Hit P0, AttrChanged P0, State P0)",
                           "1 ActionStart",
                           "1 S(Casting A, Attack A, P(S(Target T1, P(S(Hit H1, AttrChanged H1, State H1), "
                           "S(Hit H2, AttrChanged H2, State H2)))))",
                           "1 S(Casting B, Attack B, P(S(Target T2, P())))",
                           "1 ActionEnd",
                       }));
    // The caster's values, 64 bits unchanged; the first caster gets none.
    EXPECT_TRUE(luaTrue("T1.skillId == 9007199254740993 and math.type(T1.skillId) == 'integer'"));
    // A status receives the values of the caster before it, and that holds for a caster too: B
    // gets A's uid 11 and skill id, and only then becomes the caster for what follows.
    EXPECT_EQ(text("string.format('%d %d %d', T1.attackerUid, H1.attackerUid, B.attackerUid)"), "11 11 11");
    EXPECT_EQ(text("string.format('%d %d', B.skillId, H1.skillId)"), "9007199254740993 9007199254740993");
    // H2 sits in T1's group under A, yet it carries B's values 1002 and 12. The write-back follows
    // the latest caster in the list, not the group a status ends up in.
    EXPECT_EQ(text("string.format('%d %d %d %d', H2.skillId, H2.attackerUid, T2.skillId, T2.attackerUid)"),
              "1002 12 1002 12");
    // P0 comes before any caster and A is the first one, so there was nothing to write into them
    // and the fields stay nil.
    EXPECT_TRUE(luaTrue("A.skillId == nil and A.attackerUid == nil and P0.skillId == nil"));
    // Targets hold the whole list as the framework's array, the same one for both.
    EXPECT_TRUE(luaTrue("T1.soldierStatuses.Count == 7 and T1.soldierStatuses:Get(1) == A"));
    // The array is built once for the list and shared, so a change made through one target is seen
    // by the other. Hits do not receive it.
    EXPECT_TRUE(luaTrue("rawequal(T1.soldierStatuses, T2.soldierStatuses) and H1.soldierStatuses == nil"));
}

TEST_F(RecordParse, TheBitsDecideInOrderCastingTargetHitPlain) {
    // The bits are tested in a fixed order and the first match decides: 1 makes a caster, then 2
    // or 8 a target, then 4 a hit, and the rest is plain. The Hit step is a separate matter: it
    // depends on a positive aniId, so D with 6 gets one while H0 with -1 does not.
    check(R"(
        C = status('C', 1, 1 | 2 | 4 | 8, 3)      -- Casting wins
        N = status('N', 2, 2 | 4, 4)              -- Normal wins over Hit
        K = status('K', 3, 8 | 4, 5)              -- Skill wins over Hit
        D = status('D', 4, 32, 6)                 -- Die alone: plain
        R = status('R', 5, 1024, 0)               -- Revive alone, no aniId: plain, no Hit step
        H0 = status('H0', 6, 4, -1)               -- a hit group without a Hit step
        M = {name = 'M', uid = 7}                 -- no aniType, no aniId: plain, no Hit step
        Client.Library.BattleLogicMgr.Instance:SetData({name = 'battle', rounds = {{name = 'r', actionInfos = {
            {startActionEffected = {C, N, D, K, R, H0, M}}}}}})
    )");
    // A plain status joins the latest open group. D follows N and goes into N's target group, R
    // into K's, and M into the group of H0. H0's group is placed in the parallel group that K
    // already held, so H0 and M print before R although R stands earlier in the list.
    EXPECT_EQ(queue(), (Strings{
                           "0 Enter battle",
                           "1 RoundStart r",
                           "1 S()",
                           "1 ActionStart",
                           "1 S(Casting C, Attack C, P(S(Target N, P(), Hit D, AttrChanged D, State D), "
                           "S(Target K, P(S(AttrChanged H0, State H0, AttrChanged M, State M)), AttrChanged R, "
                           "State R)))",
                           "1 ActionEnd",
                       }));
}

TEST_F(RecordParse, ListsAreWalkedInPlayingOrderAndRoundsNumberedFromOne) {
    // The round field holds 101 to 103 on purpose: the numbers in the queue come from the position
    // in rounds, not from this field. Only round 3 has actions and start and end lists, so rounds
    // 1 and 2 add just their RoundStart.
    check(R"(
        local function action(tag)
            return {startActionEffected = {status('s' .. tag, 1, 0, 0)}, attackEffected = {status('a' .. tag, 1, 0, 0)},
                    doneAttackEffected = {status('d' .. tag, 1, 0, 0)}, endActionEffected = {status('e' .. tag, 1, 0, 0)}}
        end
        local rounds = {}
        for r = 1, 3 do
            rounds[r] = {name = 'r' .. r, round = 100 + r, actionInfos = {},
                         startRoundEffected = r == 3 and {status('rs', 1, 0, 0)} or nil,
                         endRoundEffected = r == 3 and {status('re', 1, 0, 0)} or nil}
        end
        rounds[3].actionInfos = {action('1'), action('2')}
        Client.Library.BattleLogicMgr.Instance:SetData({name = 'battle', rounds = rounds,
            startBattleEffected = {status('open', 1, 0, 0)}})
    )");
    Strings expected{"0 Enter battle",  "0 S(AttrChanged open, State open)",
                     "0 ActionStart",   "0 ActionEnd",
                     "1 RoundStart r1", "2 RoundStart r2",
                     "3 RoundStart r3", "3 S(AttrChanged rs, State rs)",
                     "3 ActionStart",   "3 ActionEnd"};
    // Each action plays its lists in the order start, attack, done attack, end. With three entries
    // per list the loops add 2 * 4 * 3 = 24 entries, all between the start list and the end list
    // of round 3.
    for (const char* a : {"1", "2"})
        for (const char* list : {"s", "a", "d", "e"}) {
            const std::string n = std::string(list) + a;
            for (const std::string& e : {"3 S(AttrChanged " + n + ", State " + n + ")", std::string("3 ActionStart"),
                                         std::string("3 ActionEnd")})
                expected.push_back(e);
        }
    expected.insert(expected.end(), {"3 S(AttrChanged re, State re)", "3 ActionStart", "3 ActionEnd"});
    EXPECT_EQ(queue(), expected);
}

TEST_F(RecordParse, AnAttackBeforeAnyCasterIsLoggedAndDropsTheRestOfItsList) {
    // In the first list p is plain, t has the target bit 2 without a caster before it, and x comes
    // after the fault. The second list shows whether parsing goes on.
    check(R"(
        local rounds = {}
        for r = 1, 3 do rounds[r] = {name = 'r' .. r, actionInfos = {}} end
        rounds[3].actionInfos = {{startActionEffected = {status('p', 1, 0, 0), status('t', 2, 2, 0), status('x', 3, 0, 0)},
                                  attackEffected = {status('later', 4, 0, 0)}}}
        Client.Library.BattleLogicMgr.Instance:SetData({name = 'battle', rounds = rounds})
    )");
    // The ids in the message count from zero, so the third round is logged as roundId 2 while its
    // steps are queued with the number 3.
    EXPECT_EQ(m_log->count(engine::LogLevel::Error,
                           "#Battle# roundId->2 actionId->0 No Casting action but have attack action"),
              1);
    // The broken list keeps p's group and its ActionStart, but x and the closing ActionEnd are
    // missing. The next list of the same action is parsed as usual and has its full frame.
    EXPECT_EQ(queue(), (Strings{"0 Enter battle", "1 RoundStart r1", "2 RoundStart r2", "3 RoundStart r3",
                                "3 S(AttrChanged p, State p)", "3 ActionStart", "3 S(AttrChanged later, State later)",
                                "3 ActionStart", "3 ActionEnd"}));
    // The logged case does not restart the parse: the factory file ran once.
    EXPECT_TRUE(luaTrue("factoryLoads.count == 1"));
}

TEST_F(RecordParse, EveryRecordIsParsedWithTheFactoryLoadedAfresh) {
    check(R"(
        helperCalls = 0
        function sharedHelper() helperCalls = helperCalls + 1 end   -- a global the factory may use
        local m = Client.Library.BattleLogicMgr.Instance
        m:SetData({name = 'one', rounds = {}})
        m:SetData({name = 'two', rounds = {}})
    )");
    // The environment is destroyed at the end of each successful parse, so the second SetData has
    // to run the file again. A changed factory file therefore takes effect with the next record.
    EXPECT_TRUE(luaTrue("factoryLoads.count == 2"));
    EXPECT_TRUE(PerformanceFactory::Environment().isNil()); // destroyed after each parse
    EXPECT_TRUE(luaTrue("Create == nil"));                  // the factory's names stay in its environment
    // The second record's steps are added behind those of the first; SetData does not empty the
    // queue.
    EXPECT_EQ(queue(), (Strings{"0 Enter one", "0 Enter two"}));
}

TEST_F(RecordParse, MalformedRecordsStopTheParseWithAnErrorToTheScript) {
    struct Case {
        const char* record;
        const char* message;
        Strings queued;
    };
    // Each case lists what is already queued when the error is raised, because nothing is rolled
    // back. Even a nil record gets its Enter step, without a name. The positions in the messages
    // differ in base: "round 0" and "roundId->0" count from zero, while the [2] of a missing list
    // entry counts from one as in Lua.
    const Case cases[] = {
        {"nil", "the battle record is absent", {"0 Enter"}},
        {"{name = 'b'}", "the battle record has no rounds", {"0 Enter b"}},
        {"{name = 'b', rounds = {{name = 'r'}}}", "round 0 has no actionInfos", {"0 Enter b", "1 RoundStart r"}},
        {"{name = 'b', rounds = {{name = 'r', actionInfos = {}}, nil, {name = 'r3', actionInfos = {}}}}",
         "rounds [2] is absent",
         {"0 Enter b", "1 RoundStart r"}},
        {"{name = 'b', rounds = {{name = 'r', actionInfos = {{attackEffected = {status('a', 1, 0, 0), nil, status('c', "
         "1, 0, 0)}}}}}}",
         "roundId->0 actionId->0 status [2] is absent",
         {"0 Enter b", "1 RoundStart r", "1 S(AttrChanged a, State a)", "1 ActionStart"}},
        {"{name = 'b', rounds = 5}", "field 'rounds': list expected, got number", {"0 Enter b"}},
        {"{name = 'b', rounds = {{name = 'r', actionInfos = {7}}}}",
         "field 'actionInfos' [1]: record expected, got number",
         {"0 Enter b", "1 RoundStart r"}},
    };
    for (const Case& c : cases) {
        // The previous case left steps in the queue, so the battle state is reset before each
        // record; otherwise they would show up in this case's comparison.
        resetBattle();
        check("factoryLog = {}");
        const std::string error = errorOf(std::string("Client.Library.BattleLogicMgr.Instance:SetData(") + c.record +
                                          ")");
        // The message is searched for, not compared whole, as the error text may hold more around
        // it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.record << ": " << error;
        EXPECT_EQ(queue(), c.queued) << c.record;
        EXPECT_FALSE(PerformanceFactory::Environment().isNil()) << c.record; // kept after a failed parse
    }
}

TEST_F(RecordParse, ScriptErrorsInTheRecordOrTheFactoryReachTheCaller) {
    // The height of the Lua stack is noted before the failing calls and compared at the end: an
    // error raised in the middle of a parse must not leave values behind on the stack.
    const int top = lua_gettop(lua().luaState());
    // Broken raises only when aniType is asked for. The name is a raw field, so building the
    // message does not enter __index again.
    check(R"(
        local Broken = {__index = function(t, k) if k == 'aniType' then error('no aniType for ' .. t.name) end end}
        brokenStatus = setmetatable({name = 'x'}, Broken)
    )");
    std::string error = errorOf("Client.Library.BattleLogicMgr.Instance:SetData({name = 'b', rounds = {{actionInfos = "
                                "{{attackEffected = {brokenStatus}}}}}})");
    EXPECT_NE(error.find("no aniType for x"), std::string::npos) << error;
    // A write that __newindex refuses.
    check(R"(
        caster = status('c', 1, 1, 5)
        sealed = setmetatable({name = 's', aniType = 0}, {__newindex = function() error('sealed status') end})
    )");
    // The failed parse above left its steps and its factory environment, so the next record starts
    // from a reset battle.
    resetBattle();
    error = errorOf("Client.Library.BattleLogicMgr.Instance:SetData({name = 'b', rounds = {{actionInfos = "
                    "{{attackEffected = {caster, sealed}}}}}})");
    // The caster must stand first in the list, as values are written only into statuses that
    // follow one. skillId is absent from sealed, so the write goes to __newindex and raises there.
    EXPECT_NE(error.find("sealed status"), std::string::npos) << error;
    // rawget looks past the metatable and shows that the refused value was not stored by another
    // way.
    EXPECT_TRUE(luaTrue("rawget(sealed, 'skillId') == nil"));
    EXPECT_EQ(lua_gettop(lua().luaState()), top);
}

TEST_F(RecordParse, AStepMadeByTheScriptsMayBeAGroupOfTheirOwn) {
    // This replaces the fixture's factory for the test. For Enter it returns a group and for
    // RoundStart nil, the two results to be checked; with actionInfos empty, no other type is
    // asked for.
    script("PerformanceFactory.lua", R"(
        function Create(type, data)
            if type == Client.Library.PerformanceType.Enter then
                local g = Client.Library.ParallelPerformance()
                g:Add(step('inner'))
                return g
            end
            if type == Client.Library.PerformanceType.RoundStart then return nil end
            return step('t' .. type)
        end)");
    check("Client.Library.BattleLogicMgr.Instance:SetData({rounds = {{actionInfos = {}}}})");
    // The group made by the script is queued like a single step and given round 0. The nil
    // returned for RoundStart is left out of the queue, so round 1 adds nothing.
    EXPECT_EQ(queue(), (Strings{"0 P(inner)"}));
}

TEST_F(RecordParse, AFactoryWithoutCreateIsAnErrorToTheScript) {
    script("PerformanceFactory.lua", "function Make(type, data) return {} end");
    const std::string error = errorOf("Client.Library.BattleLogicMgr.Instance:SetData({rounds = {}})");
    EXPECT_NE(error.find("\"PerformanceFactory.lua\" defines no function Create"), std::string::npos) << error;
    // The missing Create is noticed before the Enter step is made, so not even that one is queued.
    EXPECT_TRUE(mgr()->Queue().empty());
    // The environment stays (as after other errors) until the scripts destroy it.
    EXPECT_FALSE(PerformanceFactory::Environment().isNil());
    // rawGet is needed here: an ordinary lookup would fall through to the globals and could find a
    // Make that the factory file did not define.
    EXPECT_TRUE(PerformanceFactory::Environment().rawGet("Make").isFunction());
    check("Client.Library.PerformanceFactory.Destroy()");
    EXPECT_TRUE(PerformanceFactory::Environment().isNil());
}

TEST_F(RecordParse, AMissingOrFailingFactoryFileIsAnErrorToo) {
    // No file: the host logs that the file is empty or missing; the factory has no Create.
    std::filesystem::remove(m_scripts + "/PerformanceFactory.lua");
    // A missing file ends in the same error as a file without Create: the load itself does not
    // raise, and the parse stops when it finds no function to call.
    std::string error = errorOf("Client.Library.BattleLogicMgr.Instance:SetData({rounds = {}})");
    EXPECT_NE(error.find("defines no function Create"), std::string::npos) << error;
    // A file that fails while it runs: the host logs the script's error.
    script("PerformanceFactory.lua", "error('factory broke')");
    // The failed parse kept its environment. Destroying it makes the next SetData load the new
    // file instead of using the old environment.
    check("Client.Library.PerformanceFactory.Destroy()");
    error = errorOf("Client.Library.BattleLogicMgr.Instance:SetData({rounds = {}})");
    EXPECT_NE(error.find("defines no function Create"), std::string::npos) << error;
    // The script's own message goes to the log; the caller of SetData only gets the error about
    // the missing Create.
    EXPECT_TRUE(m_log->contains("factory broke"));
}

TEST_F(RecordParse, TheFactoryCanBeCalledByTheScripts) {
    // No record has been parsed in this test, so Create has to load the factory on demand. The
    // second call leaves out the data argument, and the step is then named by its type alone.
    check(R"(
        local s = Client.Library.PerformanceFactory.Create(Client.Library.PerformanceType.Hit, {name = 'h'})
        made = s
        none = Client.Library.PerformanceFactory.Create(Client.Library.PerformanceType.ActionEnd)
    )");
    EXPECT_EQ(text("made.name"), "Hit h");
    EXPECT_EQ(text("none.name"), "ActionEnd");
    EXPECT_EQ(text("Client.Library.PerformanceFactory.__LUA_ACTION_FACOTRY"), "PerformanceFactory");
    // The sum checks two enum values in one read: Revive is 1024 and MaxHpChanged 32, which gives
    // 1056. It also shows that both arrive in Lua as plain numbers.
    EXPECT_EQ(text("Client.Library.BattleDef.AniType.Revive + Client.Library.BattleDef.StatusEnum.MaxHpChanged"),
              "1056");
}

TEST_F(RecordParse, TheRoundsAreReadAgainBeforeEveryRound) {
    // The factory's step for the first round appends a round to the record:
    // the parser, reading rounds again, plays it too.
    script("PerformanceFactory.lua", R"(
        function Create(type, data)
            if type == Client.Library.PerformanceType.RoundStart and data.name == 'r1' then
                table.insert(record.rounds, {name = 'added', actionInfos = {}})
            end
            local s = step(data and data.name or tostring(type))
            return s
        end)");
    // record has to be a global: Create runs in the factory's environment and finds record, step
    // and table through that environment's __index.
    check("record = {name = 'b', rounds = {{name = 'r1', actionInfos = {}}}}\n"
          "Client.Library.BattleLogicMgr.Instance:SetData(record)");
    // rounds has one entry when r1 is handled and two when the parser looks again, so 'added'
    // becomes round 2. Its name is not r1, so Create appends nothing more and the loop ends there.
    EXPECT_EQ(queue(), (Strings{"0 b", "1 r1", "2 added"}));
}
