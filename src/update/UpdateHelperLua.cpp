#include "update/UpdateHelper.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindUpdateHelper) {
    using namespace Client::Library::DownLoader;
    lua.bindClass<SavedFileInfo>("Client.Library.DownLoader.SavedFileInfo")
        .constructor<>()
        .field("filePath", &SavedFileInfo::filePath)
        .field("md5", &SavedFileInfo::md5)
        .field("size", &SavedFileInfo::size)
        .field("resStep", &SavedFileInfo::resStep);
    lua.bindClass<CheckValueReq>("Client.Library.DownLoader.CheckValueReq")
        .constructor<>()
        .field("clsNames", &CheckValueReq::clsNames);
    lua.bindClass<UpdateHelper>("Client.Library.DownLoader.UpdateHelper")
        .constant("__SEPARATOR", std::string(UpdateHelper::__SEPARATOR))
        .constant("__IDX_PATH", UpdateHelper::__IDX_PATH)
        .constant("__IDX_MD5", UpdateHelper::__IDX_MD5)
        .constant("__IDX_SIZE", UpdateHelper::__IDX_SIZE)
        .staticFunction("SaveFileInfo", &UpdateHelper::SaveFileInfo)
        .staticFunction("DownloadApp", &UpdateHelper::DownloadApp);
}
} // namespace
