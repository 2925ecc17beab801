#pragma once
// The game's texts, current language and server-error wording, which the
// Lua scripts own: each query calls an entry function of the bridge script
// with one argument and answers the text form of its first result. Before
// the bridge is loaded, or when the entry is missing or raises (the bridge
// logs it), the answer is the empty text. An entry that answers nothing or
// nil also gives the empty text, with an error log naming the entry. Main
// thread only.
#include <string>

namespace Client::Library {

class LocalizationHelper {
public:
    static constexpr const char* __ACTION_LANGUAGE = "GetLanguage";
    static constexpr const char* __ACTION_LOCALIZE = "GetLocalStr";
    static constexpr const char* __ACTION_SERVER_ERROR_LOCALIZE = "GetServerErrorLocalStr";

    // The current language (the entry is called with nil).
    static std::string Language();
    static std::string GetLocalStr(const std::string& _key);
    static std::string GetServerErrorStr(const std::string& _key);
};

} // namespace Client::Library
