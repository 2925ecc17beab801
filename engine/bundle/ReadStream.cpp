#include "engine/bundle/ReadStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

FileReadStream::FileReadStream(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw std::runtime_error("not a readable file: " + path);
    }
    m_length = st.st_size;
}

FileReadStream::~FileReadStream() { close(); }

void FileReadStream::setPosition(std::int64_t position) { m_position = position < 0 ? 0 : position; }

std::size_t FileReadStream::read(void* buffer, std::size_t count) {
    if (m_fd < 0) throw std::runtime_error("the stream is closed");
    for (;;) {
        ssize_t n = ::pread(m_fd, buffer, count, m_position);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("read failed: ") + std::strerror(errno));
        }
        m_position += n;
        return static_cast<std::size_t>(n);
    }
}

void FileReadStream::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

} // namespace engine
