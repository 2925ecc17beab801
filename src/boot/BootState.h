#pragma once
// Shared pieces of the boot states: the state base of the launcher's
// machine, scene loads that continue once the scene is in, and a liveness
// token that callbacks of services hold so that a callback outliving its
// state does nothing.
#include "boot/EVESKStateType.h"
#include "boot/Launcher.h"
#include "core/Fsm.h"

#include <functional>
#include <memory>
#include <string>

namespace Client::Library::Boot {

using BootFsm = Fsm::IFsm<Launcher>;

class BootState : public Fsm::FsmState<Launcher> {
public:
    explicit BootState(EVESKStateType _type) : Fsm::FsmState<Launcher>(_type) {}

protected:
    // A callback that runs fn unless this state object is gone.
    std::function<void()> Guarded(std::function<void()> fn) const {
        std::weak_ptr<int> alive = m_alive;
        return [alive, fn = std::move(fn)] {
            if (alive.lock() && fn) fn();
        };
    }
    std::weak_ptr<int> Alive() const { return m_alive; }

private:
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Registers the boot's scenes ("InitScene", "Game") when nobody did.
void EnsureBootScenes();
// Loads the scene and calls _onLoaded in the frame after it is in; false
// (nothing called) for a scene that cannot be loaded.
bool LoadSceneAsync(const std::string& _name, std::function<void()> _onLoaded);

} // namespace Client::Library::Boot

namespace Client::Library::Boot {
// One line of the boot's progress in the engine log ("[boot] <step>").
void BootStep(const std::string& _step);
} // namespace Client::Library::Boot
