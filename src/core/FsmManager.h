#pragma once
// The module that holds every state machine and ticks them once per frame.
// Machines survive a framework restart; shutdown ends them all.
#include "core/IFsmManager.h"
#include "core/IGameModule.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library::Fsm {

class FsmManager : public Base::IGameModule, public IFsmManager {
public:
    int Priority() const override { return 60; }
    int ShutDownPriority() const override { return -1; }
    bool EnableUpdate() const override { return true; }

    void ModuleUpdate(float _elapseSeconds, float _realElapseSeconds) override;
    void OnShutdown() override;

    int Count() const override { return static_cast<int>(m_fsms.size()); }
    using IFsmManager::DestroyFsm;
    using IFsmManager::GetFsm;
    using IFsmManager::HasFsm;
    bool HasFsm(const ClassType& _ownerType) override;
    bool HasFsm(const ClassType& _ownerType, const std::string& _name) override;
    std::shared_ptr<FsmBase> GetFsm(const ClassType& _ownerType) override;
    std::shared_ptr<FsmBase> GetFsm(const ClassType& _ownerType, const std::string& _name) override;
    std::vector<std::shared_ptr<FsmBase>> GetAllFsms() override;
    bool DestroyFsm(const ClassType& _ownerType) override;
    bool DestroyFsm(const ClassType& _ownerType, const std::string& _name) override;
    bool DestroyFsm(FsmBase* _fsm) override;

protected:
    std::shared_ptr<FsmBase> FindFsm(const std::string& _fullName) override;
    void AddFsm(const std::string& _fullName, std::shared_ptr<FsmBase> _fsm) override;
    bool DestroyByFullName(const std::string& _fullName) override;

private:
    std::vector<std::pair<std::string, std::shared_ptr<FsmBase>>> m_fsms; // by full name, in creation order
    std::vector<std::shared_ptr<FsmBase>> m_tempFsms;
};

} // namespace Client::Library::Fsm
