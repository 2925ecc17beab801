/*
 * Copies patch files from the platform folder to the documents folder and feeds them to the patch
 * runtime, one per code module. Init installs the runtime's log, environment and state hooks;
 * Patch then refreshes the working copies and loads them. Files and editor resources alike end in
 * LoadPatchBytes, which decides between unloading, skipping and loading. A refused patch is only
 * logged, while failures to copy, delete or read a file travel up as exceptions.
 */
#include "update/HotfixPatchManager.h"

#include "script/LuaHelper.h"

#include "platform/FileTools.h"
#include "update/UpdateManager.h"

#include "core/LogUtils.h"
#include "resources/AssetManager.h"
#include "resources/LoaderWatch.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Format.h"
#include "engine/hotfix/HotfixRuntime.h"
#include "engine/resources/Resources.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Client::Library {

using VESKUtility::FileTools;
using VESKUtility::LogUtils;
using VESKUtility::Stopwatch;
namespace fs = std::filesystem;

namespace {
// A path that cannot be examined counts as missing instead of throwing.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}
} // namespace

void HotfixPatchManager::Init() {
    auto& runtime = engine::hotfix::Runtime::instance();
    runtime.setInfoHook([](const std::string& message) { LogUtils::Log(message); });
    // Patches run in the Lua host's environment once it has one.
    runtime.setEnvironment([]() -> engine::lua::State* {
        // Tested anew on each call, so a host that has come or gone since the last one is noticed.
        if (!LuaHelper::Inited() || LuaHelper::Destroyed()) return nullptr;
        auto host = LuaHelper::Instance();
        return host ? host->Env() : nullptr;
    });
    // Before it has one, patches (downloaded code) get the host's confinement.
    runtime.setOwnStatePreparer([](engine::lua::State& state) { LuaHelper::ConfineState(state.luaState()); });
}

// The order matters: recovery settles the delivered files before they are copied, and loading
// reads only the copies.
void HotfixPatchManager::Patch() {
    DownLoader::UpdateManager::Instance()->RecoverInstall();
    CheckPatches();
    LoadPatch();
}

void HotfixPatchManager::CheckPatches() {
    for (const char* name : {__MAIN_PATCH_NAME, __FIRST_PASS_PATCH_NAME}) {
        const std::string working = FileTools::GetDocumentPath() + name;
        const std::string delivered = FileTools::GetPlatformPath() + name;
        // The old copy goes even when nothing is delivered, so a patch no longer in the platform
        // folder does not load again from an earlier run.
        if (exists(working)) fs::remove(working);
        if (exists(delivered)) fs::copy_file(delivered, working, fs::copy_options::overwrite_existing);
    }
}

void HotfixPatchManager::LoadPatch() {
    LogUtils::Log("LoadPatch");
    LoadPatchFiles(FileTools::GetDocumentPath() + __MAIN_PATCH_NAME,
                   FileTools::GetDocumentPath() + __FIRST_PASS_PATCH_NAME);
}

void HotfixPatchManager::LoadPatchBytes(const std::string& _bytes, const std::string& _fileName, const char* _module,
                                        bool _testEmpty) {
    auto& runtime = engine::hotfix::Runtime::instance();
    // The size limit keeps a real patch that merely contains the marker text from being taken for
    // a withdrawal: the 8 bytes "nonpatch" unload the module, while 51 bytes holding the same text
    // go on to the loader.
    if (_bytes.size() <= static_cast<std::size_t>(__CHECK_SIZE) && _bytes.find(__NON_PATCH) != std::string::npos) {
        runtime.unload(_module);
        LogUtils::Log("UnLoad [" + _fileName + "]");
        return;
    }
    if (_testEmpty && _bytes.empty()) return;
    LogUtils::Log("Loading [" + _fileName + "]...");
    Stopwatch watch;
    watch.Start();
    try {
        // The whole file is checked (format, digest, its module) before any of it is used.
        const auto file = engine::hotfix::PatchFile::read(_bytes);
        // Thrown to the catch below, so a patch of the wrong module is refused in the same way as
        // a malformed one.
        if (file.module != _module)
            throw engine::hotfix::PatchError("the file holds a patch of module " + file.module + ", not " + _module);
        runtime.load(_bytes);
    } catch (const engine::hotfix::PatchError& e) {
        LogUtils::LogError("Patch [" + _fileName + "] refused: " + e.what());
        return;
    }
    const auto ms = static_cast<std::int64_t>(watch.ElapsedMilliseconds());
    LogUtils::LogFormat("Patch [{0}], using [{1}ms]", _fileName, ms);
}

void HotfixPatchManager::LoadPatchFiles(const std::string& _mainPath, const std::string& _firstPassPath) {
    const std::pair<const std::string*, std::pair<const char*, const char*>> modules[] = {
        {&_mainPath, {__MAIN_PATCH_NAME, __MAIN_MODULE}},
        {&_firstPassPath, {__FIRST_PASS_PATCH_NAME, __FIRST_PASS_MODULE}},
    };
    for (const auto& [path, names] : modules) {
        // An absent file is normal and skipped; one that exists but cannot be read throws, and a
        // later module in the table is then not loaded.
        if (!exists(*path)) continue;
        auto bytes = engine::readFile(*path);
        if (!bytes) throw std::runtime_error("cannot read the patch file " + *path);
        LoadPatchBytes(*bytes, names.first, names.second, true);
    }
}

// Deletes the working copies only. Delivered files stay, so the next Patch brings them back, and
// patches already loaded are not unloaded here.
void HotfixPatchManager::CleanPatches() {
    LogUtils::Log("Clean patches.");
    for (const char* name : {__MAIN_PATCH_NAME, __FIRST_PASS_PATCH_NAME}) {
        const std::string working = FileTools::GetDocumentPath() + name;
        if (exists(working)) {
            fs::remove(working);
            LogUtils::Log("Clear " + working + ".");
        }
    }
}

// The debug folder comes second, so for a module with a file in both places the debug one is
// handed to the runtime last.
void HotfixPatchManager::LoadPatchInDevelopmentBuild() {
    LoadPatch();
    LogUtils::Log("LoadPatchInDevelopmentBuild");
    const std::string folder = AssetManager::ExternalPath() + "/VESK_DEBUG/";
    LoadPatchFiles(folder + __MAIN_PATCH_NAME, folder + __FIRST_PASS_PATCH_NAME);
}

void HotfixPatchManager::LoadPatchInEditor() {
    LoadPatch();
    LogUtils::Log("LoadPatchInEditor");
    const std::pair<const char*, const char*> modules[] = {{__MAIN_PATCH_NAME, __MAIN_MODULE},
                                                           {__FIRST_PASS_PATCH_NAME, __FIRST_PASS_MODULE}};
    for (const auto& [fileName, module] : modules) {
        std::string name = fileName;
        // Cuts the six characters of ".bytes", turning "Marigold.patch.bytes" into the resource
        // name "Marigold.patch"; the patch names must therefore keep that ending.
        name = name.substr(0, name.size() - std::string(".bytes").size());
        auto text = engine::Resources::loadText(name);
        if (!text) continue;
        // With false, an empty resource is not skipped silently but goes on to the patch reader.
        LoadPatchBytes(text->text(), fileName, module, false);
    }
}

} // namespace Client::Library
