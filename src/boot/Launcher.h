#pragma once
// The component that turns the started engine into a booting game. The root
// component adds it to its own persistent object. On its first frame it
// loads the language and external-services configuration, starts the crash
// reporter when configured, applies the hot-fix patches, creates the memory
// manager and the swipe module, tells the SDK "SplashBegin" and starts the
// boot state machine: tips, update, init, game run.
#include "core/Fsm.h"

#include "engine/core/Component.h"

#include <memory>

namespace Client::Library {

class Launcher : public engine::Component {
public:
    // The live launcher (null when none).
    static Launcher* instance();
    // Once at start-up, before the first scene: the frame-loop stages of the
    // async library (routines, waits, worker results) join the frame loop.
    static void InitializePlayerLoop();

    void awake() override;
    void start() override;
    void onDestroy() override;
    void Init();
    void StartCrashReporter();

    bool Started() const { return m_started; }
    // The boot state machine (null before Init).
    const std::shared_ptr<Fsm::IFsm<Launcher>>& BootFsm() const { return m_fsm; }

private:
    bool m_started = false;
    std::shared_ptr<Fsm::IFsm<Launcher>> m_fsm;
};

} // namespace Client::Library
