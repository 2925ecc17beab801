/*
 * Publishes the update manager and the types around it to Lua scripts. Enumerations and constants
 * are registered first, then the message box data, then the manager itself, whose entries forward
 * to UpdateManager members. The quoted names are the contract with the scripts: renaming a C++
 * member leaves them intact, while changing a string breaks the scripts that use it.
 */
#include "update/UpdateManager.h"

#include "engine/lua/Lua.h"

namespace {
// Names are bound as text and values are taken from the C++ symbols, so renumbering an enumerator
// carries over by itself, but a new enumerator or member stays unknown to scripts until it gets a
// row here.
VESK_LUA_BINDINGS(bindUpdateManager) {
    using namespace Client::Library::DownLoader;
    using U = UpdateManager;
    lua.enumeration<EDownLoad>("Client.Library.DownLoader.EDownLoad",
                               {{"None", EDownLoad::None},
                                {"DownLoading", EDownLoad::DownLoading},
                                {"DownLoaded", EDownLoad::DownLoaded},
                                {"Finish", EDownLoad::Finish},
                                {"WaitingChoice", EDownLoad::WaitingChoice},
                                {"DiskFull", EDownLoad::DiskFull},
                                {"WaitingBackDownload", EDownLoad::WaitingBackDownload},
                                {"BackDownLoading", EDownLoad::BackDownLoading},
                                {"BackDownLoaded", EDownLoad::BackDownLoaded},
                                {"BackFinish", EDownLoad::BackFinish}});
    lua.enumeration<EUnZipType>("Client.Library.DownLoader.EUnZipType", {{"None", EUnZipType::None},
                                                                         {"UnZipPack", EUnZipType::UnZipPack},
                                                                         {"UnZipBackPack", EUnZipType::UnZipBackPack}});
    lua.enumeration<ETextType>("Client.Library.DownLoader.ETextType", {{"EDownText_1", ETextType::EDownText_1},
                                                                       {"EDownText_2", ETextType::EDownText_2},
                                                                       {"EStartText", ETextType::EStartText},
                                                                       {"ECount", ETextType::ECount}});
    // Scripts can construct this type and fill it in field by field. The fields are bound as
    // member pointers, so an assignment from Lua goes straight to the C++ member with no setter in
    // between to check it. The two button texts are wrapped in std::string so that they are
    // registered as strings.
    lua.bindClass<CMessageBoxInfo>("Client.Library.DownLoader.CMessageBoxInfo")
        .constructor<>()
        .constant("__BUTTON_TEXT_OK", std::string(CMessageBoxInfo::__BUTTON_TEXT_OK))
        .constant("__BUTTON_TEXT_CANCEL", std::string(CMessageBoxInfo::__BUTTON_TEXT_CANCEL))
        .field("m_content", &CMessageBoxInfo::m_content)
        .field("m_actionOk", &CMessageBoxInfo::m_actionOk)
        .field("m_actionCancel", &CMessageBoxInfo::m_actionCancel)
        .field("m_actionCenter", &CMessageBoxInfo::m_actionCenter)
        .field("m_textOk", &CMessageBoxInfo::m_textOk)
        .field("m_textCancel", &CMessageBoxInfo::m_textCancel)
        .field("m_textCenter", &CMessageBoxInfo::m_textCenter)
        .field("m_showType", &CMessageBoxInfo::m_showType);
    // These are bit flags, not a sequence, so a script has to test bits in a status: 3 means
    // Update and BackUpdate together and equals neither constant.
    lua.bindClass<CheckResourceStatus>("Client.Library.DownLoader.CheckResourceStatus")
        .constant("Update", CheckResourceStatus::Update)
        .constant("BackUpdate", CheckResourceStatus::BackUpdate)
        .constant("UpdateFromStore", CheckResourceStatus::UpdateFromStore)
        .constant("UpdateDownload", CheckResourceStatus::UpdateDownload);
    // Properties given one accessor are registered for reading; CanDownloadUpdate, Priority and
    // ShutDownPriority also name a setter. Instance is wrapped in a lambda, so U::Instance() is
    // called when a script reads the property, not while the bindings are set up. HasBackUpdate is
    // a static of the class, hence the lambda pair that reads and writes it without an instance.
    lua.bindClass<U>("Client.Library.DownLoader.UpdateManager")
        .staticProperty("Instance", [] { return U::Instance(); })
        .staticProperty(
            "HasBackUpdate", [] { return U::HasBackUpdate; }, [](bool v) { U::HasBackUpdate = v; })
        .property("ResVersion", &U::ResVersion)
        .property("AppVersion", &U::AppVersion)
        .property("IsBackDownloading", &U::IsBackDownloading)
        .property("CurBackDownloadValue", &U::CurBackDownloadValue)
        .property("CurBackUpdateSize", &U::CurBackUpdateSize)
        .property("BackUpdateTotalSize", &U::BackUpdateTotalSize)
        .property("CanDownloadUpdate", &U::CanDownloadUpdate, &U::SetCanDownloadUpdate)
        .method("CheckStepVersion", &U::CheckStepVersion)
        .method("Initialize", &U::Initialize)
        .method("ModuleUpdate", &U::ModuleUpdate)
        .method("OnShutdown", &U::OnShutdown)
        .method("OnRestart", &U::OnRestart)
        .property("Priority", &U::Priority, &U::SetPriority)
        .property("ShutDownPriority", &U::ShutDownPriority, &U::SetShutDownPriority)
        .property("RestartPriority", &U::RestartPriority)
        .property("EnableUpdate", &U::EnableUpdate)
        .property("EnableRestart", &U::EnableRestart);
}
} // namespace
