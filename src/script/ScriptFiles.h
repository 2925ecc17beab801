#pragma once
// Where the file helpers offered to Lua may reach: the persistent data
// folder, the streaming assets folder and the temporary cache folder
// (Utils.StreamingAssetsDir), with everything under them. A relative path is
// taken inside the persistent data folder. A path that leaves all three (an
// absolute path elsewhere, ".." steps or a link that climb out) is refused
// with the error log "<operation>: path outside the app's folders refused: <path>".
#include <optional>
#include <string>

namespace Client::Library {

class ScriptFiles {
public:
    // The path to use, or nothing (logged) when it is refused.
    static std::optional<std::string> Allowed(const std::string& _path, const char* _operation);
};

} // namespace Client::Library
