#pragma once
// The hot-fix patch file: one code module's replacements, each a patch-point
// name with the Lua source that takes over that point. Layout (little-endian,
// docs/patch-format.md):
//
//   "VPAT"  u16 format version (1)  u16 module length  module
//   16-byte MD5 of the body
//   body: u32 entry count, then per entry u16 name length, name, u32 source length, source
//
// Reading checks everything (magic, version, lengths, names, the digest,
// nothing after the last entry) before it returns; a file that fails any
// check is refused whole with PatchError.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::hotfix {

class PatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PatchEntry {
    std::string point;  // patch-point name ("UpdateManager.CheckStepVersion")
    std::string source; // Lua text; running it yields the replacement function
};

struct PatchFile {
    static constexpr char Magic[4] = {'V', 'P', 'A', 'T'};
    static constexpr std::uint16_t FormatVersion = 1;
    static constexpr std::size_t MaxModuleLength = 255;
    static constexpr std::size_t MaxPointLength = 1024;
    static constexpr std::size_t MaxSourceLength = 16u << 20;

    std::string module;
    std::vector<PatchEntry> entries;

    // Parses and checks a whole file; throws PatchError naming the fault.
    static PatchFile read(std::string_view bytes);
    // The file's bytes; throws PatchError for a name or source the format cannot hold.
    static std::string write(const PatchFile& patch);

    // Module and point names: 1 to the maximum bytes of letters, digits and "_.-:".
    static bool isValidName(std::string_view name, std::size_t maxLength);
};

} // namespace engine::hotfix
