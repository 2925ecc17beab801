#pragma once
// A program run by a test or a benchmark: started with an argument vector,
// its output (standard output, and standard error unless told otherwise)
// read from a pipe with a bound on every wait, and killed and reaped when the
// object dies. The child runs in a process group of its own (so a signal
// reaches what it starts in turn) and is killed when the thread that started
// it ends, so it never outlives the test.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::testing {

class ChildProcess {
public:
    struct Options {
        // Folder the child starts in ("" : the caller's).
        std::string cwd;
        // NAME=value entries added to the caller's environment (replacing
        // a variable of the same name).
        std::vector<std::string> env;
        // Variables of the caller's environment left out, by name prefix.
        std::vector<std::string> dropEnvPrefixes;
        // Standard error on the same pipe as standard output; false leaves
        // it on the caller's standard error.
        bool mergeStderr = true;
        // Output read through a pipe; false leaves standard output and
        // standard error on the caller's.
        bool captureOutput = true;
        // Output written to this file instead of a pipe ("" : a pipe).
        std::string outputFile;
        // Standard input, output and error on a pseudo-terminal that is the
        // child's controlling terminal (in a session of its own), as a
        // program started from a shell has; output() reads it and type()
        // writes keys to it. The other output choices are left aside.
        bool terminal = false;
    };

    // How a child ended.
    struct Exit {
        bool exited = false; // by exit(); otherwise by a signal
        int code = -1;       // exit status when exited
        int signal = 0;      // the signal when killed
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path) with the arguments. False, with the reason in
    // error(), when it could not be started (a missing program included);
    // a child still running is killed first.
    bool start(const std::vector<std::string>& argv, const Options& options);
    bool start(const std::vector<std::string>& argv) { return start(argv, Options()); }
    const std::string& error() const { return m_error; }

    pid_t pid() const { return m_pid; }
    bool running() const { return m_pid > 0; }

    // Everything read from the pipe so far.
    const std::string& output() const { return m_output; }
    // Reads until a whole line satisfies pred (lines read before count too)
    // and returns it without its line break; nothing when the output ends or
    // maxSeconds pass first.
    std::optional<std::string> waitForLine(const std::function<bool(std::string_view)>& pred, double maxSeconds = 30);
    // The first line that starts with prefix.
    std::optional<std::string> waitForLineStartingWith(const std::string& prefix, double maxSeconds = 30);
    // Reads until the output holds text anywhere; false when it ends or
    // maxSeconds pass first.
    bool waitForText(const std::string& text, double maxSeconds = 30);
    // Reads until the output ends (the child closed it); false when
    // maxSeconds pass first.
    bool readToEnd(double maxSeconds = 30);

    // Types on the child's terminal (terminal children only); false when
    // nothing could be written.
    bool type(const std::string& keys);
    // Sends a signal to the child's process group.
    bool signal(int sig);
    // Waits for the child to end and reaps it; nothing when it still runs
    // after maxSeconds (or was never started).
    std::optional<Exit> wait(double maxSeconds = 30);
    // The exit status after wait(maxSeconds): -1 when a signal ended it,
    // -2 when it still runs.
    int exitCode(double maxSeconds = 30);
    // SIGTERM, up to graceSeconds for the child to end, then SIGKILL; reaps it.
    std::optional<Exit> stop(double graceSeconds = 5);
    // SIGKILL and reap (nothing when no child runs).
    void kill();

private:
    // Reads what the pipe holds within maxSeconds; false at the end of the output.
    bool readSome(double maxSeconds);
    void closePipe();

    pid_t m_pid = -1;
    int m_out = -1;
    int m_pidfd = -1;
    bool m_ended = true; // the pipe reached its end (or there is none)
    std::string m_output;
    std::string m_error;
};

// The N of the first line "<name> port N" of the child's output (what the
// devserver and the bridge print once they listen), waiting at most
// maxSeconds; 0 when none came.
int waitForPortLine(ChildProcess& child, const std::string& name, double maxSeconds = 30);

// Runs argv to its end (at most maxSeconds, then it is killed) and returns
// its exit code: -1 after a signal, -2 when it was killed for taking too
// long, 127 when it could not be started (as a shell answers). Its output
// goes to out when given (the reason when it could not be started).
int runProcess(const std::vector<std::string>& argv, std::string* out = nullptr, double maxSeconds = 600,
               const ChildProcess::Options& options = {});

} // namespace vesk::testing
