#pragma once
// Test support for framework code: a fresh engine plus an empty module registry.
#include "support/engine/EngineFixture.h"

#include "core/VESKBaseComponent.h"

namespace vesk::testing {

class FrameworkTest : public EngineTest {
protected:
    FrameworkTest() { Client::Library::Base::VESKBaseComponent::ResetRegistry(); }
    ~FrameworkTest() override {
        resetEngineState();
        Client::Library::Base::VESKBaseComponent::ResetRegistry();
    }
};

} // namespace vesk::testing
