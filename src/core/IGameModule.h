#pragma once
// Contract of a framework module ticked, restarted and shut down by the root
// component's registry.
#include <string>
#include <typeindex>

namespace Client::Library::Base {

class IGameModule {
public:
    virtual ~IGameModule() = default;

    // Higher values are ticked first.
    virtual int Priority() const { return 0; }
    // Lower values shut down first.
    virtual int ShutDownPriority() const { return 0; }
    // Lower values restart first.
    virtual int RestartPriority() const { return 0; }
    // When false the module is skipped in all three per-frame passes.
    virtual bool EnableUpdate() const { return false; }
    // When false the module is skipped by Restart.
    virtual bool EnableRestart() const { return false; }

    virtual void ModuleUpdate(float _elapseSeconds, float _realElapseSeconds) {
        (void)_elapseSeconds;
        (void)_realElapseSeconds;
    }
    virtual void ModuleLateUpdate(float _elapseSeconds, float _realElapseSeconds) {
        (void)_elapseSeconds;
        (void)_realElapseSeconds;
    }
    virtual void ModuleFixedUpdate(float _elapseSeconds, float _realElapseSeconds) {
        (void)_elapseSeconds;
        (void)_realElapseSeconds;
    }
    virtual void OnShutdown() {}
    virtual void OnRestart() {}

    // Text form used in logs: the module's namespace-qualified class name
    // (components add their object's name).
    virtual std::string ModuleText() const;
};

// Namespace-qualified name of a module's concrete class ("Client.Library.TimeManager").
std::string ModuleClassName(const IGameModule& module);
// Same, for a class known by its type.
std::string ClassNameOf(std::type_index type);
// Class name without its namespace ("TimeManager").
std::string ShortClassNameOf(std::type_index type);

} // namespace Client::Library::Base
