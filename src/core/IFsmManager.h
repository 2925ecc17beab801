#pragma once
// The state-machine manager's interface. Machines are found by their full
// name: the owner class's full name, plus "." and the machine name when set.
#include "core/Fsm.h"
#include "core/FsmUtility.h"

#include <memory>
#include <string>
#include <vector>

namespace Client::Library::Fsm {

class IFsmManager {
public:
    virtual ~IFsmManager() = default;

    virtual int Count() const = 0;

    template <typename T>
    bool HasFsm() {
        return HasFsm<T>(std::string());
    }
    virtual bool HasFsm(const ClassType& _ownerType) = 0;
    template <typename T>
    bool HasFsm(const std::string& _name) {
        return FindFsm(FsmUtility::GetFullName<T>(_name)) != nullptr;
    }
    virtual bool HasFsm(const ClassType& _ownerType, const std::string& _name) = 0;

    template <typename T>
    std::shared_ptr<IFsm<T>> GetFsm() {
        return GetFsm<T>(std::string());
    }
    virtual std::shared_ptr<FsmBase> GetFsm(const ClassType& _ownerType) = 0;
    template <typename T>
    std::shared_ptr<IFsm<T>> GetFsm(const std::string& _name) {
        return std::dynamic_pointer_cast<IFsm<T>>(FindFsm(FsmUtility::GetFullName<T>(_name)));
    }
    virtual std::shared_ptr<FsmBase> GetFsm(const ClassType& _ownerType, const std::string& _name) = 0;
    virtual std::vector<std::shared_ptr<FsmBase>> GetAllFsms() = 0;

    // Builds and adds a machine; nothing (after an error log) when its full
    // name is taken. The states may also be passed as a list.
    template <typename T>
    std::shared_ptr<IFsm<T>> CreateFsm(T* _owner, const std::vector<std::shared_ptr<FsmState<T>>>& _states) {
        return CreateFsm<T>(std::string(), _owner, _states);
    }
    template <typename T>
    std::shared_ptr<IFsm<T>> CreateFsm(const std::string& _name, T* _owner,
                                       const std::vector<std::shared_ptr<FsmState<T>>>& _states) {
        std::string fullName = FsmUtility::GetFullName<T>(_name);
        if (FindFsm(fullName)) {
            VESKUtility::LogUtils::LogError(engine::format("Already exist FSM '{0}'.", fullName));
            return nullptr;
        }
        auto fsm = std::make_shared<Fsm<T>>(_name, _owner, _states);
        AddFsm(fullName, fsm);
        return fsm;
    }
    template <typename T, typename... S>
    std::shared_ptr<IFsm<T>> CreateFsm(T* _owner, const std::shared_ptr<S>&... _states) {
        return CreateFsm<T>(std::string(), _owner, std::vector<std::shared_ptr<FsmState<T>>>{_states...});
    }
    template <typename T, typename... S>
    std::shared_ptr<IFsm<T>> CreateFsm(const std::string& _name, T* _owner, const std::shared_ptr<S>&... _states) {
        return CreateFsm<T>(_name, _owner, std::vector<std::shared_ptr<FsmState<T>>>{_states...});
    }

    template <typename T>
    bool DestroyFsm() {
        return DestroyFsm<T>(std::string());
    }
    virtual bool DestroyFsm(const ClassType& _ownerType) = 0;
    template <typename T>
    bool DestroyFsm(const std::string& _name) {
        return DestroyByFullName(FsmUtility::GetFullName<T>(_name));
    }
    virtual bool DestroyFsm(const ClassType& _ownerType, const std::string& _name) = 0;
    template <typename T>
    bool DestroyFsm(IFsm<T>* _fsm) {
        return DestroyFsm(dynamic_cast<FsmBase*>(_fsm));
    }
    template <typename T>
    bool DestroyFsm(const std::shared_ptr<IFsm<T>>& _fsm) {
        return DestroyFsm<T>(_fsm.get());
    }
    virtual bool DestroyFsm(FsmBase* _fsm) = 0;

protected:
    virtual std::shared_ptr<FsmBase> FindFsm(const std::string& _fullName) = 0;
    virtual void AddFsm(const std::string& _fullName, std::shared_ptr<FsmBase> _fsm) = 0;
    virtual bool DestroyByFullName(const std::string& _fullName) = 0;
};

} // namespace Client::Library::Fsm
