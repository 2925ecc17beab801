#pragma once
// Fault injection for the update tests: while armed, write(2) fails with
// ENOSPC ("No space left on device") on every file open under one folder,
// as a full disk would. Other writes pass through untouched.
#include <string>

namespace vesk::testing::update {

class FullDiskUnder {
public:
    explicit FullDiskUnder(const std::string& folder);
    ~FullDiskUnder();
    FullDiskUnder(const FullDiskUnder&) = delete;
    FullDiskUnder& operator=(const FullDiskUnder&) = delete;
    // Writes refused since arming.
    static int refused();
};

} // namespace vesk::testing::update
