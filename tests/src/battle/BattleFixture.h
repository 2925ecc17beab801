#pragma once
// The battle tests' fixture: a fresh Lua host whose scripts folder holds the
// test factory "PerformanceFactory.lua" (tests/src/battle), fresh playback
// singletons, Lua helpers that build records and steps, and a text form of
// the playback queue.
#include "support/engine/Files.h"
#include "support/framework/LuaHostFixture.h"

#include "battle/BattleLogicMgr.h"
#include "battle/BattlePerformanceMgr.h"
#include "battle/ParallelPerformance.h"
#include "battle/PerformanceFactory.h"
#include "battle/SerialPerformance.h"

#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {

using namespace Client::Library;
using Strings = std::vector<std::string>;

// Globals of the tests' chunks: the logs, and builders of records and steps.
inline constexpr const char* kHelpers = R"(
factoryLog, stepLog, factoryLoads = {}, {}, {count = 0}
function status(name, uid, aniType, aniId) return {name = name, uid = uid, aniType = aniType, aniId = aniId} end
-- A script step: IsCompleted and IsNext are fields the test sets; with
-- nextAtStart / doneAtStart it sets them itself when it starts.
function step(name, opts)
    opts = opts or {}
    local s = {name = name}
    function s:Start()
        stepLog[#stepLog + 1] = 'start ' .. self.name
        if opts.nextAtStart then self.IsNext = true end
        if opts.doneAtStart then self.IsCompleted = true; self.IsNext = true end
    end
    function s:Cancel() stepLog[#stepLog + 1] = 'cancel ' .. self.name end
    function s:Quick() stepLog[#stepLog + 1] = 'quick ' .. self.name end
    return s
end
function logText(list) return table.concat(list, ', ') end
)";

class BattleTest : public vesk::testing::LuaHostTest {
protected:
    BattleTest() {
        resetBattle();
        script("PerformanceFactory.lua",
               vesk::testing::readText(std::string(VESK_SOURCE_DIR) + "/tests/src/battle/PerformanceFactory.lua"));
        initHost();
        check(kHelpers);
    }
    ~BattleTest() override { resetBattle(); }

    static void resetBattle() {
        PerformanceFactory::Destroy();
        BattlePerformanceMgr::ResetSingletonForTests();
        BattleLogicMgr::ResetSingletonForTests();
    }

    std::shared_ptr<BattlePerformanceMgr> mgr() { return BattlePerformanceMgr::Instance(); }

    // A step as text: a script step by its name, a serial group S(...), a
    // parallel group P(...), members in order (a serial group's members not
    // started).
    static std::string describe(const std::shared_ptr<IPerformanceBase>& p) {
        auto join = [](const auto& list) {
            std::string out;
            for (const auto& m : list) out += (out.empty() ? "" : ", ") + describe(m);
            return out;
        };
        if (auto s = std::dynamic_pointer_cast<SerialPerformance>(p)) return "S(" + join(s->Waiting()) + ")";
        if (auto g = std::dynamic_pointer_cast<ParallelPerformance>(p)) return "P(" + join(g->Members()) + ")";
        if (auto v = std::dynamic_pointer_cast<engine::lua::TableView>(p))
            return v->table().rawGet("name").toText().value_or("?");
        return "?";
    }
    // The queue, one entry per top-level step: "<RoundId> <step>".
    Strings queue() {
        Strings out;
        for (const auto& p : mgr()->Queue()) out.push_back(std::to_string(p->RoundId()) + " " + describe(p));
        return out;
    }
    std::string text(const std::string& expression) { return resultText("return " + expression); }
};

} // namespace battletest
