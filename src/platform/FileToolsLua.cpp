// The asynchronous forms call back from their own thread: a Lua callback is
// posted to the main thread (LuaMainThreadCallback).
#include "platform/FileTools.h"

#include "platform/LuaMainThreadCallback.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::LuaMainThreadCallback;
using Client::Library::VESKUtility::FileTools;
using engine::lua::CallbackGuard;
using engine::lua::LuaFunction;
using Names = std::optional<std::vector<std::string>>;
using OptText = std::optional<std::string>;

VESK_LUA_BINDINGS(bindFileTools) {
    using F = FileTools;
    lua.bindClass<F>("Client.Library.VESKUtility.FileTools")
        .staticFunction("GetDocumentPath", &F::GetDocumentPath)
        .staticFunction("GetTempDocumentPath", &F::GetTempDocumentPath)
        .staticFunction("GetPlatformPath", &F::GetPlatformPath)
        .staticFunction("CreateDirectory", &F::CreateDirectory)
        .staticFunction("ReCreateDirectory", &F::ReCreateDirectory)
        .staticFunction("CreateFile",
                        [](const std::string& path, const F::Bytes& bytes, bool overwrite,
                           std::optional<F::EmptyAction> noticeFullDisk) {
                            return F::CreateFile(path, bytes, overwrite,
                                                 CallbackGuard::wrap(noticeFullDisk.value_or(nullptr),
                                                                     "FileTools.CreateFile disk-full notice"));
                        })
        .staticFunction("MoveFolder", &F::MoveFolder)
        .staticFunction("CopyDirectory", &F::CopyDirectory)
        .staticFunction("DeleteFiles", &F::DeleteFiles)
        .staticFunction("GetMD5HashFromFile", &F::GetMD5HashFromFile)
        .staticFunction("GetMD5HashFromStr", &F::GetMD5HashFromStr)
        .staticFunction(
            "CheckMd5Async",
            [](const std::vector<std::string>& list, LuaFunction finish, LuaFunction each, LuaFunction fail) {
                F::CheckMd5Async(list,
                                 LuaMainThreadCallback::Make<const F::Md5Dictionary&>(std::move(finish),
                                                                                      "FileTools.CheckMd5Async"),
                                 LuaMainThreadCallback::Make<int>(std::move(each), "FileTools.CheckMd5Async"),
                                 LuaMainThreadCallback::Make<const std::string&>(std::move(fail),
                                                                                 "FileTools.CheckMd5Async"));
            })
        .staticFunction("FileSplit", &F::FileSplit)
        .staticFunction("FileCombine",
                        [](const Names& files, bool del, std::optional<F::EmptyAction> noticeFullDisk) {
                            return F::FileCombine(files, del,
                                                  CallbackGuard::wrap(noticeFullDisk.value_or(nullptr),
                                                                      "FileTools.FileCombine disk-full notice"));
                        })
        .staticFunction("FileCombineAsync",
                        [](const Names& files, bool del, LuaFunction finish) {
                            F::FileCombineAsync(files, del,
                                                LuaMainThreadCallback::Make<bool>(std::move(finish),
                                                                                  "FileTools.FileCombineAsync"));
                        })
        // The list is a Lua table: the paths are appended to it, and it is returned.
        .staticFunction("GetAllFilePath",
                        [](const OptText& path, const engine::lua::LuaTable& list, const Names& filter,
                           bool checkEnds) {
                            if (list.isNil()) throw std::invalid_argument("FileTools.GetAllFilePath: _list is null");
                            std::vector<std::string> found;
                            F::GetAllFilePath(path, found, filter, checkEnds);
                            lua_Integer n = list.length();
                            for (auto& p : found) list.rawSet(++n, p);
                            return list;
                        })
        .staticFunction("GetExternalStorageDirectory", &F::GetExternalStorageDirectory)
        .staticFunction("GetAndroidExternalFilesDir", &F::GetAndroidExternalFilesDir)
        .staticFunction("GetAndroidInternalFilesDir", &F::GetAndroidInternalFilesDir)
        .staticFunction("RSAFile", &F::RSAFile);
}
} // namespace
