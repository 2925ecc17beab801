// Zip archives through the memory form and both stream forms (sequential
// and random access): a damaged archive gives false or ZipError (each form
// reports reader errors so), and no entry is ever written outside the output
// folder or as a link.
#include "FuzzSupport.h"

#include "update/ZipTools.h"

#include <sstream>

namespace fs = std::filesystem;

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
    vesk::fuzz::checkUnpacked(box, out);
    {
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        try {
            (void)ZipTools::UnzipFile(&in, out.string());
        } catch (const ZipError&) {
        }
        vesk::fuzz::checkUnpacked(box, out);
    }
    {
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        try {
            (void)ZipTools::UnzipFileAndGetProgress(&in, out.string(), "", nullptr, [](float) {});
        } catch (const ZipError&) {
        }
        vesk::fuzz::checkUnpacked(box, out);
    }
    return 0;
}
