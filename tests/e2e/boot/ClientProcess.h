#pragma once
// vesk-client as a process whose output the test reads as it comes: on a
// pipe, or on a pseudo-terminal that is also its standard input, so the test
// can type keys as a player does. Signals can be sent; waits are bounded;
// the process is killed and reaped at the end.
#include <string>
#include <sys/types.h>

namespace boot_test {

class ClientProcess {
public:
    // args: the command line after the program, as shell words.
    explicit ClientProcess(const std::string& args, bool terminal = false);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Reads until the output holds text; false after `seconds` or at its end.
    bool waitFor(const std::string& text, int seconds = 60);
    // Types on the terminal.
    void type(const std::string& keys);
    void signal(int sig);
    // The exit status (128 + N when ended by signal N); -1 when it did not
    // end within `seconds` (it is killed then).
    int wait(int seconds = 120);
    const std::string& output() const { return m_text; }

private:
    // 1: read some, 0: nothing within the time, -1: the output ended.
    int readSome(int milliseconds);
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_text;
};

} // namespace boot_test
