-- Demo "boot" (scripts/run.sh --demo boot): the modules the game's Lua
-- environment has loaded once the game's main script has started.
local names = {}
for name in pairs(package.loaded) do
    names[#names + 1] = tostring(name)
end
table.sort(names)
print('[demo] loaded modules: ' .. table.concat(names, ', '))
print('[demo] boot done')
