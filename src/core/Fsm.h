#pragma once
// The finite-state machine: states of an owner of type T, keyed by their
// concrete class and optionally by an enum value. Main thread only.
//
//   class Idle : public FsmState<Launcher> { void OnEnter(IFsm<Launcher>* fsm) override { ... } };
//   auto fsm = FsmComponent::Instance()->CreateFsm(launcher, std::make_shared<Idle>(), ...);
//   fsm->Start<Idle>();                 // states move on with their ChangeState
#include "core/FsmUtility.h"
#include "core/LogUtils.h"

#include "engine/core/Format.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library::Fsm {

template <typename T>
class IFsm;
template <typename T>
class Fsm;

// The failure of the unsupported int variants of Start, HasState and GetState.
class NotImplementedException : public std::logic_error {
public:
    NotImplementedException() : std::logic_error("The method or operation is not implemented.") {}
};

template <typename T>
class FsmState {
public:
    FsmState() = default;
    template <typename E>
    requires std::is_enum_v<E>
    explicit FsmState(E _enum) : m_enumType(_enum) {}
    explicit FsmState(int _stateType) : m_stateType(_stateType) {}
    virtual ~FsmState() = default;

    const FsmEnum& EnumType() const { return m_enumType; }
    int StateType() const { return m_stateType; }

    virtual void OnInit(IFsm<T>* _fsm) { (void)_fsm; }
    virtual void OnEnter(IFsm<T>* _fsm) { (void)_fsm; }
    virtual void OnUpdate(IFsm<T>* _fsm, float _elapseSeconds, float _realElapseSeconds) {
        (void)_fsm;
        (void)_elapseSeconds;
        (void)_realElapseSeconds;
    }
    virtual void OnLeave(IFsm<T>* _fsm, bool _isShutdown) {
        (void)_fsm;
        (void)_isShutdown;
    }
    virtual void OnDestroy(IFsm<T>* _fsm) { (void)_fsm; }

protected:
    template <typename TState>
    void ChangeState(IFsm<T>* _fsm) {
        ChangeState(_fsm, ClassType::Of<TState>());
    }
    void ChangeState(IFsm<T>* _fsm, const ClassType& _stateType);
    void ChangeState(IFsm<T>* _fsm, const FsmEnum& _enum);
    template <typename E>
    requires std::is_enum_v<E>
    void ChangeState(IFsm<T>* _fsm, E _enum) { ChangeState(_fsm, FsmEnum(_enum)); }

    FsmEnum m_enumType;
    int m_stateType = 0;
};

template <typename T>
class IFsm {
public:
    using StatePtr = std::shared_ptr<FsmState<T>>;
    virtual ~IFsm() = default;

    virtual std::string Name() const = 0;
    virtual T* Owner() const = 0;
    virtual int FsmStateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual StatePtr CurrentState() const = 0;
    virtual float CurrentStateTime() const = 0;

    template <typename TState>
    void Start() {
        StartByName(ClassType::Of<TState>().FullName());
    }
    virtual void Start(const ClassType& _stateType) = 0;
    virtual void Start(const FsmEnum& _enum) = 0;
    virtual void Start(int _stateType) = 0;
    template <typename E>
    requires std::is_enum_v<E>
    void Start(E _enum) { Start(FsmEnum(_enum)); }

    template <typename TState>
    bool HasState() const {
        return GetStateByName(ClassType::Of<TState>().FullName()) != nullptr;
    }
    virtual bool HasState(const ClassType& _stateType) const = 0;
    virtual bool HasState(int _stateType) const = 0;

    template <typename TState>
    std::shared_ptr<TState> GetState() const {
        return std::dynamic_pointer_cast<TState>(GetStateByName(ClassType::Of<TState>().FullName()));
    }
    virtual StatePtr GetState(const ClassType& _stateType) const = 0;
    virtual StatePtr GetState(const FsmEnum& _enum) const = 0;
    virtual StatePtr GetState(int _stateType) const = 0;
    template <typename E>
    requires std::is_enum_v<E> StatePtr GetState(E _enum)
    const { return GetState(FsmEnum(_enum)); }
    virtual std::vector<StatePtr> GetAllStates() const = 0;

protected:
    virtual void StartByName(const std::string& _fullName) = 0;
    virtual StatePtr GetStateByName(const std::string& _fullName) const = 0;
};

class FsmBase {
public:
    explicit FsmBase(std::string _name) : m_name(std::move(_name)) {}
    virtual ~FsmBase() = default;
    FsmBase(const FsmBase&) = delete;
    FsmBase& operator=(const FsmBase&) = delete;

    virtual std::string Name() const { return m_name; }
    virtual ClassType OwnerType() const = 0;
    virtual int FsmStateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    // Class full name of the current state ("" when none).
    virtual std::string CurrentStateName() const = 0;
    virtual float CurrentStateTime() const = 0;
    virtual void Update(float _elapseSeconds, float _realElapseSeconds) = 0;
    virtual void Shutdown() = 0;

protected:
    std::string m_name;
};

template <typename T>
class Fsm : public FsmBase, public IFsm<T> {
public:
    using StatePtr = std::shared_ptr<FsmState<T>>;
    using IFsm<T>::Start;
    using IFsm<T>::HasState;
    using IFsm<T>::GetState;

    // Builds the machine: every state's OnInit runs, in the order given. An
    // absent name is the empty one.
    Fsm(std::string _name, T* _owner, const std::vector<StatePtr>& _states);

    std::string Name() const override { return m_name; }
    ClassType OwnerType() const override { return ClassType::Of<T>(); }
    T* Owner() const override { return m_owner; }
    int FsmStateCount() const override { return static_cast<int>(m_states.size()); }
    bool IsRunning() const override { return m_currentState != nullptr; }
    bool IsDestroyed() const override { return m_isDestroyed; }
    StatePtr CurrentState() const override { return m_currentState; }
    std::string CurrentStateName() const override { return m_currentState ? nameOf(*m_currentState) : std::string(); }
    float CurrentStateTime() const override { return m_currentStateTime; }
    std::string FullName() const { return FsmUtility::GetFullName<T>(m_name); }

    void Start(const ClassType& _stateType) override;
    void Start(const FsmEnum& _enum) override;
    void Start(int) override { throw NotImplementedException(); }
    bool HasState(const ClassType& _stateType) const override { return GetState(_stateType) != nullptr; }
    bool HasState(int) const override { throw NotImplementedException(); }
    StatePtr GetState(const ClassType& _stateType) const override;
    StatePtr GetState(const FsmEnum& _enum) const override;
    StatePtr GetState(int) const override { throw NotImplementedException(); }
    std::vector<StatePtr> GetAllStates() const override;

    // State changes, called through FsmState::ChangeState.
    void ChangeState(const ClassType& _stateType);
    void ChangeState(const FsmEnum& _enum);

    void Update(float _elapseSeconds, float _realElapseSeconds) override;
    void Shutdown() override;

protected:
    void StartByName(const std::string& _fullName) override;
    StatePtr GetStateByName(const std::string& _fullName) const override;

private:
    static std::string nameOf(const FsmState<T>& s) { return Base::ClassNameOf(std::type_index(typeid(s))); }
    void enter(const StatePtr& state);
    void changeTo(const StatePtr& target);
    // Type checks of the class-descriptor variants; false after the error log.
    static bool checkStateType(const ClassType& _stateType);

    T* m_owner = nullptr;
    std::vector<std::pair<std::string, StatePtr>> m_states; // in the order given
    std::vector<std::pair<FsmEnum, StatePtr>> m_enumMap;
    StatePtr m_currentState;
    float m_currentStateTime = 0;
    bool m_isDestroyed = false;
};

// ---- FsmState ----

template <typename T>
void FsmState<T>::ChangeState(IFsm<T>* _fsm, const ClassType& _stateType) {
    using VESKUtility::LogUtils;
    auto* fsm = dynamic_cast<Fsm<T>*>(_fsm);
    if (!fsm) {
        LogUtils::LogError("FSM is invalid.");
        return;
    }
    if (!_stateType.valid()) {
        LogUtils::LogError("State type is invalid.");
        return;
    }
    if (!_stateType.template IsSubclassOf<FsmState<T>>()) {
        LogUtils::LogError(engine::format("State type '{0}' is invalid.", _stateType.FullName()));
        return;
    }
    fsm->ChangeState(_stateType);
}

template <typename T>
void FsmState<T>::ChangeState(IFsm<T>* _fsm, const FsmEnum& _enum) {
    using VESKUtility::LogUtils;
    auto* fsm = dynamic_cast<Fsm<T>*>(_fsm);
    if (!fsm) {
        LogUtils::LogError("FSM is invalid.");
        return;
    }
    if (!_enum.valid()) {
        LogUtils::LogError("State enum is invalid.");
        return;
    }
    fsm->ChangeState(_enum);
}

// ---- Fsm ----

template <typename T>
Fsm<T>::Fsm(std::string _name, T* _owner, const std::vector<StatePtr>& _states) : FsmBase(std::move(_name)) {
    using VESKUtility::LogUtils;
    if (!_owner) {
        LogUtils::LogError("FSM owner is invalid.");
        return;
    }
    m_owner = _owner;
    if (_states.empty()) {
        LogUtils::LogError("FSM states is invalid.");
        return;
    }
    for (const StatePtr& state : _states) {
        if (!state) {
            LogUtils::LogError("FSM states is invalid.");
            return;
        }
        std::string key = nameOf(*state);
        if (GetStateByName(key)) {
            LogUtils::LogError(engine::format("FSM '{0}' state '{1}' is already exist.", FullName(), key));
            return;
        }
        m_states.emplace_back(key, state);
        if (state->EnumType().valid()) {
            bool taken = false;
            for (auto& [e, s] : m_enumMap)
                if (e == state->EnumType()) taken = true;
            if (taken) LogUtils::LogError(engine::format("EnumMap already has {0}", state->EnumType().ToString()));
            else m_enumMap.emplace_back(state->EnumType(), state);
        }
        state->OnInit(this);
    }
}

template <typename T>
bool Fsm<T>::checkStateType(const ClassType& _stateType) {
    using VESKUtility::LogUtils;
    if (!_stateType.valid()) {
        LogUtils::LogError("State type is invalid.");
        return false;
    }
    if (!_stateType.template IsSubclassOf<FsmState<T>>()) {
        LogUtils::LogError(engine::format("State type '{0}' is invalid.", _stateType.FullName()));
        return false;
    }
    return true;
}

template <typename T>
void Fsm<T>::enter(const StatePtr& state) {
    m_currentStateTime = 0;
    m_currentState = state;
    state->OnEnter(this);
}

template <typename T>
void Fsm<T>::Start(const ClassType& _stateType) {
    using VESKUtility::LogUtils;
    if (IsRunning()) {
        LogUtils::LogError("FSM is running, can not start again.");
        return;
    }
    if (!checkStateType(_stateType)) return;
    StatePtr state = GetStateByName(_stateType.FullName());
    if (!state) {
        LogUtils::LogError(engine::format("FSM '{0}' can not start state '{1}' which is not exist.", FullName(),
                                          _stateType.FullName()));
        return;
    }
    enter(state);
}

template <typename T>
void Fsm<T>::StartByName(const std::string& _fullName) {
    using VESKUtility::LogUtils;
    if (IsRunning()) {
        LogUtils::LogError("FSM is running, can not start again.");
        return;
    }
    StatePtr state = GetStateByName(_fullName);
    if (!state) {
        LogUtils::LogError(
            engine::format("FSM '{0}' can not start state '{1}' which is not exist.", FullName(), _fullName));
        return;
    }
    enter(state);
}

template <typename T>
void Fsm<T>::Start(const FsmEnum& _enum) {
    using VESKUtility::LogUtils;
    if (IsRunning()) {
        LogUtils::LogError("FSM is running, can not start again.");
        return;
    }
    if (!_enum.valid()) {
        LogUtils::LogError("State enum is invalid.");
        return;
    }
    StatePtr state;
    for (auto& [e, s] : m_enumMap)
        if (e == _enum) state = s;
    if (!state) {
        LogUtils::LogError(
            engine::format("FSM '{0}' can not start state '{1}' which is not exist.", FullName(), _enum.ToString()));
        return;
    }
    enter(state);
}

template <typename T>
typename Fsm<T>::StatePtr Fsm<T>::GetStateByName(const std::string& _fullName) const {
    for (auto& [key, s] : m_states)
        if (key == _fullName) return s;
    return nullptr;
}

template <typename T>
typename Fsm<T>::StatePtr Fsm<T>::GetState(const ClassType& _stateType) const {
    if (!checkStateType(_stateType)) return nullptr;
    return GetStateByName(_stateType.FullName());
}

template <typename T>
typename Fsm<T>::StatePtr Fsm<T>::GetState(const FsmEnum& _enum) const {
    if (!_enum.valid()) {
        VESKUtility::LogUtils::LogError("State enum is invalid.");
        return nullptr;
    }
    for (auto& [e, s] : m_enumMap)
        if (e == _enum) return s;
    return nullptr;
}

template <typename T>
std::vector<typename Fsm<T>::StatePtr> Fsm<T>::GetAllStates() const {
    std::vector<StatePtr> out;
    out.reserve(m_states.size());
    for (auto& [key, s] : m_states) out.push_back(s);
    return out;
}

template <typename T>
void Fsm<T>::changeTo(const StatePtr& target) {
    // The target is current before the old state's OnLeave runs.
    StatePtr old = m_currentState;
    m_currentState = target;
    old->OnLeave(this, false);
    m_currentStateTime = 0;
    StatePtr now = m_currentState;
    if (now) now->OnEnter(this);
}

template <typename T>
void Fsm<T>::ChangeState(const ClassType& _stateType) {
    using VESKUtility::LogUtils;
    if (!m_currentState) {
        LogUtils::LogError("Current state is invalid.");
        return;
    }
    if (!checkStateType(_stateType)) return;
    StatePtr target = GetStateByName(_stateType.FullName());
    if (!target) {
        LogUtils::LogError(engine::format("FSM '{0}' can not change state to '{1}' which is not exist.", FullName(),
                                          _stateType.FullName()));
        return;
    }
    changeTo(target);
}

template <typename T>
void Fsm<T>::ChangeState(const FsmEnum& _enum) {
    using VESKUtility::LogUtils;
    if (!m_currentState) {
        LogUtils::LogError("Current state is invalid.");
        return;
    }
    StatePtr target = GetState(_enum);
    if (!target) {
        if (_enum.valid())
            LogUtils::LogError(engine::format("FSM '{0}' can not change state to '{1}' which is not exist.", FullName(),
                                              _enum.ToString()));
        return;
    }
    changeTo(target);
}

template <typename T>
void Fsm<T>::Update(float _elapseSeconds, float _realElapseSeconds) {
    if (!m_currentState) return;
    m_currentStateTime += _elapseSeconds;
    StatePtr s = m_currentState;
    s->OnUpdate(this, _elapseSeconds, _realElapseSeconds);
}

template <typename T>
void Fsm<T>::Shutdown() {
    if (StatePtr s = m_currentState) {
        s->OnLeave(this, true);
        m_currentState = nullptr;
        m_currentStateTime = 0;
    }
    auto states = m_states;
    for (auto& [key, s] : states) s->OnDestroy(this);
    m_states.clear();
    m_enumMap.clear();
    m_isDestroyed = true;
}

} // namespace Client::Library::Fsm
