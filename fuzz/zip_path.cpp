// Zip archives through the file-path form the hot update uses (the archive
// saved to a file, unpacked with progress by the random-access reader, and
// without progress by the sequential one), and the central directory scan
// that guards both. No entry is ever written outside the output folder or as
// a link, progress stays within [0, 1] and never falls, a failure is
// recorded as one, and the scan's indexes point at its records.
#include "FuzzSupport.h"

#include "update/ZipToolsInternal.h"

#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {
void checkScan(const std::uint8_t* data, std::size_t size) {
    using namespace ZipToolsInternal;
    const auto scan = scanDirectory(
        [data, size](std::uint64_t off, void* buf, std::size_t n) {
            if (off > size || n > size - off) return false;
            std::memcpy(buf, data + off, n);
            return true;
        },
        size);
    if (!scan) return;
    for (const auto& [offset, index] : scan->byOffset)
        if (index >= scan->records.size() || scan->records[index].localOffset != offset)
            vesk::fuzz::fail("an offset index that points at another record");
    for (const auto& [name, indexes] : scan->byVisibleName)
        for (std::size_t i : indexes) {
            if (i >= scan->records.size()) vesk::fuzz::fail("a name index past the records");
            const DirectoryRecord& r = scan->records[i];
            if (visibleName(r.rawName) != name && !(r.unicodeName && visibleName(*r.unicodeName) == name))
                vesk::fuzz::fail("a name index that points at a record of another name");
        }
}

void checkResult(bool ok, const char* form) {
    const auto failure = ZipTools::LastFailure();
    if (ok != (failure.kind == ZipTools::UnzipFailure::Kind::None))
        vesk::fuzz::fail(std::string(form) + ": the result and the recorded failure disagree");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    static const fs::path box = eng.root() / "zip-path";
    static const fs::path archive = box / "archive.zip";
    static const fs::path out = box / "out";
    fs::create_directories(box);
    {
        std::ofstream f(archive, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    checkScan(data, size);

    std::vector<float> progress;
    const bool withProgress = ZipTools::UnzipFile(archive.string(), out.string(), "", nullptr,
                                                  [&](float p) { progress.push_back(p); });
    checkResult(withProgress, "with progress");
    for (std::size_t i = 0; i < progress.size(); ++i) {
        if (!(progress[i] >= 0.0f && progress[i] <= 1.0f)) vesk::fuzz::fail("progress outside [0, 1]");
        if (i > 0 && progress[i] < progress[i - 1]) vesk::fuzz::fail("progress fell");
    }
    vesk::fuzz::checkUnpacked(box, out, {"archive.zip"});

    checkResult(ZipTools::UnzipFile(archive.string(), out.string()), "sequential");
    vesk::fuzz::checkUnpacked(box, out, {"archive.zip"});
    return 0;
}
