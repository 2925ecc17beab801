#include "WriteFaults.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<int> g_refused{0};
std::mutex g_mutex;
std::string g_folder;

using WriteFn = ssize_t (*)(int, const void*, size_t);

WriteFn realWrite() {
    static std::atomic<WriteFn> fn{nullptr};
    WriteFn f = fn.load();
    if (!f) {
        f = reinterpret_cast<WriteFn>(::dlsym(RTLD_NEXT, "write"));
        fn.store(f);
    }
    return f;
}

bool underFolder(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    std::lock_guard<std::mutex> lock(g_mutex);
    return !g_folder.empty() && std::strncmp(target, g_folder.c_str(), g_folder.size()) == 0;
}

} // namespace

// Replaces the C library's write for this test program.
extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    if (g_armed.load() && fd > 2 && underFolder(fd)) {
        ++g_refused;
        errno = ENOSPC;
        return -1;
    }
    return realWrite()(fd, buf, n);
}

namespace vesk::testing::update {

FullDiskUnder::FullDiskUnder(const std::string& folder) {
    char resolved[PATH_MAX];
    std::string f = ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_folder = f + "/";
    }
    g_refused = 0;
    g_armed = true;
}

FullDiskUnder::~FullDiskUnder() {
    g_armed = false;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder.clear();
}

int FullDiskUnder::refused() { return g_refused.load(); }

} // namespace vesk::testing::update
