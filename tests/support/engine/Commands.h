#pragma once
// Shell commands of the tests, for real tools as peers (zip, md5sum,
// openssl, python3 ...). Each is bounded: one that runs longer than ten
// minutes is killed.
#include <string>

namespace vesk::testing {

// Runs a command through /bin/sh; its output goes where the test's goes.
// Returns its exit status (-1 when a signal ended it).
int runCommand(const std::string& command);
// Runs a command and returns its standard output (standard error goes
// where the test's goes).
std::string commandOutput(const std::string& command);

} // namespace vesk::testing
