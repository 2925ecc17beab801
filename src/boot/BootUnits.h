#pragma once
// Boot files that hold registrations only (panel types opened by name). A
// static library links a file only when something refers to it, so the
// launcher refers to each of these.
namespace Client::Library::Boot::BootUnits {

void UIHealthAdvice();
void UIServerFullErrorPanel();
void UIStartConnectErrorPanel();
void UISwitch();
void UISplashLogo();

inline void LinkAll() {
    UIHealthAdvice();
    UIServerFullErrorPanel();
    UIStartConnectErrorPanel();
    UISwitch();
    UISplashLogo();
}

} // namespace Client::Library::Boot::BootUnits
