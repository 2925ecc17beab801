#include "script/LuaCallCsCountManager.h"

#include "engine/core/TypeRegistry.h"

namespace Client::Library {

namespace {
std::string lineOf(const std::string& name, int count) { return name + ";" + std::to_string(count); }
} // namespace

void LuaCallCsCountManager::AddCount(const std::string& name) {
    if (auto it = keymaps.find(name); it != keymaps.end()) {
        int& count = callCountDic[name];
        std::string line = lineOf(name, count + 1);
        if (it->second < luaCallCs.size() && luaCallCs[it->second] == lineOf(name, count)) {
            luaCallCs[it->second] = std::move(line);
        } else {
            // The lines were replaced from outside: the name's line comes back at the end.
            it->second = luaCallCs.size();
            luaCallCs.push_back(std::move(line));
        }
        ++count;
        return;
    }
    keymaps.emplace(name, luaCallCs.size());
    callCountDic[name] = 1;
    luaCallCs.push_back(lineOf(name, 1));
}

void LuaCallCsCountManager::update() {
    if (!clear) return;
    callCountDic.clear();
    keymaps.clear();
    luaCallCs.clear();
}

int LuaCallCsCountManager::CountOf(const std::string& name) const {
    auto it = callCountDic.find(name);
    return it == callCountDic.end() ? 0 : it->second;
}

} // namespace Client::Library
