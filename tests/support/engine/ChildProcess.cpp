/*
 * Starts programs with fork and exec, gathers their output in a string, and signals and reaps
 * them. start() sets m_pid, m_pidfd and m_out; the waiting methods then pull bytes through
 * readSome() into m_output and search there, so text read by one call stays visible to the next.
 * m_pid above zero means a child not yet reaped, while m_ended means no more output will be read;
 * the two are separate, since output can end before the process or outlast it. The free functions
 * at the end use only the public methods.
 */
#include "support/engine/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vesk::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A fixed point in time, so a loop that polls many times shares one allowance instead of renewing
// it each round.
Clock::time_point deadline(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Milliseconds left until the deadline, for poll (0 when it has passed).
int msLeft(Clock::time_point until) {
    // Whole milliseconds, rounded down: with 0.4 ms left this gives 0, and poll returns at once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool startsWithAny(const std::string& entry, const std::vector<std::string>& prefixes) {
    // rfind with position 0 can match only at the start. An empty prefix matches every entry.
    for (const auto& p : prefixes)
        if (entry.rfind(p, 0) == 0) return true;
    return false;
}

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The caller's environment with the options' changes.
std::vector<std::string> environment(const ChildProcess::Options& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (startsWithAny(entry, options.dropEnvPrefixes)) continue;
        bool replaced = false;
        // Whole names are compared, so adding PATH=/x replaces PATH but leaves PATHEXT.
        for (const auto& added : options.env) replaced = replaced || nameOf(added) == nameOf(entry);
        if (!replaced) env.push_back(entry);
    }
    // Added after the filter, so an entry given in options.env is passed on even when its name has
    // a dropped prefix.
    env.insert(env.end(), options.env.begin(), options.env.end());
    return env;
}

// The result points into the strings, which must stay alive and unchanged until exec. The closing
// null marks the end of the list for exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// exit(3) gives exited with code 3; death by SIGKILL gives signal 9 and leaves code at -1.
ChildProcess::Exit exitOf(int status) {
    ChildProcess::Exit e;
    if (WIFEXITED(status)) {
        e.exited = true;
        e.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.signal = WTERMSIG(status);
    }
    return e;
}

// Writes the whole buffer to a pipe from the child (async-signal-safe).
void writeAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

} // namespace

ChildProcess::~ChildProcess() {
    kill();
    closePipe();
}

// Marking the output as ended keeps the readers off the closed descriptor. Text already gathered
// stays in m_output.
void ChildProcess::closePipe() {
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
    m_ended = true;
}

bool ChildProcess::start(const std::vector<std::string>& argv, const Options& options) {
    // The old child is reaped before its pid is overwritten, and its output is cleared so that
    // later waits cannot match old lines.
    kill();
    closePipe();
    m_output.clear();
    m_error.clear();
    if (argv.empty()) {
        m_error = "no program given";
        return false;
    }
    // Everything the child needs is made before fork: between fork and exec
    // a threaded program may only make async-signal-safe calls.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment(options);
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(env);

    // -1 marks a descriptor that was not opened; the clean-up and the redirection below test for
    // it.
    int out[2] = {-1, -1};
    int fileOut = -1;
    // A terminal: its master side is read like a pipe; the child opens the
    // other side by name.
    std::string terminalName;
    // terminal wins over outputFile, which wins over captureOutput.
    if (options.terminal) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        const char* name = master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master)
                                                                                            : nullptr;
        if (!name) {
            m_error = std::string("pseudo-terminal: ") + std::strerror(errno);
            if (master >= 0) ::close(master);
            return false;
        }
        // Copied because ptsname returns a static buffer that a later call may overwrite.
        terminalName = name;
        out[0] = master;
    } else if (!options.outputFile.empty()) {
        fileOut = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fileOut < 0) {
            m_error = "cannot open " + options.outputFile + ": " + std::strerror(errno);
            return false;
        }
    } else if (options.captureOutput && ::pipe2(out, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The child reports a failed exec through this pipe; a successful exec
    // closes it unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        for (int fd : {out[0], out[1], fileOut})
            if (fd >= 0) ::close(fd);
        return false;
    }
    const int sink = fileOut >= 0 ? fileOut : out[1];
    const char* terminal = options.terminal ? terminalName.c_str() : nullptr;
    const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
    const bool mergeStderr = options.mergeStderr;
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        int failed = 0;
        if (terminal) {
            // A session of its own whose controlling terminal is the new one
            // (its process group is the terminal's foreground group).
            ::setsid();
            // setsid has to come first: only a session leader without a controlling terminal can
            // take one with TIOCSCTTY.
            const int tty = ::open(terminal, O_RDWR);
            if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) failed = errno;
            for (int fd = 0; fd <= 2 && tty >= 0; ++fd) ::dup2(tty, fd);
            // When the terminal was itself opened as 0, 1 or 2, it is one of the standard streams
            // and must stay open.
            if (tty > 2) ::close(tty);
        } else {
            ::setpgid(0, 0);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that ends after prctl. This check catches one that
        // ended between fork and prctl.
        if (::getppid() != parent) ::_exit(127); // the parent is already gone
        // The copies made by dup2 lose the close-on-exec flag, so they survive exec while the
        // original descriptors close. Standard input stays the caller's.
        if (!terminal && sink >= 0) {
            ::dup2(sink, 1);
            if (mergeStderr) ::dup2(sink, 2);
        }
        if (!failed && cwd && ::chdir(cwd) != 0) failed = errno;
        // This runs after chdir, so a relative path with a slash is looked up from the new folder.
        // A bare name is searched in the caller's PATH, not in one set through options.env.
        if (!failed) {
            ::execvpe(argp[0], argp.data(), envp.data());
            failed = errno;
        }
        // The errno crosses as the raw bytes of an int. _exit then skips the exit handlers and
        // stdio buffers copied from the parent.
        writeAll(report[1], &failed, sizeof failed);
        ::_exit(127);
    }
    ::close(report[1]);
    // The parent must drop its own write end, or reading would never reach the end of the output.
    if (out[1] >= 0) ::close(out[1]);
    if (fileOut >= 0) ::close(fileOut);
    if (pid < 0) {
        m_error = std::string("fork: ") + std::strerror(errno);
        ::close(report[0]);
        if (out[0] >= 0) ::close(out[0]);
        return false;
    }
    if (!terminal) ::setpgid(pid, pid); // the same as the child's own call; whichever runs first
    int failed = 0;
    ssize_t n;
    // Blocks until the child's end of the pipe closes: 0 bytes mean that exec went through, a full
    // int is the errno of the step that failed.
    do {
        n = ::read(report[0], &failed, sizeof failed);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // m_pid is not set yet, so kill() would not find this child; it is reaped here.
    if (n == static_cast<ssize_t>(sizeof failed)) {
        ::waitpid(pid, nullptr, 0);
        if (out[0] >= 0) ::close(out[0]);
        m_error = "cannot start " + argv[0] + (cwd ? " in " + options.cwd : "") + ": " + std::strerror(failed);
        return false;
    }
    m_pid = pid;
    // Without pidfd_open this is -1, and wait() falls back to short polling.
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    m_out = out[0];
    // With no pipe or terminal the output counts as ended from the start, so readToEnd() returns
    // true at once.
    m_ended = m_out < 0;
    return true;
}

// True means that more may come, not that bytes arrived: a time-out or an interrupted call also
// gives true, and the caller's loop checks its own deadline.
bool ChildProcess::readSome(double maxSeconds) {
    if (m_ended) return false;
    pollfd p{m_out, POLLIN, 0};
    const int ready = ::poll(&p, 1, msLeft(deadline(maxSeconds)));
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buf[65536];
    const ssize_t n = ::read(m_out, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // A terminal's master side reads EIO once no process holds the other side.
    if (n <= 0) {
        m_ended = true;
        return false;
    }
    m_output.append(buf, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> ChildProcess::waitForLine(const std::function<bool(std::string_view)>& pred,
                                                     double maxSeconds) {
    const auto until = deadline(maxSeconds);
    std::size_t at = 0; // start of the first line not yet offered to pred
    for (;;) {
        // With "a\nb\nc" at moves from 0 to 2 to 4, and "c" is held back until its line break or
        // the end of the output arrives. Each call scans from the start, so the same pred finds
        // the same line again.
        for (std::size_t end; (end = m_output.find('\n', at)) != std::string::npos; at = end + 1) {
            // The view points into m_output, which the next read may move, so pred must not keep
            // it and the result is a copy.
            std::string_view line(m_output.data() + at, end - at);
            // A terminal by default turns "\n" into "\r\n".
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (pred(line)) return std::string(line);
        }
        if (m_ended) {
            // The last line may have no line break.
            if (at < m_output.size() && pred(std::string_view(m_output).substr(at))) return m_output.substr(at);
            return std::nullopt;
        }
        // Tested after the scan, so maxSeconds 0 still examines what was read earlier.
        if (Clock::now() >= until) return std::nullopt;
        readSome(msLeft(until) / 1000.0);
    }
}

std::optional<std::string> ChildProcess::waitForLineStartingWith(const std::string& prefix, double maxSeconds) {
    // substr stops at the end of the line, so a line shorter than the prefix compares unequal.
    return waitForLine([&](std::string_view line) { return line.substr(0, prefix.size()) == prefix; }, maxSeconds);
}

bool ChildProcess::waitForText(const std::string& text, double maxSeconds) {
    const auto until = deadline(maxSeconds);
    // The whole output is searched each round, so text split across two reads is found.
    while (m_output.find(text) == std::string::npos) {
        if (m_ended || Clock::now() >= until) return false;
        readSome(msLeft(until) / 1000.0);
    }
    return true;
}

// The end comes once every holder of the write side has closed it, so a process the child started
// can delay it past the child's own exit.
bool ChildProcess::readToEnd(double maxSeconds) {
    const auto until = deadline(maxSeconds);
    while (!m_ended) {
        if (Clock::now() >= until) return false;
        readSome(msLeft(until) / 1000.0);
    }
    return true;
}

// Only a terminal's master side is open for writing; with a pipe m_out is the read end, and the
// write fails.
bool ChildProcess::type(const std::string& keys) {
    if (m_out < 0 || m_ended) return false;
    return ::write(m_out, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

bool ChildProcess::signal(int sig) {
    // With m_pid at -1 the second call below would signal every process the caller may reach.
    if (m_pid <= 0) return false;
    return ::kill(-m_pid, sig) == 0 || ::kill(m_pid, sig) == 0;
}

std::optional<ChildProcess::Exit> ChildProcess::wait(double maxSeconds) {
    if (m_pid <= 0) return std::nullopt;
    const auto until = deadline(maxSeconds);
    for (;;) {
        int status = 0;
        // Asked before the time is checked, so wait(0) still reaps a child that has already ended.
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno == ECHILD)) {
            // The system may give a reaped pid to another process, so it is forgotten at once.
            m_pid = -1;
            if (m_pidfd >= 0) ::close(m_pidfd);
            m_pidfd = -1;
            return done > 0 ? exitOf(status) : Exit{}; // ECHILD: reaped elsewhere, status unknown
        }
        const int left = msLeft(until);
        if (left == 0) return std::nullopt;
        // Wait for the end of the child and keep its output flowing, so a
        // child that writes much is not stuck on a full pipe.
        pollfd fds[2] = {{m_pidfd, POLLIN, 0}, {m_ended ? -1 : m_out, POLLIN, 0}};
        // The pidfd turns readable when the child ends, so poll can sleep for all the time left.
        // Without it, the child is checked at least every 10 ms.
        const int slice = m_pidfd >= 0 ? left : std::min(left, 10);
        // A closed pipe may report only POLLHUP. Reading then sets m_ended, which takes the
        // descriptor out of the next poll; otherwise poll would return at once each round.
        if (::poll(fds, 2, slice) > 0 && (fds[1].revents & (POLLIN | POLLHUP))) readSome(0);
    }
}

int ChildProcess::exitCode(double maxSeconds) {
    const auto e = wait(maxSeconds);
    // Also the answer when no child is held, for instance after an earlier wait() reaped it.
    if (!e) return -2;
    return e->exited ? e->code : -1;
}

std::optional<ChildProcess::Exit> ChildProcess::stop(double graceSeconds) {
    if (m_pid <= 0) return std::nullopt;
    signal(SIGTERM);
    // A child that ignores SIGTERM is killed after graceSeconds and reported with signal 9.
    if (auto e = wait(graceSeconds)) return e;
    signal(SIGKILL);
    return wait(60);
}

// Waits without a time limit, relying on SIGKILL, which a process cannot catch or ignore. m_out
// stays open, so output left in the pipe can still be read.
void ChildProcess::kill() {
    if (m_pid <= 0) return;
    signal(SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    if (m_pidfd >= 0) ::close(m_pidfd);
    m_pidfd = -1;
}

int waitForPortLine(ChildProcess& child, const std::string& name, double maxSeconds) {
    const std::string prefix = name + " port ";
    const auto line = child.waitForLine(
        [&](std::string_view l) {
            // For the name "bridge", "bridge port 8080" matches, while "bridge port " and "bridge
            // port 80x" do not.
            return l.size() > prefix.size() && l.substr(0, prefix.size()) == prefix &&
                   l.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
        },
        maxSeconds);
    return line ? std::atoi(line->c_str() + prefix.size()) : 0;
}

int runProcess(const std::vector<std::string>& argv, std::string* out, double maxSeconds,
               const ChildProcess::Options& options) {
    ChildProcess child;
    if (!child.start(argv, options)) {
        if (out) *out = child.error();
        return 127;
    }
    // One allowance covers both steps: if reading takes 4 of 10 seconds, 6 remain for the exit.
    // After a time-out the code is -2, and the destructor kills the child on return.
    const auto until = deadline(maxSeconds);
    child.readToEnd(maxSeconds);
    const int code = child.exitCode(msLeft(until) / 1000.0);
    if (out) *out = child.output();
    return code;
}

} // namespace vesk::testing
