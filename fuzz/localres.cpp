// The in-app string table "localres.bytes" (Base64 of a JSON object of
// language tables), read from the documents folder as a downloaded copy.
#include "FuzzSupport.h"

#include "platform/FileTools.h"
#include "resources/LocalResManager.h"

#include "engine/core/FileUtil.h"

using namespace Client::Library;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    (void)eng;
    static auto mgr = LocalResManager::Instance();
    static const std::string path = VESKUtility::FileTools::GetDocumentPath() + "/" + LocalResManager::LOCALRES_CFG;
    engine::writeFileAtomic(path, vesk::fuzz::text(data, size));
    mgr->Init();
    for (const auto& [lang, table] : mgr->LocalresDic())
        for (const auto& [key, value] : table) (void)mgr->TryGetLangStr(key);
    (void)mgr->TryGetLangStr("missing");
    return 0;
}
