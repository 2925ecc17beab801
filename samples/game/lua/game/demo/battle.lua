-- Demo "battle" (scripts/run.sh --demo battle): a battle record of 30 rounds
-- handed to BattleLogicMgr.SetData, whose steps come from the sample's
-- "PerformanceFactory.lua" and print as they start, in the order the serial
-- and parallel groups play them; the caster's 64-bit skill id read back from
-- a status; the finish callback, once; then the same factory file run
-- without its Create, whose error reaches this script.
local L = Client.Library
local logic = L.BattleLogicMgr.Instance
local playback = L.BattlePerformanceMgr.Instance
local Casting, Normal, Hit, Skill = L.BattleDef.AniType.Casting, L.BattleDef.AniType.Normal,
    L.BattleDef.AniType.Hit, L.BattleDef.AniType.Skill

local function status(name, roundNo, uid, aniType, aniId)
    return {name = name, roundNo = roundNo, uid = uid, aniType = aniType, aniId = aniId, curHp = 1000 - uid}
end

-- Round r: caster A<r> with a target T<r> and a hit H<r> on it, a plain
-- status after. Every fifth round A<r> has a second target U<r> with a hit
-- of its own (the two targets play together, in one parallel group), and a
-- second caster B<r> with a target S<r> follows.
local firstTarget, secondCaster
local rounds = {}
for r = 1, 30 do
    local aniId = r == 1 and 9007199254740993 or 5000 + r
    local target = status('T' .. r, r, 200 + r, Normal, 0)
    local list = {status('A' .. r, r, 100 + r, Casting, aniId), target, status('H' .. r, r, 300 + r, Hit, 7000 + r),
                  status('P' .. r, r, 400 + r, 0, 0)}
    if r % 5 == 0 then
        table.insert(list, 4, status('U' .. r, r, 800 + r, Normal, 0))
        table.insert(list, 5, status('HU' .. r, r, 900 + r, Hit, 8000 + r))
        list[#list + 1] = status('B' .. r, r, 500 + r, Casting, 6000 + r)
        list[#list + 1] = status('S' .. r, r, 600 + r, Skill, 0)
    end
    if r == 1 then firstTarget = target end
    if r == 5 then secondCaster = list[#list - 1] end
    rounds[r] = {name = 'round ' .. r, roundNo = r, round = r,
                 actionInfos = {{attackEffected = list, endActionEffected = {status('E' .. r, r, 700 + r, 0, 0)}}}}
end
local record = {name = 'battle', rounds = rounds, startBattleEffected = {status('open', 0, 1, 0, 0)}}

-- The frame count the factory's steps print (one more each frame).
BattleDemo = {frame = 0}
L.VESKTouch.Instance:StartCoroutine(L.Utils.NLerp01(1000000, function() BattleDemo.frame = BattleDemo.frame + 1 end))

logic:SetData(record)
print(string.format('[demo] skillId = %d (%s) on %s, attackerUid = %d', firstTarget.skillId,
                    math.type(firstTarget.skillId), firstTarget.name, firstTarget.attackerUid))
-- A second caster in a list takes the first caster's values too.
print(string.format('[demo] second caster %s: skillId = %d, attackerUid = %d', secondCaster.name,
                    secondCaster.skillId, secondCaster.attackerUid))

local finishes = 0
local function secondPart()
    -- The same factory file, now defining no Create: SetData raises its error here.
    BattleDemo.withoutCreate = true
    local ok, err = pcall(logic.SetData, logic, {name = 'second', rounds = {}})
    print('[demo] factory without Create: ' .. (ok and 'no error' or tostring(err)))
    L.PerformanceFactory.Destroy()
    BattleDemo.withoutCreate = nil
    print('[demo] finish callbacks: ' .. finishes)
    print('[demo] battle done')
end

playback:Execute(function()
    finishes = finishes + 1
    print('[demo] finish callback ' .. finishes)
    -- The run is over: another Execute with the queue empty calls nothing.
    playback:Execute(function() finishes = finishes + 100 end)
    -- A few frames later, the second part.
    L.VESKTouch.Instance:StartCoroutine(L.Utils.NLerp01(10, function(p)
        if p >= 1 then secondPart() end
    end))
end)
