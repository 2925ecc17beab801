// Hot-fix patch files: a file that reads writes back to the same bytes. The
// input is taken as a whole file, and as module name and body of a file
// whose digest is right so the fuzzer gets past it (byte 0: the name length).
#include "FuzzSupport.h"

#include "engine/hotfix/PatchFile.h"
#include "platform/Md5Digest.h"

using engine::hotfix::PatchError;
using engine::hotfix::PatchFile;

namespace {
void check(const std::string& file) {
    PatchFile p;
    try {
        p = PatchFile::read(file);
    } catch (const PatchError&) {
        return;
    }
    if (PatchFile::write(p) != file) vesk::fuzz::fail("a patch file does not write back the same");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = vesk::fuzz::text(data, size);
    check(in);
    if (size < 1) return 0;
    const std::size_t n = std::min<std::size_t>(data[0] % 32, size - 1);
    const std::string module = in.substr(1, n), body = in.substr(1 + n);
    const auto digest = Client::Library::VESKUtility::Md5Digest::Of(body);
    std::string file = "VPAT";
    file += '\1';
    file += '\0';
    file += static_cast<char>(module.size());
    file += '\0';
    file += module;
    file.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    file += body;
    check(file);
    return 0;
}
