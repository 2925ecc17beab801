#include "resources/ObfuscatedAssetBundleFile.h"

#include "core/LogUtils.h"
#include "platform/FileTools.h"
#include "platform/Md5Digest.h"

#include "engine/core/FileUtil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace Client::Library {

const std::vector<std::string>& ObfuscatedAssetBundleFile::DONT_ENCODE_PATHS() {
    static const std::vector<std::string> paths{"sources/product/movies/", "sources/product/loginbg/", "fileInfos.txt",
                                                "LanguageConfig"};
    return paths;
}

ObfuscatedAssetBundleFile::ObfuscatedAssetBundleFile(const std::string& _path) {
    m_fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throw std::runtime_error("Could not open file " + _path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        throw std::runtime_error("Not a file: " + _path);
    }
    m_fileLength = st.st_size;
    if (m_fileLength < KeyLength) {
        Close();
        throw std::runtime_error("Scrambled file " + _path + " is shorter than its " + std::to_string(KeyLength) +
                                 "-byte key block");
    }
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(KeyLength)) {
        ssize_t n = ::pread(m_fd, m_key + got, KeyLength - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Close();
            throw std::runtime_error("Could not read the key block of " + _path);
        }
        got += static_cast<std::size_t>(n);
    }
    m_length = m_fileLength - KeyLength;
    m_pos = KeyLength;
}

ObfuscatedAssetBundleFile::~ObfuscatedAssetBundleFile() { Close(); }

std::int64_t ObfuscatedAssetBundleFile::Position() const { return m_pos - KeyLength; }

void ObfuscatedAssetBundleFile::SetPosition(std::int64_t value) {
    m_pos = std::clamp<std::int64_t>(value, 0, m_length) + KeyLength;
}

void ObfuscatedAssetBundleFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::int64_t ObfuscatedAssetBundleFile::Seek(std::int64_t _offset, SeekOrigin _origin) {
    switch (_origin) {
    case SeekOrigin::Begin: SetPosition(_offset); break;
    case SeekOrigin::Current: SetPosition(Position() + _offset); break;
    case SeekOrigin::End: SetPosition(m_length + _offset); break;
    }
    return Position();
}

std::size_t ObfuscatedAssetBundleFile::readAt(std::int64_t underlying, std::uint8_t* out, std::size_t count) {
    if (m_fd < 0) throw std::runtime_error("Cannot access a closed file.");
    if (underlying >= m_fileLength || count == 0) return 0;
    count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count), m_fileLength - underlying));
    ssize_t n;
    do {
        n = ::pread(m_fd, out, count, static_cast<off_t>(underlying));
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw std::runtime_error(std::string("Read failed: ") + std::strerror(errno));
    std::size_t k = static_cast<std::size_t>((underlying - KeyLength) % KeyLength);
    for (ssize_t i = 0; i < n; ++i) {
        out[i] ^= m_key[k];
        if (++k == static_cast<std::size_t>(KeyLength)) k = 0;
    }
    return static_cast<std::size_t>(n);
}

int ObfuscatedAssetBundleFile::Read(std::uint8_t* _buffer, int _offset, int _count) {
    if (!_buffer || _offset < 0 || _count < 0) throw std::invalid_argument("Read: bad buffer, offset or count");
    std::size_t n = readAt(m_pos, _buffer + _offset, static_cast<std::size_t>(_count));
    m_pos += static_cast<std::int64_t>(n);
    return static_cast<int>(n);
}

std::size_t ObfuscatedAssetBundleFile::read(void* buffer, std::size_t count) {
    std::size_t n = readAt(m_pos, static_cast<std::uint8_t*>(buffer), count);
    m_pos += static_cast<std::int64_t>(n);
    return n;
}

ObfuscateOptionPtr ObfuscatedAssetBundleFile::ConvertObfuscateOption(bool _encode, const std::string& _encodeSuffix,
                                                                     bool _encodeWithAbsolutePath, bool _obfuscate,
                                                                     const std::string& _obfuscateKey) {
    auto o = std::make_shared<ObfuscateOption>();
    o->SetEncodeSuffix(_encodeSuffix);
    o->SetObfuscateKey(_obfuscateKey);
    o->SetEncodeWithAbsolutePath(_encodeWithAbsolutePath);
    o->SetObfuscateType(_obfuscate ? ObfuscateType::Obfuscate : _encode ? ObfuscateType::Encode : ObfuscateType::None);
    return o;
}

bool ObfuscatedAssetBundleFile::IsNotEncodedPath(const std::string& _path) {
    for (const auto& p : DONT_ENCODE_PATHS())
        if (_path.find(p) != std::string::npos) return true;
    return false;
}

std::string ObfuscatedAssetBundleFile::ObfuscateString(const std::string& _str, const ObfuscateOptionPtr& _option) {
    if (!_option) return _str;
    if (_option->ObfuscateType() == ObfuscateType::Obfuscate) {
        std::string h = VESKUtility::Md5Digest::HexOf(_str + _option->EncodeSuffix());
        std::string out = h.substr(0, 2) + "/";
        for (std::size_t i = 0; i < h.size(); i += 16) {
            if (i > 0) out += "-";
            out += h.substr(i, 16);
        }
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return out;
    }
    if (IsNotEncodedPath(_str)) return _str;
    if (_option->ObfuscateType() == ObfuscateType::Encode)
        return VESKUtility::FileTools::GetMD5HashFromStr(_str + _option->EncodeSuffix()) + ".asset";
    return _str;
}

std::optional<ObfuscatedAssetBundleFile::Bytes> ObfuscatedAssetBundleFile::DecryptAll(const Bytes& _bytes) {
    if (_bytes.size() <= static_cast<std::size_t>(KeyLength)) return std::nullopt;
    Bytes out(_bytes.begin() + KeyLength, _bytes.end());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] ^= _bytes[i % KeyLength];
    return out;
}

void ObfuscatedAssetBundleFile::EncryptFile(const std::string& _fromPath, const std::string& _toPath,
                                            const std::string& _key) {
    namespace fs = std::filesystem;
    using VESKUtility::LogUtils;
    if (_key.empty()) throw std::invalid_argument("EncryptFile: the key must not be empty");
    std::uint8_t block[KeyLength];
    for (int i = 0; i < KeyLength; ++i)
        block[i] = static_cast<std::uint8_t>(_key[static_cast<std::size_t>(i) % _key.size()]);
    auto plain = engine::readFile(_fromPath);
    if (!plain) throw std::runtime_error("Could not read file " + _fromPath);
    for (std::size_t i = 0; i < plain->size(); ++i) (*plain)[i] = static_cast<char>((*plain)[i] ^ block[i % KeyLength]);
    std::string folder = fs::path(_toPath).parent_path().string();
    std::error_code ec;
    if (!folder.empty() && !fs::exists(folder, ec)) {
        LogUtils::Log("Create directory:[" + folder + "].");
        fs::create_directories(folder, ec);
    }
    if (fs::exists(_toPath, ec)) throw std::runtime_error("The file '" + _toPath + "' already exists.");
    std::string out(reinterpret_cast<const char*>(block), KeyLength);
    out += *plain;
    std::string why;
    if (!engine::writeFileAtomic(_toPath, out, &why))
        throw std::runtime_error("Could not write " + _toPath + ": " + why);
}

} // namespace Client::Library
