#pragma once
// Brings the delivered hot-fix patch files into place and hands them to the
// patch runtime (engine/hotfix): the working copies in the documents folder
// are refreshed from the platform folder, then for each code module the file
// is loaded, or, when it is a withdrawal marker (at most 50 bytes whose text
// holds "nonpatch"), the module's patch is unloaded. A patch file the
// runtime refuses (bad format or digest, or a patch of another module) is
// logged and not loaded. Before the first Patch() the update manager
// finishes an interrupted update and reconciles the app versions, so a
// patch of downloads an app upgrade left behind never loads. A plain
// singleton and a game module. Main thread only.
#include "core/Singleton.h"

#include <string>

namespace Client::Library {

class HotfixPatchManager : public Base::Singleton<HotfixPatchManager> {
public:
    static constexpr const char* __MAIN_PATCH_NAME = "Marigold.patch.bytes";
    static constexpr const char* __FIRST_PASS_PATCH_NAME = "Ironspine.patch.bytes";
    static constexpr int __CHECK_SIZE = 50;
    static constexpr const char* __NON_PATCH = "nonpatch";
    // The runtime's identifiers of the two code modules.
    static constexpr const char* __MAIN_MODULE = "Main";
    static constexpr const char* __FIRST_PASS_MODULE = "FirstPass";

    void Initialize() override { Init(); }
    void Init();

    void Patch();
    void CleanPatches();

private:
    friend struct HotfixPatchManagerTestAccess;
    void CheckPatches();
    void LoadPatch();
    void LoadPatchFiles(const std::string& _mainPath, const std::string& _firstPassPath);
    void LoadPatchBytes(const std::string& _bytes, const std::string& _fileName, const char* _module, bool _testEmpty);
    void LoadPatchInDevelopmentBuild();
    void LoadPatchInEditor();
};

} // namespace Client::Library
