#pragma once
// Profiling aid for the scripts: Lua reports each call it makes into the
// framework under a name (AddCount), and the lines "name;count" stand ready
// in luaCallCs, one per name in first-report order. With clear set (as
// made) the tallies are emptied on every frame, so the lines hold the calls
// since the last frame. A component singleton on "__LuaCallCsCountManager".
#include "core/Singleton.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Client::Library {

class LuaCallCsCountManager : public SingletonBehaviour<LuaCallCsCountManager> {
public:
    bool clear = true;
    std::vector<std::string> luaCallCs;

    void AddCount(const std::string& name);
    // The per-frame step.
    void update() override;

    // The count under a name (0 when it has none).
    int CountOf(const std::string& name) const;

private:
    std::unordered_map<std::string, int> callCountDic;
    std::unordered_map<std::string, std::size_t> keymaps;
};

} // namespace Client::Library
