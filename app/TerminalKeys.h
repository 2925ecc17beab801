#pragma once
// Key presses from the terminal: when standard input is a terminal and the
// client runs in its foreground, the terminal is put in character mode
// without echo (signals such as Ctrl-C still work) and the keys typed are
// read each frame without waiting. The terminal's mode is restored when the
// object goes and at process exit.
#include <string>

namespace vesk_app {

class TerminalKeys {
public:
    TerminalKeys();
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    // Keys can be read.
    bool active() const { return m_active; }
    // The bytes typed since the last call (empty when none or inactive).
    std::string read();
    // Puts the terminal back in the mode it had; safe in a signal handler.
    static void restoreTerminal();

private:
    bool m_active = false;
};

} // namespace vesk_app
