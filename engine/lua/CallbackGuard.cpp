/*
 * Writes a caught exception to the error log, worded by describeException.
 */
#include "engine/lua/CallbackGuard.h"

#include "engine/core/Log.h"

namespace engine::lua {

void CallbackGuard::logError(const std::string& where, std::exception_ptr error) {
    Log::error(where + ": " + describeException(error).message);
}

} // namespace engine::lua
