/*
 * Runs the devserver through a shell that execs it, so the child is the server itself.
 */
#include "Devserver.h"

namespace boot_test {

Devserver::Devserver(const std::string& args) {
    vesk::testing::ChildProcess::Options options;
    options.mergeStderr = false;
    m_process.start({"/bin/sh", "-c", "exec '" + std::string(VESK_DEVSERVER) + "' " + args}, options);
}

} // namespace boot_test
