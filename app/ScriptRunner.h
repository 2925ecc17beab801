#pragma once
// --script FILE.lua (development builds): runs the file once in the game's
// Lua environment, in the frame in which the game's main script has started
// (the game-run state has entered the game and the environment is up), with
// the game's globals, so every class offered to Lua is there as the game
// reaches it. The file is read as text; its chunk is named by its path. A
// Lua error of the file — while it runs, or later in a function it defined
// (its traceback names the file) — is logged with its traceback and ends the
// run. Main thread only.
#include <string>

namespace vesk_app {

class ScriptRunner {
public:
    explicit ScriptRunner(std::string path) : m_path(std::move(path)) {}
    // Runs the file once the game is there; call every frame.
    void frame();
    // A log entry of the run: notes a Lua error that names the file.
    void sawError(const std::string& text);

    bool ran() const { return m_ran; }
    // The first error of the file (message and traceback); empty when none.
    const std::string& failure() const { return m_failure; }

private:
    void fail(const std::string& text);
    std::string m_path;
    bool m_ran = false;
    std::string m_failure;
};

} // namespace vesk_app
