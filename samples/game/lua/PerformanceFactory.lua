-- The sample game's step factory. BattleLogicMgr.SetData loads this file
-- into an environment of its own (names it does not define come from the
-- globals) and asks Create(type, data) for each presentation step.
--
-- Each step prints a line when it starts ("[battle] f<frame> <round> <kind>
-- <name>", the frame as the battle demo counts it, so steps that a parallel
-- group starts together show the same frame)
-- and is over (releasing the next member of its serial group too) once the
-- playback has looked at it as many times as its kind lasts.
--
-- With BattleDemo.withoutCreate set (the battle demo's second part) the file
-- defines no Create.
if BattleDemo and BattleDemo.withoutCreate then
    return
end

local kinds = {'Enter', 'RoundStart', 'ActionStart', 'Casting', 'Attack', 'Target', 'Hit', 'AttrChanged', 'State',
               'ActionEnd'}
local lasts = {Enter = 1, RoundStart = 1, ActionStart = 1, Casting = 2, Attack = 2, Target = 1, Hit = 2,
               AttrChanged = 1, State = 1, ActionEnd = 1}

local Step = {}
Step.__index = function(step, key)
    if key == 'IsCompleted' or key == 'IsNext' then
        if not rawget(step, 'started') then return false end
        step.looks = step.looks + 1
        return step.looks >= step.lasts
    end
    return Step[key]
end

function Step:Start()
    self.started = true
    local frame = BattleDemo and BattleDemo.frame or 0
    print(string.format('[battle] f%d %s %s', frame, self.round, self.name))
end

function Step:Cancel()
    print('[battle] cancelled ' .. self.name)
end

function Step:Quick()
    print('[battle] skipped ' .. self.name)
end

function Create(type, data)
    local kind = kinds[type + 1]
    local name = kind
    local round = '-'
    if data ~= nil then
        if data.name ~= nil then name = kind .. ' ' .. data.name end
        if data.roundNo ~= nil then round = 'r' .. data.roundNo end
    end
    return setmetatable({name = name, round = round, lasts = lasts[kind], looks = 0, ClazzName = 'DemoStep'}, Step)
end
