#pragma once
// Relays the application's focus, pause and quit notifications and the
// release of the back key (the escape key) to four callbacks that Lua sets. A
// callback that throws is logged; the others still run on later
// notifications. Main thread only.
#include "core/Delegates.h"
#include "core/Singleton.h"

namespace Client::Library {

class ApplicationHelper : public Base::SingletonComponent<ApplicationHelper> {
public:
    BoolAction ApplicationFocus;
    BoolAction ApplicationPause;
    EmptyAction ApplicationQuit;
    EmptyAction ApplicationBack;

    // With toSubscribe the four callbacks are stored (null clears one);
    // without, all four are cleared whatever is passed.
    void SetListeners(bool toSubscribe, BoolAction onApplicationFocus, BoolAction onApplicationPause,
                      EmptyAction onApplicationQuit, EmptyAction onApplicationBack);

    void Initialize() override {}

    // Engine notifications.
    void OnApplicationFocus(bool focus);
    void OnApplicationPause(bool pause);
    void OnApplicationQuit();

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void unsubscribe();
    int m_focusId = 0;
    int m_pauseId = 0;
    int m_quitId = 0;
};

} // namespace Client::Library
