#pragma once
// Hooks a caller overrides to watch and filter the entries of an archive
// while it is unpacked.
#include <cstdint>
#include <string>

// One member of a zip archive as the reader reports it.
struct ZipEntry {
    std::string Name; // path inside the archive, "/" separated
    bool IsDirectory = false;
    std::int64_t Size = 0; // uncompressed size when known
};

class UnzipCallback {
public:
    virtual ~UnzipCallback() = default;
    // Before an entry is extracted; false skips it.
    virtual bool OnPreUnzip(const ZipEntry& _entry) {
        (void)_entry;
        return true;
    }
    // After a file entry has been written.
    virtual void OnPostUnzip(const ZipEntry& _entry) { (void)_entry; }
    // Once per archive: true on success, false on failure.
    virtual void OnFinished(bool _result) { (void)_result; }
};
