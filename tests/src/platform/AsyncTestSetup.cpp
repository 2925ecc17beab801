// Every test starts with an empty scheduler.
#include "engine/async/Scheduler.h"
#include "support/EngineFixture.h"

namespace {
const bool registered = [] {
    vesk::testing::addResetHook([] { engine::async::Scheduler::instance().reset(); });
    return true;
}();
} // namespace
