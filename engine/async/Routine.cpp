/*
 * Logs an error that escapes a routine's body, naming its component while the job still has its
 * owner, which the promise's destruction unlinks.
 */
#include "engine/async/Routine.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Log.h"

namespace engine::async {

void Routine::promise_type::unhandled_exception() noexcept {
    auto info = describeException(std::current_exception());
    std::string owner = Scheduler::instance().ownerText(m_job.get());
    std::string where = owner.empty() ? "  at routine" : "  at routine of " + owner;
    Log::exception(info.type, info.message, where);
}

} // namespace engine::async
