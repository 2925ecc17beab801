#pragma once
// The boot's first component, added to the root's scene object by
// VESKBaseComponent::GameStart. It loads the language and external-service
// configuration and starts the boot state machine; those services arrive
// with the boot sequence, so for now it only marks that the boot began.
#include "engine/core/Component.h"

namespace Client::Library {

class Launcher : public engine::Component {
public:
    void start() override;
    bool Started() const { return m_started; }

private:
    bool m_started = false;
};

} // namespace Client::Library
