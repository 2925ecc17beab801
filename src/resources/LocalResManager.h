#pragma once
// The texts the app needs before any downloaded resource: the string table
// "localres.bytes" (Base64 of a UTF-8 JSON object: language -> key -> text),
// a downloaded copy in the documents folder winning over the built-in one.
// A lookup reads the current language's table, else the default language's;
// a missing key, or no table, gives the key back. The language comes from
// the configuration (ConfigUtil), the stored setting "Language", the install's
// update flag (NativeDataWrapper) and the SDK. Main thread only.
#include "core/Singleton.h"

#include <string>

#include <tsl/ordered_map.h>

namespace Client::Library {

class LocalResManager : public Base::Singleton<LocalResManager> {
public:
    using Table = tsl::ordered_map<std::string, tsl::ordered_map<std::string, std::string>>;

    static constexpr const char* LOCALRES_CFG = "localres.bytes";

    void Initialize() override { Init(); }
    // Loads the table; a script may call it again to reload.
    void Init();
    std::string TryGetLangStr(const std::string& _key);

    const Table& LocalresDic() const { return m_localresDic; }

private:
    std::string _GetCurLanguage();
    static std::string configValue(const std::string& _tag, const std::string& _def);
    static std::string defaultLanguage();

    Table m_localresDic;
};

} // namespace Client::Library
