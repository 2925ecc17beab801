// Atomic file writes, with a failing flush injected at the system call.
#include "engine/core/FileUtil.h"
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using vesk::testing::TempDir;

namespace {
std::atomic<bool> g_failFsync{false};

int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}
} // namespace

// Replaces the C library's fsync for this test program.
extern "C" int fsync(int fd) {
    if (g_failFsync.load()) {
        errno = EIO;
        return -1;
    }
    using Fn = int (*)(int);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

TEST(FileUtil, AFailedFlushClosesTheFileAndKeepsTheTarget) {
    TempDir dir;
    std::string target = dir.file("state.cfg");
    ASSERT_TRUE(engine::writeFileAtomic(target, "old"));
    int before = openDescriptors();
    g_failFsync = true;
    std::string why;
    int succeeded = 0;
    for (int i = 0; i < 20; ++i) succeeded += engine::writeFileAtomic(target, "new content", &why) ? 1 : 0;
    g_failFsync = false;
    EXPECT_EQ(succeeded, 0);
    EXPECT_NE(why.find("Input/output error"), std::string::npos) << why;
    EXPECT_EQ(openDescriptors(), before) << "every temporary file was closed";
    EXPECT_EQ(*engine::readFile(target), "old");
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1) << "no temporary file is left";
}
