#pragma once
// A readable, seekable byte stream a bundle can be opened from. The bundle
// keeps the stream open while it lives and serialises its reads, so an
// implementation needs no lock of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

class ReadStream {
public:
    virtual ~ReadStream() = default;
    virtual std::int64_t length() const = 0;
    virtual std::int64_t position() const = 0;
    virtual void setPosition(std::int64_t position) = 0;
    // Up to count bytes at the current position; 0 at the end.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual void close() {}
};

// A plain file opened for reading.
class FileReadStream : public ReadStream {
public:
    // Throws std::runtime_error when the file cannot be opened.
    explicit FileReadStream(const std::string& path);
    ~FileReadStream() override;
    std::int64_t length() const override { return m_length; }
    std::int64_t position() const override { return m_position; }
    void setPosition(std::int64_t position) override;
    std::size_t read(void* buffer, std::size_t count) override;
    void close() override;
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::int64_t m_length = 0;
    std::int64_t m_position = 0;
};

} // namespace engine
