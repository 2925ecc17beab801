#pragma once
// What the game-server client reads from the rest of the client: device and
// install facts, localised texts, the app configuration and the SDK event
// report. One place, so the wire code stays free of those services. Main
// thread only.
#include <optional>
#include <string>
#include <vector>

namespace Client::Library::HttpClientContext {

// The current language code.
std::string Language();
// The localised message of an error code given in decimal.
std::string ServerErrorStr(const std::string& code);

std::string ResVersion();
std::string AppInstallVersion();
std::string AppDataVersion();
std::string ExtraSdkParams();

std::string UDID();
std::string ZoneTag();
std::string Channel();
std::string Platform();
std::string AndroidId();
std::string OS();
std::string Device();
std::string PlatChannelId();
std::string PlathInstallId();
std::string SDKDeviceId();
// The engine's device unique identifier (may be empty).
std::string EngineDeviceId();

// SDK action "UploadEvent" with its arguments.
void UploadEvent(const std::vector<std::string>& args);

// A text value of the app configuration; nothing when it has none.
std::optional<std::string> ConfigText(const std::string& key);

} // namespace Client::Library::HttpClientContext
