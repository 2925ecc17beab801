#pragma once
// What the files of AssetBundleManager share.
#include <algorithm>
#include <string>

namespace Client::Library::internal {

// The entry of an insertion-ordered list of (key, value) pairs.
template <typename V>
auto findKey(V& list, const std::string& key) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == key; });
}

} // namespace Client::Library::internal
