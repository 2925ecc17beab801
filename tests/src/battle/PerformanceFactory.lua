-- The step factory of the battle tests. Each Create is logged in the global
-- list factoryLog as "<kind> <record name>"; the step is a table of the
-- class Step named the same way, whose Start, Cancel and Quick are logged in
-- the global list stepLog. The file runs in an environment of its own:
-- Create lands there, the globals it reads come through its __index.
factoryLoads.count = factoryLoads.count + 1

local kinds = {'Enter', 'RoundStart', 'ActionStart', 'Casting', 'Attack', 'Target', 'Hit', 'AttrChanged', 'State',
               'ActionEnd'}

local Step = {}
Step.__index = Step
function Step:Start() stepLog[#stepLog + 1] = 'start ' .. self.name end
function Step:Cancel() stepLog[#stepLog + 1] = 'cancel ' .. self.name end
function Step:Quick() stepLog[#stepLog + 1] = 'quick ' .. self.name end

function Create(type, data)
    local kind = kinds[type + 1]
    local name = kind
    if data ~= nil and data.name ~= nil then name = kind .. ' ' .. data.name end
    factoryLog[#factoryLog + 1] = name
    return setmetatable({name = name, kind = type, data = data}, Step)
end
