/*
 * Starts the client through a shell in a child process and gathers its output in m_text, which
 * only grows. waitFor and wait both pull output in through readSome, which closes the descriptor
 * at the end of the output; from then on m_fd is -1 and reading and typing do nothing. m_pid stays
 * positive until wait has reaped the child, and the destructor kills and reaps one that is left.
 */
#include "ClientProcess.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace boot_test {

ClientProcess::ClientProcess(const std::string& args, bool terminal) {
    // exec puts the client in the shell's place, so m_pid is the client itself: signals reach it
    // and waitpid gives its own exit status.
    const std::string command = "exec '" + std::string(VESK_CLIENT) + "' " + args + " 2>&1";
    if (terminal) {
        int master = -1;
        m_pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            ::_exit(127);
        }
        m_fd = master;
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    m_fd = fds[0];
}

ClientProcess::~ClientProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_fd >= 0) ::close(m_fd);
}

int ClientProcess::readSome(int milliseconds) {
    if (m_fd < 0) return -1;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, milliseconds) != 1) return 0;
    char buf[4096];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n <= 0) { // the end of the output (EIO on a terminal)
        ::close(m_fd);
        m_fd = -1;
        return -1;
    }
    m_text.append(buf, static_cast<std::size_t>(n));
    return 1;
}

bool ClientProcess::waitFor(const std::string& text, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_text.find(text) == std::string::npos && std::chrono::steady_clock::now() < until)
        if (readSome(100) < 0) break;
    return m_text.find(text) != std::string::npos;
}

void ClientProcess::type(const std::string& keys) {
    if (m_fd >= 0) (void)!::write(m_fd, keys.data(), keys.size());
}

void ClientProcess::signal(int sig) {
    if (m_pid > 0) ::kill(m_pid, sig);
}

int ClientProcess::wait(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (m_pid > 0) {
        // Drain the output so the client never blocks on a full pipe.
        while (readSome(0) > 0) {
        }
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // The child is reaped and its pid may go to another process; -1 keeps signal and the
            // destructor from killing that one.
            m_pid = -1;
            while (readSome(50) > 0) {
            }
            // A client ended by SIGINT (2) gives 128 + 2 = 130; one that exits with 3 gives 3.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= until) return -1;
        readSome(20);
    }
    return -1;
}

} // namespace boot_test
