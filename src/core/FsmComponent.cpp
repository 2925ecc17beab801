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
