#pragma once
// Calls an entry function of the Lua bridge script by name for the services
// below the Lua host: the SDK's messages ("OnNativeCall"), the localised
// texts and the device data. The Lua bridge installs itself when it is made;
// while none is installed a call answers one empty text, as the bridge does
// before its script is loaded.
#include "core/Installable.h"

#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

class ILuaEntryCaller : public Base::Installable<ILuaEntryCaller> {
public:
    // The entry's results as text (nullopt for nil).
    using TextResults = std::vector<std::optional<std::string>>;

    virtual ~ILuaEntryCaller() = default;
    // LuaBridge.CallLua: one empty text when the bridge is not loaded or has
    // no such entry.
    virtual TextResults CallLuaEntry(const std::string& _actionName, const std::optional<std::string>& _args) = 0;

    // Through the installed caller, with the answer above when there is none.
    static TextResults Call(const std::string& _actionName, const std::optional<std::string>& _args = std::nullopt) {
        if (auto* caller = Installed()) return caller->CallLuaEntry(_actionName, _args);
        return {std::string()};
    }
};

} // namespace Client::Library
