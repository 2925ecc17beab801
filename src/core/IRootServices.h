#pragma once
// What the root component calls in the layers above the core: its start
// step loads the app configuration and adds the launcher, and a low-memory
// report from the system frees memory. The boot installs its implementation
// when the framework library is loaded (src/boot/RootServices.cpp); while
// none is installed these calls do nothing.
#include "core/Installable.h"

namespace engine {
class SceneObject;
}

namespace Client::Library::Base {

class IRootServices : public Installable<IRootServices> {
public:
    virtual ~IRootServices() = default;
    // Loads the app configuration; a failure propagates to the start step.
    virtual void LoadAppConfig() = 0;
    // Adds the launcher to the root component's scene object.
    virtual void AddLauncher(engine::SceneObject& _root) = 0;
    // Frees memory after the system reported that it runs low.
    virtual void FreeMemory() = 0;
};

} // namespace Client::Library::Base
