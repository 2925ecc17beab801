#pragma once
// Helpers shared by the update manager's source files.
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"

#include <functional>
#include <optional>
#include <string>

namespace Client::Library::DownLoader::internal {

std::string Trim(const std::string& s);
// The trimmed text of the in-package text resource "AppVersion" ("" when
// missing or unreadable, logged as an error).
std::string InApkVersionText();
// documents folder + name.
std::string DocumentFile(const std::string& name);
// The trimmed content of a file; nothing when it does not exist. Throws on a read error.
std::optional<std::string> ReadTrimmed(const std::string& path);
// Writes a state file through a temporary file and a rename; false (logged) on failure.
bool WriteState(const std::string& path, const std::string& text);
bool Exists(const std::string& path);
// Removes a file or a folder tree if present; errors are logged.
void RemoveAll(const std::string& path);
// Runs `then` after that many seconds (real time, or scaled game time) unless canceled first.
engine::async::Task<void> After(double seconds, bool realtime, engine::async::CancellationToken token,
                                std::function<void()> then);

} // namespace Client::Library::DownLoader::internal
