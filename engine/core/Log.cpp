/*
 * Passes each log entry to the active captures and then to the console. The shorthand calls build
 * a LogEntry and hand it to write, which holds one recursive mutex while it copies the entry into
 * the captures and calls the installed writer or the default one. The same mutex guards the
 * capture list, the writer and the console switches. A capture adds itself to the list when built
 * and leaves it when destroyed; its entries have a second mutex, taken inside the global one
 * during a write.
 */
#include "engine/core/Log.h"

#include "engine/core/Object.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <typeinfo>

namespace engine {

namespace {
// Recursive: a console writer may log.
std::recursive_mutex g_mutex;
std::vector<LogCapture*> g_captures;
bool g_console = true;
// A count rather than a flag, so muting captures can nest: with two alive it is 2, and the console
// stays silent until both are gone.
int g_muted = 0;
Log::ConsoleWriter g_writer;
} // namespace

const char* Log::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
    }
    return "?";
}

void Log::writeToConsole(const LogEntry& entry) {
    FILE* out = entry.level == LogLevel::Info ? stdout : stderr;
    if (entry.level == LogLevel::Exception)
        std::fprintf(out, "[%s] %s: %s\n%s", levelName(entry.level), entry.exceptionType.c_str(), entry.message.c_str(),
                     entry.stackTrace.empty() ? "" : (entry.stackTrace + "\n").c_str());
    else if (entry.plain) std::fprintf(out, "%s\n", entry.message.c_str());
    else std::fprintf(out, "[%s] %s\n", levelName(entry.level), entry.message.c_str());
    std::fflush(out);
}

void Log::write(LogEntry entry) {
    std::lock_guard lock(g_mutex);
    // Captures come before the console and ignore its switches. An entry that the writer logs
    // itself therefore lands after this one in every capture.
    for (auto* c : g_captures) c->add(entry);
    if (g_console && g_muted == 0) {
        if (g_writer) g_writer(entry);
        else writeToConsole(entry);
    }
}

void Log::print(const std::string& line) {
    LogEntry e;
    e.message = line;
    e.plain = true;
    write(std::move(e));
}

void Log::setConsoleWriter(ConsoleWriter writer) {
    std::lock_guard lock(g_mutex);
    g_writer = std::move(writer);
}

void Log::info(const std::string& m) { write({LogLevel::Info, m, {}, {}}); }
void Log::warning(const std::string& m) { write({LogLevel::Warning, m, {}, {}}); }
void Log::error(const std::string& m) { write({LogLevel::Error, m, {}, {}}); }
void Log::exception(const std::string& type, const std::string& m, const std::string& stack) {
    write({LogLevel::Exception, m, type, stack});
}
void Log::exception(std::exception_ptr error) {
    auto info = describeException(error);
    exception(info.type, info.message);
}

void Log::setConsoleEnabled(bool enabled) {
    std::lock_guard lock(g_mutex);
    g_console = enabled;
}

ExceptionInfo describeException(std::exception_ptr error) {
    if (!error) return {};
    try {
        // An exception_ptr cannot be inspected directly, so it is thrown again and the handlers
        // sort it out. Anything not derived from std::exception ends as "unknown".
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return {typeNameOf(typeid(e)), e.what()};
    } catch (...) {
        return {"unknown", "unknown exception"};
    }
}

LogCapture::LogCapture(bool muteConsole) : m_muted(muteConsole) {
    std::lock_guard lock(g_mutex);
    g_captures.push_back(this);
    if (m_muted) ++g_muted;
}
LogCapture::~LogCapture() {
    // Waits for a write in progress, so no entry is being added to this capture while it leaves
    // the list.
    std::lock_guard lock(g_mutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
    if (m_muted) --g_muted;
}
void LogCapture::add(const LogEntry& e) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(e);
}
std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}
std::vector<std::string> LogCapture::messages(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (auto& e : m_entries)
        if (e.level == level) out.push_back(e.message);
    return out;
}
int LogCapture::count(LogLevel level, const std::string& text) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (auto& e : m_entries)
        if (e.level == level && (text.empty() || e.message.find(text) != std::string::npos)) ++n;
    return n;
}
bool LogCapture::contains(const std::string& text) const {
    std::lock_guard lock(m_mutex);
    for (auto& e : m_entries)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}
void LogCapture::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace engine
