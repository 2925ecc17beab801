#pragma once
// The small interface through which the game-server channel sends one web
// request and polls it each frame. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

class AbstractWWWAdapter {
public:
    virtual ~AbstractWWWAdapter() = default;
    virtual void Dispose() = 0;
    virtual bool isDone() const = 0;
    virtual float progress() const = 0;
    virtual std::vector<std::uint8_t> bytes() const = 0;
    // "800" for a network failure, "503" for an HTTP error naming 503, else nothing.
    virtual std::optional<std::string> error() const = 0;
};

} // namespace Client::Library
