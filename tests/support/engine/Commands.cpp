/*
 * Runs shell command lines through the child-process runner, one function giving the exit status
 * and the other the output.
 */
#include "support/engine/Commands.h"

#include "support/engine/ChildProcess.h"

namespace vesk::testing {

namespace {
constexpr double kCommandSeconds = 600;
}

int runCommand(const std::string& command) {
    ChildProcess::Options options;
    options.captureOutput = false;
    const int code = runProcess({"/bin/sh", "-c", command}, nullptr, kCommandSeconds, options);
    // A time-out (-2) is folded into -1, so callers cannot tell it from a signal.
    return code == -2 ? -1 : code;
}

std::string commandOutput(const std::string& command) {
    ChildProcess::Options options;
    options.mergeStderr = false;
    ChildProcess sh;
    // A shell that cannot start gives the same result as a command that prints nothing.
    if (!sh.start({"/bin/sh", "-c", command}, options)) return "";
    sh.readToEnd(kCommandSeconds);
    return sh.output();
}

} // namespace vesk::testing
