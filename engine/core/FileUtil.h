#pragma once
// Small file helpers shared by the engine and the framework.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Whole file as bytes, or nullopt when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// Writes through a temporary file in the same folder, flushed to disk and
// renamed over the target, so readers see the old or the new content, never
// half a file. Creates missing parent folders. False (with a reason in
// *error when given) on failure; the target is then unchanged.
bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);

} // namespace engine
