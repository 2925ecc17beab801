#include "core/FsmManager.h"

#include "core/LogUtils.h"

namespace Client::Library::Fsm {

using VESKUtility::LogUtils;

void FsmManager::ModuleUpdate(float _elapseSeconds, float _realElapseSeconds) {
    m_tempFsms.clear();
    if (m_fsms.empty()) return;
    // A copy, so states may create or destroy machines during the pass.
    for (auto& [name, fsm] : m_fsms) m_tempFsms.push_back(fsm);
    auto pass = m_tempFsms;
    for (auto& fsm : pass)
        if (!fsm->IsDestroyed()) fsm->Update(_elapseSeconds, _realElapseSeconds);
}

void FsmManager::OnShutdown() {
    auto all = m_fsms;
    for (auto& [name, fsm] : all) fsm->Shutdown();
    m_fsms.clear();
    m_tempFsms.clear();
}

std::shared_ptr<FsmBase> FsmManager::FindFsm(const std::string& _fullName) {
    for (auto& [name, fsm] : m_fsms)
        if (name == _fullName) return fsm;
    return nullptr;
}

void FsmManager::AddFsm(const std::string& _fullName, std::shared_ptr<FsmBase> _fsm) {
    m_fsms.emplace_back(_fullName, std::move(_fsm));
}

bool FsmManager::DestroyByFullName(const std::string& _fullName) {
    for (auto it = m_fsms.begin(); it != m_fsms.end(); ++it) {
        if (it->first != _fullName) continue;
        auto fsm = it->second;
        fsm->Shutdown();
        // Shutdown may have changed the list: look the entry up again.
        for (auto jt = m_fsms.begin(); jt != m_fsms.end(); ++jt)
            if (jt->second == fsm) {
                m_fsms.erase(jt);
                break;
            }
        return true;
    }
    return false;
}

bool FsmManager::HasFsm(const ClassType& _ownerType) { return HasFsm(_ownerType, std::string()); }

bool FsmManager::HasFsm(const ClassType& _ownerType, const std::string& _name) {
    if (!_ownerType.valid()) {
        LogUtils::LogError("Owner type is invalid.");
        return false;
    }
    return FindFsm(FsmUtility::GetFullName(_ownerType, _name)) != nullptr;
}

std::shared_ptr<FsmBase> FsmManager::GetFsm(const ClassType& _ownerType) { return GetFsm(_ownerType, std::string()); }

std::shared_ptr<FsmBase> FsmManager::GetFsm(const ClassType& _ownerType, const std::string& _name) {
    if (!_ownerType.valid()) {
        LogUtils::LogError("Owner type is invalid.");
        return nullptr;
    }
    return FindFsm(FsmUtility::GetFullName(_ownerType, _name));
}

std::vector<std::shared_ptr<FsmBase>> FsmManager::GetAllFsms() {
    std::vector<std::shared_ptr<FsmBase>> out;
    for (auto& [name, fsm] : m_fsms) out.push_back(fsm);
    return out;
}

bool FsmManager::DestroyFsm(const ClassType& _ownerType) { return DestroyFsm(_ownerType, std::string()); }

bool FsmManager::DestroyFsm(const ClassType& _ownerType, const std::string& _name) {
    if (!_ownerType.valid()) {
        LogUtils::LogError("Owner type is invalid.");
        return false;
    }
    return DestroyByFullName(FsmUtility::GetFullName(_ownerType, _name));
}

bool FsmManager::DestroyFsm(FsmBase* _fsm) {
    if (!_fsm) {
        LogUtils::LogError("FSM is invalid.");
        return false;
    }
    return DestroyByFullName(FsmUtility::GetFullName(_fsm->OwnerType(), _fsm->Name()));
}

} // namespace Client::Library::Fsm
