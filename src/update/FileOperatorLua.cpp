// The stream openers hand back C++ streams, which scripts have no use for;
// they are not offered.
#include "update/FileOperator.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindFileOperator) {
    using Client::Library::FileOperator;
    lua.bindClass<FileOperator>("Client.Library.FileOperator")
        .staticProperty("Instance",
                        [] { return std::shared_ptr<FileOperator>(&FileOperator::Instance(), [](FileOperator*) {}); })
        .staticProperty("SaveRoot", &FileOperator::SaveRoot)
        .method("Init", &FileOperator::Init)
        .method("FilePath", &FileOperator::FilePath)
        .method("HasSavedFile", &FileOperator::HasSavedFile)
        .method("DeleteFile", &FileOperator::DeleteFile)
        .method("ReadFileBytes", &FileOperator::ReadFileBytes)
        .method("SaveLimitedLineData", &FileOperator::SaveLimitedLineData);
}
} // namespace
