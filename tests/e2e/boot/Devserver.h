#pragma once
// The devserver as a process on loopback, with its output on a pipe; its
// ports read from the lines it prints; killed and reaped at the end.
#include <regex>
#include <string>
#include <sys/types.h>

namespace boot_test {

class Devserver {
public:
    explicit Devserver(const std::string& args = "--host 127.0.0.1 --port 0");
    ~Devserver();
    Devserver(const Devserver&) = delete;
    Devserver& operator=(const Devserver&) = delete;
    // Waits (at most 30 s) for "<name> port N" and returns N; 0 when it never came.
    int port(const std::string& name);
    void stop();

private:
    bool readUntil(const std::regex& pattern, std::smatch& match);
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_text;
};

} // namespace boot_test
