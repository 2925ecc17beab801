#include "Devserver.h"

#include <csignal>
#include <poll.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace boot_test {

Devserver::Devserver(const std::string& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl("/bin/sh", "sh", "-c", ("exec '" + std::string(VESK_DEVSERVER) + "' " + args).c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    m_out = fds[0];
}

Devserver::~Devserver() {
    stop();
    if (m_out >= 0) ::close(m_out);
}

void Devserver::stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool Devserver::readUntil(const std::regex& pattern, std::smatch& match) {
    // At most 30 s: CI machines are busy.
    for (int i = 0; i < 300; ++i) {
        if (std::regex_search(m_text, match, pattern)) return true;
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, 100) != 1) continue;
        char buf[512];
        const ssize_t n = ::read(m_out, buf, sizeof buf);
        if (n <= 0) break;
        m_text.append(buf, static_cast<std::size_t>(n));
    }
    return std::regex_search(m_text, match, pattern);
}

int Devserver::port(const std::string& name) {
    std::smatch m;
    if (!readUntil(std::regex("(^|\n)" + name + " port ([0-9]+)\n"), m)) return 0;
    return std::stoi(m[2].str());
}

} // namespace boot_test
