#pragma once
// JSON reading of Utils: the configuration sources read their dictionaries here.
#include "platform/JsonUtil.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Client::Library {

class UtilsJson {
public:
    // Parses the text into T (for example nlohmann::ordered_json, or a map
    // from string to nlohmann::ordered_json). Malformed text (a NUL byte or
    // bytes after the value included) throws the reader's
    // nlohmann::json::parse_error; a value of the wrong shape its
    // type_error; nesting beyond JsonUtil::MaxDepth JsonDepthError, before
    // anything is parsed or copied.
    template <typename T>
    static T FromJson(const std::string& json) {
        JsonUtil::CheckText(json);
        return nlohmann::ordered_json::parse(json).template get<T>();
    }
};

} // namespace Client::Library
