#pragma once
// Singleton facade of the state-machine manager: every manager operation
// under the same name, forwarded. Ticks nothing itself.
#include "core/IFsmManager.h"
#include "core/Singleton.h"

#include <memory>

namespace Client::Library::Fsm {

class FsmComponent : public Base::Singleton<FsmComponent>, public IFsmManager {
public:
    // Gets the manager module (created and queued for registration).
    void Initialize() override;

    int Count() const override { return m_fsmManager ? m_fsmManager->Count() : 0; }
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

    const std::shared_ptr<IFsmManager>& Manager() const { return m_fsmManager; }

protected:
    std::shared_ptr<FsmBase> FindFsm(const std::string& _fullName) override;
    void AddFsm(const std::string& _fullName, std::shared_ptr<FsmBase> _fsm) override;
    bool DestroyByFullName(const std::string& _fullName) override;

private:
    // Forwards the protected hooks of another manager.
    struct Access : IFsmManager {
        static std::shared_ptr<FsmBase> find(IFsmManager& m, const std::string& n) {
            return (m.*(&Access::FindFsm))(n);
        }
        static void add(IFsmManager& m, const std::string& n, std::shared_ptr<FsmBase> f) {
            (m.*(&Access::AddFsm))(n, std::move(f));
        }
        static bool destroy(IFsmManager& m, const std::string& n) { return (m.*(&Access::DestroyByFullName))(n); }
    };

    std::shared_ptr<IFsmManager> m_fsmManager;
};

} // namespace Client::Library::Fsm
