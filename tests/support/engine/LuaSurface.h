#pragma once
// Lua helper of the surface tests: members(obj, {names...}, what) raises
// "<what> has no member <name>" for the first name the object does not answer.
namespace vesk::testing {

inline constexpr const char* kLuaMembersCheck = R"(
function members(obj, names, what)
    for _, n in ipairs(names) do
        assert(obj[n] ~= nil, (what or 'object') .. ' has no member ' .. n)
    end
end
)";

} // namespace vesk::testing
