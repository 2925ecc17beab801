#include "core/Launcher.h"

#include "engine/core/Log.h"

namespace Client::Library {

void Launcher::start() {
    m_started = true;
    engine::Log::info("Launcher started");
}

} // namespace Client::Library
