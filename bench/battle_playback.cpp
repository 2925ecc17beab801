// Parse and play of a 30-round battle record against a plain Lua walk of the
// same tables doing the same work, measured in one run and printed as a
// ratio at the end (target within 4x).
//   framework: BattleLogicMgr.SetData(record) from Lua (the step factory
//              file loaded, Create called for every step, the casters'
//              values written back, the groups built), then
//              BattlePerformanceMgr.Execute and the manager's per-frame
//              advance run frame by frame until the run is completed (the
//              advance alone: the other modules of a frame, such as the Lua
//              host's garbage-collector step, run whatever plays).
//   plain Lua: one Lua function that loads the same factory text into an
//              environment of its own, walks the same lists in the same
//              order, tests the same bits, writes the same fields, calls the
//              same Create for the same steps and then starts each step and
//              reads its IsCompleted once.
// Steps are script tables that are completed and released from the start,
// so both sides do the same script work per step.
#include "battle/BattleLogicMgr.h"
#include "battle/BattlePerformanceMgr.h"
#include "battle/PerformanceFactory.h"
#include "core/VESKBaseComponent.h"
#include "script/LuaBridge.h"
#include "script/LuaHelper.h"

#include "engine/lua/Lua.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace Client::Library;
using Client::Library::Base::VESKBaseComponent;

const std::string kFactory = R"(
local Step = {}
Step.__index = Step
function Step:Start() self.started = true end
function Step:Cancel() end
function Step:Quick() end
function Create(type, data)
    return setmetatable({kind = type, data = data, IsCompleted = true, IsNext = true}, Step)
end
)";

// The record (the battle demo's shape: 30 rounds, a caster, a target, a hit
// and a plain status per round, two targets and a second caster every fifth
// round), the framework's run and the plain walk.
const std::string kSetup = R"(
local function status(name, uid, aniType, aniId)
    return {name = name, uid = uid, aniType = aniType, aniId = aniId, curHp = 1000 - uid}
end
local rounds = {}
for r = 1, 30 do
    local list = {status('A', 100 + r, 1, 5000 + r), status('T', 200 + r, 2, 0), status('H', 300 + r, 4, 7000 + r),
                  status('P', 400 + r, 0, 0)}
    if r % 5 == 0 then
        table.insert(list, 4, status('U', 800 + r, 2, 0))
        table.insert(list, 5, status('HU', 900 + r, 4, 8000 + r))
        list[#list + 1] = status('B', 500 + r, 1, 6000 + r)
        list[#list + 1] = status('S', 600 + r, 8, 0)
    end
    rounds[r] = {round = r, actionInfos = {{attackEffected = list, endActionEffected = {status('E', 700 + r, 0, 0)}}}}
end
record = {rounds = rounds, startBattleEffected = {status('open', 1, 0, 0)}}

local L = Client.Library
local logic, playback = L.BattleLogicMgr.Instance, L.BattlePerformanceMgr.Instance
finished = 0
local function onFinished() finished = finished + 1 end
function frameworkRun()
    logic:SetData(record)
    playback:Execute(onFinished)
end

factoryText = ...
function plainWalk()
    local env = setmetatable({}, {__index = _ENV})
    load(factoryText, 'PerformanceFactory', 't', env)()
    local Create = env.Create
    local steps = {}
    local function add(s) if s ~= nil then steps[#steps + 1] = s end end
    local function list(statuses)
        if statuses == nil then return end
        add(Create(2, nil))
        local caster, casterGroup, targetGroup = nil, false, false
        for i = 1, #statuses do
            local s = statuses[i]
            if caster ~= nil then
                s.skillId = caster.aniId
                s.attackerUid = caster.uid
            end
            local bits = s.aniType or 0
            if bits & 1 > 0 then
                add(Create(3, s)); add(Create(4, s))
                caster, casterGroup = s, true
            elseif bits & 10 > 0 then
                if not casterGroup then return end
                s.soldierStatuses = statuses
                add(Create(5, s))
                targetGroup = true
            else
                if (s.aniId or 0) > 0 then add(Create(6, s)) end
                add(Create(7, s)); add(Create(8, s))
            end
        end
        add(Create(9, nil))
    end
    add(Create(0, record))
    list(record.startBattleEffected)
    for r = 1, #record.rounds do
        local round = record.rounds[r]
        add(Create(1, round))
        list(round.startRoundEffected)
        for a = 1, #round.actionInfos do
            local action = round.actionInfos[a]
            list(action.startActionEffected); list(action.attackEffected)
            list(action.doneAttackEffected); list(action.endActionEffected)
        end
        list(round.endRoundEffected)
    end
    local done = 0
    for i = 1, #steps do
        local s = steps[i]
        s:Start()
        if s.IsCompleted then done = done + 1 end
    end
    return done
end
)";

struct Host {
    Host() {
        VESKBaseComponent::ResetRegistry();
        LuaHelper::ResetForTests();
        LuaBridge::ResetSingletonForTests();
        PerformanceFactory::Destroy();
        BattlePerformanceMgr::ResetSingletonForTests();
        BattleLogicMgr::ResetSingletonForTests();
        auto host = LuaHelper::Instance();
        host->Init();
        host->m_loadLuaFunc = [](const std::string& name) -> std::optional<LuaHelper::Bytes> {
            if (name != PerformanceFactory::FileName) return LuaHelper::Bytes{};
            return LuaHelper::Bytes(kFactory.begin(), kFactory.end());
        };
        env = host->Env();
        env->setGlobal("benchSetup", kSetup);
        env->setGlobal("benchFactory", kFactory);
        env->run("load(benchSetup, 'setup', 't', _ENV)(benchFactory)", "bench");
    }
    ~Host() {
        PerformanceFactory::Destroy();
        BattlePerformanceMgr::ResetSingletonForTests();
        BattleLogicMgr::ResetSingletonForTests();
        LuaHelper::ResetForTests();
        LuaBridge::ResetSingletonForTests();
        VESKBaseComponent::ResetRegistry();
    }
    engine::lua::State* env = nullptr;
};

void BM_FrameworkParseAndPlay(benchmark::State& st) {
    Host h;
    auto mgr = BattlePerformanceMgr::Instance();
    long frames = 0;
    for (auto _ : st) {
        h.env->run("frameworkRun()", "bench");
        while (mgr->GetStatus() != BattlePerformanceMgr::Status::Completed) {
            mgr->ModuleUpdate(1 / 60.0f, 1 / 60.0f);
            ++frames;
        }
        mgr->Clear();
    }
    const auto finished = h.env->run("return finished", "bench")[0].as<long long>();
    if (finished != static_cast<long long>(st.iterations())) st.SkipWithError("the finish callback count is off");
    st.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(st.iterations());
}

void BM_PlainLuaWalk(benchmark::State& st) {
    Host h;
    long long steps = 0;
    for (auto _ : st) steps += h.env->run("return plainWalk()", "bench")[0].as<long long>();
    st.counters["steps_per_run"] = static_cast<double>(steps) / static_cast<double>(st.iterations());
}

// Keeps each benchmark's fastest repetition (CPU time) so the ratio can be
// printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Aggregate) continue;
            const std::string name = r.run_name.function_name;
            const double t = r.GetAdjustedCPUTime();
            auto it = m_times.find(name);
            if (it == m_times.end() || t < it->second) m_times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio() const {
        auto f = m_times.find("BM_FrameworkParseAndPlay"), p = m_times.find("BM_PlainLuaWalk");
        if (f == m_times.end() || p == m_times.end() || p->second <= 0) return;
        std::printf("ratio BM_FrameworkParseAndPlay / BM_PlainLuaWalk = %.2fx\n", f->second / p->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

BENCHMARK(BM_FrameworkParseAndPlay);
BENCHMARK(BM_PlainLuaWalk);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
