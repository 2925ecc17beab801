#include "core/FsmComponent.h"

#include "core/FsmManager.h"
#include "core/VESKBaseComponent.h"

#include "engine/core/TypeRegistry.h"

VESK_REGISTER_INTERFACE(Client::Library::Fsm::IFsmManager, "Client.Library.Fsm.IFsmManager")
VESK_REGISTER_CLASS(Client::Library::Fsm::FsmManager, "Client.Library.Fsm.FsmManager",
                    Client::Library::Base::IGameModule, Client::Library::Fsm::IFsmManager)

namespace Client::Library::Fsm {

using VESKUtility::LogUtils;

void FsmComponent::Initialize() {
    m_fsmManager = Base::IGameModuleExtention::GetModule<IFsmManager>();
    if (!m_fsmManager) LogUtils::LogError("FSM manager is invalid.");
}

bool FsmComponent::HasFsm(const ClassType& _ownerType) { return m_fsmManager && m_fsmManager->HasFsm(_ownerType); }
bool FsmComponent::HasFsm(const ClassType& _ownerType, const std::string& _name) {
    return m_fsmManager && m_fsmManager->HasFsm(_ownerType, _name);
}
std::shared_ptr<FsmBase> FsmComponent::GetFsm(const ClassType& _ownerType) {
    return m_fsmManager ? m_fsmManager->GetFsm(_ownerType) : nullptr;
}
std::shared_ptr<FsmBase> FsmComponent::GetFsm(const ClassType& _ownerType, const std::string& _name) {
    return m_fsmManager ? m_fsmManager->GetFsm(_ownerType, _name) : nullptr;
}
std::vector<std::shared_ptr<FsmBase>> FsmComponent::GetAllFsms() {
    return m_fsmManager ? m_fsmManager->GetAllFsms() : std::vector<std::shared_ptr<FsmBase>>{};
}
bool FsmComponent::DestroyFsm(const ClassType& _ownerType) {
    return m_fsmManager && m_fsmManager->DestroyFsm(_ownerType);
}
bool FsmComponent::DestroyFsm(const ClassType& _ownerType, const std::string& _name) {
    return m_fsmManager && m_fsmManager->DestroyFsm(_ownerType, _name);
}
bool FsmComponent::DestroyFsm(FsmBase* _fsm) {
    if (!m_fsmManager) {
        if (!_fsm) LogUtils::LogError("FSM is invalid.");
        return false;
    }
    return m_fsmManager->DestroyFsm(_fsm);
}

std::shared_ptr<FsmBase> FsmComponent::FindFsm(const std::string& _fullName) {
    return m_fsmManager ? Access::find(*m_fsmManager, _fullName) : nullptr;
}
void FsmComponent::AddFsm(const std::string& _fullName, std::shared_ptr<FsmBase> _fsm) {
    if (m_fsmManager) Access::add(*m_fsmManager, _fullName, std::move(_fsm));
}
bool FsmComponent::DestroyByFullName(const std::string& _fullName) {
    return m_fsmManager && Access::destroy(*m_fsmManager, _fullName);
}

} // namespace Client::Library::Fsm

// ---- offered to Lua ----
// Scripts name an owner class by its full name ("Client.Library.Launcher");
// a machine is created by framework code, whose states are C++ classes.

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
        .staticProperty("Instance", [] { return FsmComponent::Instance(); })
        .property("Count", &FsmComponent::Count)
        .method("HasFsm", [](FsmComponent& c, const std::string& ownerType, const std::optional<std::string>& name) {
            return findByOwner(c, ownerType, name) != nullptr;
        })
        .method("GetFsm", [](FsmComponent& c, const std::string& ownerType, const std::optional<std::string>& name) {
            return findByOwner(c, ownerType, name);
        })
        .method("GetAllFsms", [](FsmComponent& c) { return c.GetAllFsms(); })
        .method("DestroyFsm", [](FsmComponent& c, const std::string& ownerType, const std::optional<std::string>& name) {
            FsmPtr fsm = findByOwner(c, ownerType, name);
            return fsm ? c.DestroyFsm(fsm.get()) : false;
        })
        .method("DestroyFsm", [](FsmComponent& c, const FsmPtr& fsm) { return c.DestroyFsm(fsm.get()); })
        .method("Initialize", &FsmComponent::Initialize)
        .method("ModuleUpdate", &FsmComponent::ModuleUpdate)
        .method("ModuleLateUpdate", &FsmComponent::ModuleLateUpdate)
        .method("ModuleFixedUpdate", &FsmComponent::ModuleFixedUpdate)
        .method("OnShutdown", &FsmComponent::OnShutdown)
        .method("OnRestart", &FsmComponent::OnRestart)
        .property("Priority", &FsmComponent::Priority)
        .property("ShutDownPriority", &FsmComponent::ShutDownPriority)
        .property("RestartPriority", &FsmComponent::RestartPriority)
        .property("EnableUpdate", &FsmComponent::EnableUpdate)
        .property("EnableRestart", &FsmComponent::EnableRestart);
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

