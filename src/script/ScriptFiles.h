#pragma once
// Where files reached from Lua may be: the persistent data folder, the
// streaming assets folder and the temporary cache folder
// (Utils.StreamingAssetsDir), with everything under them. A relative path is
// taken inside the persistent data folder. A path that leaves all three (an
// absolute path elsewhere, ".." steps or a link that climb out, a link whose
// target does not exist yet included) or holds a NUL byte is refused with
// the error log "<operation>: path outside the app's folders refused: <path>".
// The file helpers, the standard io and os functions of the scripts,
// loadfile, dofile and the protobuf modules' file functions all ask here.
#include <optional>
#include <string>

namespace Client::Library {

class ScriptFiles {
public:
    // The path to use (absolute, links resolved), or nothing (logged) when it is refused.
    static std::optional<std::string> Allowed(const std::string& _path, const char* _operation);
    // The same without the log (a search that skips what it may not see).
    static std::optional<std::string> Inside(const std::string& _path);
};

} // namespace Client::Library
