/*
 * Puts the terminal into character mode and back. The saved mode is global to the file, so the
 * destructor, the exit handler and a signal handler can all restore it through one function;
 * g_changed makes the first of them do it.
 */
#include "TerminalKeys.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vesk_app {

namespace {
termios g_saved{};
volatile std::sig_atomic_t g_changed = 0;

void restore() {
    if (!g_changed) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    g_changed = 0;
}
} // namespace

TerminalKeys::TerminalKeys() {
    // A background job that touches the terminal is stopped by it.
    if (!::isatty(STDIN_FILENO) || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;
    if (::tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
    termios raw = g_saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at 0, read returns at once with no bytes when nothing was typed, which ends the
    // loop in read().
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
    g_changed = 1;
    // A static initialiser runs once, so further objects do not register the handler again.
    static const bool atExit = (std::atexit(&restore), true);
    (void)atExit;
    m_active = true;
}

void TerminalKeys::restoreTerminal() { restore(); }

TerminalKeys::~TerminalKeys() {
    if (m_active) restore();
}

std::string TerminalKeys::read() {
    std::string keys;
    if (!m_active) return keys;
    char buf[64];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        keys.append(buf, static_cast<std::size_t>(n));
    }
    return keys;
}

} // namespace vesk_app
