// Scripts name an owner class by its full name ("Client.Library.Launcher");
// a machine is created by framework code, whose states are C++ classes.
#include "core/FsmComponent.h"

#include "core/FsmManager.h"
#include "core/LogUtils.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::Fsm::FsmBase;
using Client::Library::Fsm::FsmComponent;
using Client::Library::Fsm::FsmManager;
using FsmPtr = std::shared_ptr<FsmBase>;

FsmPtr findByOwner(FsmComponent& c, const std::string& ownerType, const std::optional<std::string>& name) {
    if (ownerType.empty()) {
        Client::Library::VESKUtility::LogUtils::LogError("Owner type is invalid.");
        return nullptr;
    }
    for (auto& fsm : c.GetAllFsms())
        if (fsm->OwnerType().FullName() == ownerType && fsm->Name() == name.value_or("")) return fsm;
    return nullptr;
}

VESK_LUA_BINDINGS(bindFsm) {
    lua.bindClass<FsmBase>("Client.Library.Fsm.FsmBase")
        .property("Name", &FsmBase::Name)
        .property("OwnerType", [](const FsmBase& f) { return f.OwnerType().FullName(); })
        .property("FsmStateCount", &FsmBase::FsmStateCount)
        .property("IsRunning", &FsmBase::IsRunning)
        .property("IsDestroyed", &FsmBase::IsDestroyed)
        .property("CurrentStateName", &FsmBase::CurrentStateName)
        .property("CurrentStateTime", &FsmBase::CurrentStateTime)
        .method("Update", &FsmBase::Update)
        .method("Shutdown", &FsmBase::Shutdown);
    lua.bindClass<FsmComponent>("Client.Library.Fsm.FsmComponent")
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return FsmComponent::Instance(); })
        .property("Count", &FsmComponent::Count)
        .method("HasFsm",
                [](FsmComponent& c, const std::string& ownerType, const std::optional<std::string>& name) {
                    return findByOwner(c, ownerType, name) != nullptr;
                })
        .method("GetFsm", [](FsmComponent& c, const std::string& ownerType,
                             const std::optional<std::string>& name) { return findByOwner(c, ownerType, name); })
        .method("GetAllFsms", [](FsmComponent& c) { return c.GetAllFsms(); })
        .method("DestroyFsm",
                [](FsmComponent& c, const std::string& ownerType, const std::optional<std::string>& name) {
                    FsmPtr fsm = findByOwner(c, ownerType, name);
                    return fsm ? c.DestroyFsm(fsm.get()) : false;
                })
        .method("DestroyFsm", [](FsmComponent& c, const FsmPtr& fsm) { return c.DestroyFsm(fsm.get()); })
        .method("Initialize", &FsmComponent::Initialize);
    lua.bindClass<FsmManager>("Client.Library.Fsm.FsmManager")
        .property("Count", &FsmManager::Count)
        .method("ModuleUpdate", &FsmManager::ModuleUpdate)
        .method("OnShutdown", &FsmManager::OnShutdown)
        .property("Priority", &FsmManager::Priority)
        .property("ShutDownPriority", &FsmManager::ShutDownPriority)
        .property("RestartPriority", &FsmManager::RestartPriority)
        .property("EnableUpdate", &FsmManager::EnableUpdate)
        .property("EnableRestart", &FsmManager::EnableRestart);
}
} // namespace
