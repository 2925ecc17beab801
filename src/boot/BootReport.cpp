/*
 * Keeps the boot's status in one object created on first use; Resumed empties panel and reason but
 * leaves the last step.
 */
#include "boot/BootReport.h"

namespace Client::Library::Boot {

BootReport& BootReport::Instance() {
    static BootReport report;
    return report;
}

void BootReport::PanelShown(const std::string& _panel, const std::string& _reason) {
    m_panel = _panel;
    m_reason = _reason;
}

void BootReport::Resumed() {
    m_panel.clear();
    m_reason.clear();
}

} // namespace Client::Library::Boot
