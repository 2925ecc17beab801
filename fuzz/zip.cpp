// Zip archives through the memory form and both stream forms (sequential
// and random access): a damaged archive gives false or ZipError (each form
// reports reader errors so), and no entry is ever written outside the output
// folder or as a link.
#include "FuzzSupport.h"

#include "update/ZipTools.h"

#include <sstream>

namespace fs = std::filesystem;

namespace {
void check(const fs::path& box, const fs::path& out) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(box, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), box, ec);
        if (rel != "out" && rel.begin()->string() != "out") vesk::fuzz::fail("written outside the folder: " + rel.string());
        if (it->is_symlink(ec)) vesk::fuzz::fail("a link was written: " + rel.string());
    }
    fs::remove_all(out, ec);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    static const fs::path box = eng.root() / "zip";
    static const fs::path out = box / "out";
    fs::create_directories(out);
    const ZipTools::Bytes bytes = vesk::fuzz::bytes(data, size);
    try {
        (void)ZipTools::UnzipFile(bytes, out.string());
    } catch (const ZipError&) {
    }
    check(box, out);
    {
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        try {
            (void)ZipTools::UnzipFile(&in, out.string());
        } catch (const ZipError&) {
        }
        check(box, out);
    }
    {
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        try {
            (void)ZipTools::UnzipFileAndGetProgress(&in, out.string(), "", nullptr, [](float) {});
        } catch (const ZipError&) {
        }
        check(box, out);
    }
    return 0;
}
