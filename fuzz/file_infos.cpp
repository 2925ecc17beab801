// "fileInfos.txt" lines ("filePath,md5,size,resStep"), plain and as Base64,
// and the archive lists "fileList.cfg" / "backFileList.cfg" (JSON dictionary
// wrapper of download records).
#include "FuzzSupport.h"

#include "platform/JsonSerialization.h"
#include "update/CDownLoadList.h"
#include "update/UpdateHelper.h"

using namespace Client::Library;
using namespace Client::Library::DownLoader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    (void)eng;
    const std::string text = vesk::fuzz::text(data, size);
    std::vector<std::string> errors;
    // This call and CreateFileInfo below run outside the try block, so an exception from either
    // escapes and ends the run as a finding. Malformed lines have to come back through the result
    // or the errors list.
    auto list = UpdateHelper::ParseLines(text, &errors);
    if (list)
        for (const auto& e : *list)
            if (e && e->filePath.empty() && e->md5.empty()) (void)e;
    (void)UpdateHelper::CreateFileInfo(text, false);
    // Text that is not a valid list may be refused with a std::exception.
    try {
        auto dict = VESKUtility::JsonSerialization::Serialization<std::string, CDownLoadFileInfo>::FromJson(text);
        (void)dict.ToJson();
    } catch (const std::exception&) {
    }
    return 0;
}
