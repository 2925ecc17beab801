#pragma once
// The engine log: entries with a level go to the console and to any active
// capture. Thread-safe; worker threads may log. The console writes each
// entry as "[level] message" (info on stdout, the rest on stderr); a plain
// entry (Lua's print) is written as its message alone. A host may put its own
// console writer in place; entries reach it one at a time, in log order.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string exceptionType; // Exception entries only
    std::string stackTrace;    // Exception entries only
    bool plain = false;        // written without its level (Info entries)
};

class Log {
public:
    static void info(const std::string& message);
    static void warning(const std::string& message);
    static void error(const std::string& message);
    static void exception(const std::string& type, const std::string& message, const std::string& stack = {});
    // Logs an exception caught as std::exception_ptr (type and message when known).
    static void exception(std::exception_ptr error);
    // A plain line: an Info entry the console writes without its level.
    static void print(const std::string& line);
    static void write(LogEntry entry);

    // Console output on/off (on by default; tests capture instead).
    static void setConsoleEnabled(bool enabled);
    // Replaces how the console writes an entry (empty: the default writer).
    // The writer is called from the logging thread with the console locked;
    // an entry it logs itself is written inside the call.
    using ConsoleWriter = std::function<void(const LogEntry&)>;
    static void setConsoleWriter(ConsoleWriter writer);
    // The default writer.
    static void writeToConsole(const LogEntry& entry);
    static const char* levelName(LogLevel level);
};

// Collects log entries while alive. Captures nest; entries reach all of them.
class LogCapture {
public:
    explicit LogCapture(bool muteConsole = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    std::vector<std::string> messages(LogLevel level) const;
    // Number of entries of the level whose message contains the text.
    int count(LogLevel level, const std::string& contains = {}) const;
    bool contains(const std::string& text) const;
    void clear();

private:
    friend class Log;
    void add(const LogEntry& e);
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    bool m_muted;
};

// Type name and message of an exception_ptr ("" when null).
struct ExceptionInfo {
    std::string type;
    std::string message;
};
ExceptionInfo describeException(std::exception_ptr error);

} // namespace engine
