#pragma once
// Singleton bases of the framework's services.
//   Singleton<T>            plain object, registered as a module
//   SingletonComponent<T>   component on a persistent scene object, registered as a module
//   SingletonBehaviour<T>   component on its own persistent scene object (not a module)
//   SingletonScriptable<T>  in-memory data asset (not a module)
// A derived class T passes itself (CRTP) and keeps a public parameterless
// constructor. Main thread only.
#include "core/IGameModule.h"
#include "core/LogUtils.h"
#include "core/VESKBaseComponent.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/runtime/Application.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

namespace Client::Library::Base {

// Short class name of T ("AudioManager").
template <typename T>
std::string SingletonTypeName() {
    return ShortClassNameOf(std::type_index(typeid(T)));
}
// Namespace-qualified class name of T ("Client.Library.AudioManager").
template <typename T>
std::string SingletonFullName() {
    return ClassNameOf(std::type_index(typeid(T)));
}

template <typename T>
class Singleton : public IGameModule {
public:
    static std::shared_ptr<T> Instance() { return Create(); }
    static bool Inited() { return m_inited; }
    static bool Destroyed() { return m_destroyed; }

    // With arguments, T is built with the constructor that takes them; when
    // T has none, with its parameterless constructor.
    template <typename... Args>
    static std::shared_ptr<T> Create(Args&&... _args) {
        using VESKUtility::LogUtils;
        if (m_instance) return m_instance;
        if (m_destroyed) {
            LogUtils::LogError("Singleton has destroyed!!");
            return nullptr;
        }
        if constexpr (sizeof...(Args) > 0 && std::is_constructible_v<T, Args&&...>) {
            m_instance = std::make_shared<T>(std::forward<Args>(_args)...);
        } else {
            if constexpr (sizeof...(Args) > 0)
                LogUtils::LogWarning("The Singleton " + SingletonTypeName<T>() +
                                     " you want to Create with params was Not Correct !! Created with No Params ...");
            m_instance = std::make_shared<T>();
        }
        if (m_instance) {
            m_instance->Initialize();
            IGameModuleExtention::RegisterComponent<T>(m_instance);
            m_inited = true;
        }
        return m_instance;
    }

    static void DestroySingleton(bool _dontCreate = false) {
        using VESKUtility::LogUtils;
        if (!m_instance) {
            LogUtils::LogError("null~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
            return;
        }
        auto inst = m_instance;
        inst->OnShutdown();
        LogUtils::Log("[Shutdown]__" + inst->ModuleText());
        IGameModuleExtention::UnRegisterComponent<T>(inst);
        m_instance.reset();
        m_inited = false;
        if (_dontCreate) m_destroyed = true;
    }

    virtual void Initialize() = 0;

    // Forgets the singleton (tests only).
    static void ResetSingletonForTests() {
        m_instance.reset();
        m_inited = false;
        m_destroyed = false;
    }

protected:
    static inline std::shared_ptr<T> m_instance;
    static inline bool m_inited = false;
    static inline bool m_destroyed = false;
};

template <typename T>
class SingletonComponent : public engine::Component, public IGameModule {
public:
    static T* Instance() { return Create(nullptr, nullptr); }
    static bool Inited() { return m_inited; }
    static bool Destroyed() { return m_destroyed; }

    static T* Create(engine::Transform* _parent = nullptr, engine::SceneObject* _attachTag = nullptr) {
        using VESKUtility::LogUtils;
        if (T* inst = m_instance.get()) {
            if (_parent) inst->transform()->setParent(_parent, true);
            return inst;
        }
        if (m_destroyed) {
            LogUtils::LogError("Singleton has destroyed!!");
            return nullptr;
        }
        auto found = engine::World::instance().findObjectsOfType<T>();
        if (!found.empty()) {
            m_instance.reset(found.front());
            if (found.size() > 1) LogUtils::LogError("More than 1!");
            return m_instance.get();
        }
        engine::SceneObject* go = _attachTag;
        if (!go) go = engine::SceneObject::create("[" + SingletonTypeName<T>() + "]");
        T* comp = go->getComponent<T>();
        if (!comp) comp = go->addComponent<T>();
        if (_parent) go->transform()->setParent(_parent, true);
        if (!m_instance) m_instance.reset(comp);
        _Init(go);
        return m_instance.get();
    }

    static void DestroySingleton() {
        using VESKUtility::LogUtils;
        T* inst = m_instance.get();
        if (!inst) {
            LogUtils::LogError("null~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
            return;
        }
        inst->OnShutdown();
        LogUtils::Log("[Shutdown]__" + inst->ModuleText());
        IGameModuleExtention::UnRegisterComponent<IGameModule>(asModule(inst));
        engine::destroy(inst->sceneObject());
        m_inited = false;
        m_destroyed = true;
    }

    virtual void Initialize() = 0;

    std::string ModuleText() const override { return engine::Component::toString(); }

    // Creation step. Derived classes that override awake call this first.
    void awake() override {
        T* self = static_cast<T*>(this);
        if (T* cur = m_instance.get(); cur && cur != self) {
            engine::destroy(sceneObject());
            return;
        }
        if (m_inited) return;
        m_instance.reset(self);
        _Init(sceneObject());
    }

    // Destruction step. Derived classes that override onDestroy call this.
    void onDestroy() override {
        if (m_instance.get() == static_cast<T*>(this) && !m_destroyed) DestroySingleton();
    }

    static void ResetSingletonForTests() {
        m_instance.reset();
        m_inited = false;
        m_destroyed = false;
    }

protected:
    static void _Init(engine::SceneObject* _go) {
        if (m_inited) return;
        T* inst = m_instance.get();
        if (!inst) return;
        inst->Initialize();
        IGameModuleExtention::RegisterComponent<IGameModule>(asModule(inst));
        m_inited = true;
        if (engine::Application::isPlaying() && _go) engine::dontDestroyOnLoad(_go);
    }
    static std::shared_ptr<IGameModule> asModule(T* inst) {
        auto* so = inst->sceneObject();
        auto sp = so ? so->sharedComponent(inst) : nullptr;
        return std::dynamic_pointer_cast<IGameModule>(sp);
    }

    static inline engine::Ref<T> m_instance;
    static inline bool m_inited = false;
    static inline bool m_destroyed = false;
};

template <typename T>
class MultiObjectsOfSingletonBehaviourCreated : public std::runtime_error {
public:
    MultiObjectsOfSingletonBehaviourCreated()
        : std::runtime_error("Multi objects of Singleton Behaviour " + SingletonFullName<T>() + " has been Created.") {}

    static void Check() {
        if (engine::Application::isEditor()) return;
        auto all = engine::World::instance().findObjectsOfType<T>(true);
        if (all.size() >= 2)
            VESKUtility::LogUtils::LogError("Multi objects of singleton behaviour type " + SingletonFullName<T>() +
                                            " has been created.Count:" + std::to_string(all.size()));
    }
};

} // namespace Client::Library::Base

namespace Client::Library {

template <typename T>
class SingletonBehaviour : public engine::Component {
public:
    static T* instance() {
        if (!_instance && !_instanced) {
            engine::SceneObject* go = engine::SceneObject::create(
                engine::format("__{0}", Base::SingletonTypeName<T>()));
            T* comp = go->getComponent<T>();
            if (!comp) comp = go->addComponent<T>();
            _instance.reset(comp);
            _instanced = true;
        }
        return _instance.get();
    }

    virtual void Clear() {}
    virtual void AfterAwake() {}

    void awake() override {
        Base::MultiObjectsOfSingletonBehaviourCreated<T>::Check();
        engine::dontDestroyOnLoad(sceneObject());
        AfterAwake();
    }
    void onDestroy() override {
        _instance.reset();
        _instanced = false;
    }

    static void ResetSingletonForTests() {
        _instance.reset();
        _instanced = false;
    }

protected:
    static inline engine::Ref<T> _instance;
    static inline bool _instanced = false;
};

template <typename T>
class SingletonScriptable : public engine::Object {
public:
    static T* instance() {
        Init();
        return _instance.get();
    }
    static void Init() {
        if (!_instance || _instance->isDestroyed()) {
            _instance = std::make_shared<T>();
            _instance->AfterCreate();
        }
    }

    // Destruction handler.
    void onDestroy() override = 0;
    virtual void AfterCreate() {}
    virtual void Clear() {}

    static void ResetSingletonForTests() { _instance.reset(); }

protected:
    static inline std::shared_ptr<T> _instance;
};

} // namespace Client::Library
