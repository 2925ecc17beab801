#pragma once
// Third boot state: patches again, the screen scale, the bundle
// configuration, the asset map, the four script bundles and the public
// atlas group, then the scene "Game" and the game-run state. Each step's
// result is checked: a failure is logged and shows the start-up error panel,
// whose retry runs the chain again.
#include "boot/BootState.h"

#include <functional>
#include <string>
#include <vector>

namespace Client::Library {

class VESKInitState : public Boot::BootState {
public:
    static const std::vector<std::string>& LuaBundles();
    // The in-app string the error panel shows when a step fails.
    static constexpr const char* INIT_ERROR_TEXT = "__STR_INIT_ERROR";

    VESKInitState() : BootState(EVESKStateType::VESKInitState) {}
    void OnEnter(Boot::BootFsm* _fsm) override;
    void InitGame(std::function<void()> _action);

private:
    void Start();
    void Retry();
    void Fail(const std::string& _step, const std::string& _why);
    Boot::BootFsm* m_fsm = nullptr;
    int m_run = 0; // a retry starts a new run; answers of an older one are dropped
};

} // namespace Client::Library
