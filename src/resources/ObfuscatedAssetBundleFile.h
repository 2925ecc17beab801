#pragma once
// How bundle files are stored on disk and on the bundle server: under their
// logical name (None), under a hashed flat name with a skipped header of the
// name's length plus 4 bytes (Encode), or under a hashed two-level name with
// the payload scrambled by the 20-byte key block at the front of the file
// (Obfuscate). ObfuscatedAssetBundleFile reads a scrambled file as the plain
// bundle data.
#include "platform/ObfuscateOption.h"

#include "engine/bundle/ReadStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class ObfuscatedAssetBundleFile : public engine::ReadStream {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr int KeyLength = 20;
    // Names containing one of these keep their plain name in Encode mode.
    static const std::vector<std::string>& DONT_ENCODE_PATHS();

    // Opens the file and reads its key block. Throws std::runtime_error when
    // the file cannot be opened or is shorter than the key block.
    explicit ObfuscatedAssetBundleFile(const std::string& _path);
    ~ObfuscatedAssetBundleFile() override;

    bool CanRead() const { return true; }
    bool CanSeek() const { return true; }
    bool CanWrite() const { return false; }
    std::int64_t Length() const { return m_length; }
    // Payload positions; a position is kept within [0, Length].
    std::int64_t Position() const;
    void SetPosition(std::int64_t value);
    void Close();
    void Flush() {}
    std::int64_t Seek(std::int64_t _offset, SeekOrigin _origin);
    void SetLength(std::int64_t) {}
    // Up to _count descrambled bytes into _buffer at _offset; 0 at the end.
    int Read(std::uint8_t* _buffer, int _offset, int _count);
    void Write(const std::uint8_t*, int, int) {}
    bool IsClosed() const { return m_fd < 0; }

    // engine::ReadStream
    std::int64_t length() const override { return m_length; }
    std::int64_t position() const override { return Position(); }
    void setPosition(std::int64_t position) override { SetPosition(position); }
    std::size_t read(void* buffer, std::size_t count) override;
    void close() override { Close(); }

    static ObfuscateOptionPtr ConvertObfuscateOption(bool _encode, const std::string& _encodeSuffix,
                                                     bool _encodeWithAbsolutePath, bool _obfuscate,
                                                     const std::string& _obfuscateKey);
    // The stored name of a logical name under the option (unchanged for a null option).
    static std::string ObfuscateString(const std::string& _str, const ObfuscateOptionPtr& _option);
    static bool IsNotEncodedPath(const std::string& _path);
    // The payload of a whole scrambled file, or nullopt when it holds no payload.
    static std::optional<Bytes> DecryptAll(const Bytes& _bytes);
    // Writes a scrambled copy of a plain file. Throws when _key is empty,
    // the source cannot be read, or _toPath exists or cannot be written.
    static void EncryptFile(const std::string& _fromPath, const std::string& _toPath, const std::string& _key);

private:
    std::size_t readAt(std::int64_t underlying, std::uint8_t* out, std::size_t count);

    int m_fd = -1;
    std::int64_t m_fileLength = 0;
    std::int64_t m_pos = KeyLength; // underlying position
    std::int64_t m_length = 0;
    std::uint8_t m_key[KeyLength] = {};
};

} // namespace Client::Library
