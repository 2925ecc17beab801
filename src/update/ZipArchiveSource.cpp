// Archive sources (a file, bytes in memory, an istream) and the reader over them.
#include "update/ZipToolsInternal.h"

#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ZipToolsInternal {

namespace {

// Only badbit counts as a read error: reaching the end sets eofbit and failbit, while gcount still
// holds the bytes delivered. A return of 0 tells libarchive that the input has ended.
la_ssize_t streamRead(struct archive*, void* data, const void** out) {
    auto* c = static_cast<StreamClient*>(data);
    if (c->in->bad()) return -1;
    std::vector<char> buf(kBufferSize);
    c->in->read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::streamsize n = c->in->gcount();
    if (c->in->bad()) return -1;
    buf.resize(static_cast<std::size_t>(n));
    // The block is tagged with its own start, so the old position is taken before it advances:
    // with pos 1000 and n 500 the tag is 1000 and pos becomes 1500.
    std::uint64_t at = c->pos;
    c->pos += static_cast<std::uint64_t>(n);
    // The block handed out last stays valid until the next read, as the reader needs.
    c->blocks.emplace_back(at, std::move(buf));
    while (c->blocks.size() > StreamClient::kKeptBlocks) c->blocks.pop_front();
    *out = c->blocks.back().second.data();
    return static_cast<la_ssize_t>(n);
}

// libarchive counts from the archive's first byte, the stream from its own, so c->start is added
// on the way in and subtracted on the way out. With start 100, SEEK_SET 40 moves the stream to 140
// and returns 40.
la_int64_t streamSeek(struct archive*, void* data, la_int64_t offset, int whence) {
    auto* c = static_cast<StreamClient*>(data);
    // An earlier read up to the end leaves failbit set, and seekg does nothing on a failed stream.
    c->in->clear();
    std::ios_base::seekdir dir = whence == SEEK_SET   ? std::ios_base::beg
                                 : whence == SEEK_CUR ? std::ios_base::cur
                                                      : std::ios_base::end;
    if (whence == SEEK_SET) offset += c->start;
    if (whence == SEEK_CUR) {
        // Relative to what the reader has consumed, not to the stream's own position.
        c->in->seekg(c->start + static_cast<std::streamoff>(c->pos));
    }
    c->in->seekg(offset, dir);
    if (!*c->in) return ARCHIVE_FATAL;
    c->pos = static_cast<std::uint64_t>(static_cast<std::streamoff>(c->in->tellg()) - c->start);
    return static_cast<la_int64_t>(c->pos);
}

// Reports how far the stream really moved. A result of 0 means nothing was skipped, and libarchive
// then reads through the data instead.
la_int64_t streamSkip(struct archive*, void* data, la_int64_t request) {
    auto* c = static_cast<StreamClient*>(data);
    c->in->clear();
    c->in->seekg(c->start + static_cast<std::streamoff>(c->pos));
    c->in->seekg(request, std::ios_base::cur);
    if (!*c->in) return 0;
    auto now = static_cast<std::uint64_t>(static_cast<std::streamoff>(c->in->tellg()) - c->start);
    la_int64_t skipped = static_cast<la_int64_t>(now - c->pos);
    c->pos = now;
    return skipped;
}

} // namespace

// The message belongs to the archive handle, so this must run while the handle is still alive.
[[noreturn]] void throwArchive(struct archive* a, const std::string& what) {
    const char* msg = archive_error_string(a);
    throw ZipError(what + (msg ? std::string(": ") + msg : std::string()));
}

// `seekable` picks the libarchive format (central directory or local headers), whereas
// src.seekable tells whether the source itself can be repositioned. File and memory sources use
// libarchive's own openers.
Reader openReader(const Source& src, bool seekable, const std::string& password) {
    Reader r;
    r.a.reset(archive_read_new());
    if (!r.a) throw ZipError("cannot create the zip reader");
    struct archive* a = r.a.get();
    if (seekable) archive_read_support_format_zip_seekable(a);
    else archive_read_support_format_zip_streamable(a);
    if (!password.empty() && archive_read_add_passphrase(a, password.c_str()) != ARCHIVE_OK)
        throwArchive(a, "cannot set the password");
    int rc = ARCHIVE_FATAL;
    switch (src.kind) {
    case Source::Kind::File: rc = archive_read_open_filename(a, src.path.c_str(), kBufferSize); break;
    // libarchive reads straight from this buffer, so the bytes must outlive the reader.
    case Source::Kind::Memory: rc = archive_read_open_memory(a, src.bytes->data(), src.bytes->size()); break;
    case Source::Kind::Stream: {
        // libarchive keeps only the raw pointer; the Reader owns the client, whose heap address
        // stays the same when `r` is returned.
        r.client = std::make_unique<StreamClient>(src.stream, src.streamStart);
        // A previous pass such as countEntries leaves the stream elsewhere, often at its end.
        if (src.seekable) {
            src.stream->clear();
            src.stream->seekg(src.streamStart);
        }
        archive_read_set_callback_data(a, r.client.get());
        archive_read_set_read_callback(a, streamRead);
        if (src.seekable) {
            archive_read_set_seek_callback(a, streamSeek);
            archive_read_set_skip_callback(a, streamSkip);
        }
        rc = archive_read_open1(a);
        break;
    }
    }
    if (rc != ARCHIVE_OK) throwArchive(a, "cannot open the archive");
    return r;
}

// A warning still yields a usable entry, so it counts as success; a retry code asks for the same
// call again, and other errors throw.
bool nextHeader(struct archive* a, struct archive_entry** entry) {
    for (;;) {
        int rc = archive_read_next_header(a, entry);
        if (rc == ARCHIVE_EOF) return false;
        if (rc == ARCHIVE_OK || rc == ARCHIVE_WARN) return true;
        if (rc == ARCHIVE_RETRY) continue;
        throwArchive(a, "cannot read the archive");
    }
}

// The returned function is all or nothing: true means that all n bytes were filled in. A null
// function means that the file could not be opened or that the source is a stream.
ReadAt readerFor(const Source& src) {
    switch (src.kind) {
    case Source::Kind::File: {
        int raw = ::open(src.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (raw < 0) return nullptr;
        // std::function copies its target, so the copies share one descriptor, closed when the
        // last of them goes.
        std::shared_ptr<int> fd(new int(raw), [](int* p) {
            ::close(*p);
            delete p;
        });
        return [fd](std::uint64_t off, void* buf, std::size_t n) {
            std::size_t got = 0;
            while (got < n) {
                // pread leaves the file offset alone and may return less than asked, hence the
                // loop. A result of 0 is the end of the file and fails the read.
                ssize_t r = ::pread(*fd, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(off + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) return false;
                got += static_cast<std::size_t>(r);
            }
            return true;
        };
    }
    case Source::Kind::Memory:
        // Captures `src` by reference, so the Source must outlive the returned function.
        return [&src](std::uint64_t off, void* buf, std::size_t n) {
            // Subtracting avoids a wrap in off + n: with size 100 and off 90, n = 20 is refused
            // because only 10 bytes are left.
            if (off > src.bytes->size() || n > src.bytes->size() - off) return false;
            std::memcpy(buf, src.bytes->data() + off, n);
            return true;
        };
    case Source::Kind::Stream: break;
    }
    return nullptr;
}

// The archive starts at the stream's current position, not at 0: a start of 100 and an end of 1100
// give a size of 1000. The position is put back after measuring.
Source streamSource(std::istream* in) {
    Source src(Source::Kind::Stream);
    src.stream = in;
    auto start = in->tellg();
    if (start != std::streampos(-1)) {
        in->seekg(0, std::ios_base::end);
        auto end = in->tellg();
        in->clear();
        in->seekg(start);
        if (end != std::streampos(-1) && end >= start) {
            src.seekable = true;
            src.streamStart = static_cast<std::streamoff>(start);
            src.size = static_cast<std::uint64_t>(end - start);
        }
    }
    return src;
}

// Supplies the progress total when the directory scan gave no result. It walks every header with a
// reader of its own, folders included, and throws on an unreadable archive.
std::uint64_t countEntries(const Source& src, const std::string& password) {
    Reader r = openReader(src, true, password);
    std::uint64_t n = 0;
    struct archive_entry* e = nullptr;
    while (nextHeader(r.a.get(), &e)) ++n;
    return n;
}

} // namespace ZipToolsInternal
