#pragma once
// Where the boot stands, for whoever ends the run: the last step logged
// ("[boot] <step>"), and the start-up error panel last shown with the reason
// the boot gave for it, until its retry is taken. Main thread only.
#include <string>

namespace Client::Library::Boot {

class BootReport {
public:
    static BootReport& Instance();

    // An error panel is shown; _reason says what failed ("code 800, Couldn't
    // connect to server").
    void PanelShown(const std::string& _panel, const std::string& _reason);
    // The panel's retry was taken: the boot goes on.
    void Resumed();
    void Step(const std::string& _step) { m_lastStep = _step; }

    // The panel shown and its reason; empty while none is.
    const std::string& Panel() const { return m_panel; }
    const std::string& Reason() const { return m_reason; }
    const std::string& LastStep() const { return m_lastStep; }

    void Clear() { *this = BootReport{}; }

private:
    std::string m_panel;
    std::string m_reason;
    std::string m_lastStep;
};

} // namespace Client::Library::Boot
