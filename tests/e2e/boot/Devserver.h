#pragma once
// The devserver as a process on loopback, with its output on a pipe; its
// ports read from the lines it prints; killed and reaped at the end.
#include "support/engine/ChildProcess.h"

#include <string>

namespace boot_test {

class Devserver {
public:
    // args: the devserver's command line as a shell would split it.
    explicit Devserver(const std::string& args = "--host 127.0.0.1 --port 0");
    Devserver(const Devserver&) = delete;
    Devserver& operator=(const Devserver&) = delete;
    // Waits (at most 30 s) for "<name> port N" and returns N; 0 when it never came.
    int port(const std::string& name) { return vesk::testing::waitForPortLine(m_process, name, 30); }
    void stop() { m_process.kill(); }

private:
    vesk::testing::ChildProcess m_process;
};

} // namespace boot_test
