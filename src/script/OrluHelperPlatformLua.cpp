#include "script/OrluHelper.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::OrluHelper;
VESK_LUA_BINDINGS(bindOrluHelperPlatform) {
    lua.bindClass<OrluHelper>("Client.Library.OrluHelper")
        .staticFunction("SetApplicationFrame", &OrluHelper::SetApplicationFrame)
        .staticFunction("GetString", &OrluHelper::GetString)
        .staticFunction("GetFloat", &OrluHelper::GetFloat)
        .staticFunction("GetInt", &OrluHelper::GetInt)
        .staticFunction("HasKey", &OrluHelper::HasKey)
        .staticFunction("SetString", &OrluHelper::SetString)
        .staticFunction("SetFloat", &OrluHelper::SetFloat)
        .staticFunction("SetInt", &OrluHelper::SetInt)
        .staticFunction("RemoveString", &OrluHelper::RemoveString)
        .staticFunction("CombinePath", &OrluHelper::CombinePath)
        .staticFunction("GetFileName", &OrluHelper::GetFileName)
        .staticFunction("DeleteDirectory", &OrluHelper::DeleteDirectory)
        .staticFunction("CheckFileSize", &OrluHelper::CheckFileSize)
        .staticFunction("BoardCastLogout", &OrluHelper::BoardCastLogout)
        .staticFunction("BoardCastBackgroundDownload", &OrluHelper::BoardCastBackgroundDownload)
        .staticFunction("CopyText", &OrluHelper::CopyText)
        .staticFunction("OpenUrl", &OrluHelper::OpenUrl)
        .staticFunction("Vibrate", &OrluHelper::Vibrate)
        .staticFunction("IsiOS", &OrluHelper::IsiOS)
        .staticFunction("GetGameQuality", &OrluHelper::GetGameQuality);
}
} // namespace
