#include "resources/CachedBundleInfo.h"

#include "engine/runtime/Time.h"

#include <algorithm>

namespace Client::Library {

void CachedBundleInfo::addModule(const std::string& moduleName) {
    timeStamp = engine::Time::realtimeSinceStartup();
    if (!belongModule(moduleName)) moduleNames.push_back(moduleName);
}

void CachedBundleInfo::removeModule(const std::string& moduleName) {
    auto it = std::find(moduleNames.begin(), moduleNames.end(), moduleName);
    if (it != moduleNames.end()) moduleNames.erase(it);
}

bool CachedBundleInfo::belongModule(const std::string& moduleName) const {
    return std::find(moduleNames.begin(), moduleNames.end(), moduleName) != moduleNames.end();
}

std::string CachedBundleInfo::modules() const {
    std::string out;
    for (const auto& n : moduleNames) out += n + ",";
    auto first = out.find_first_not_of(',');
    if (first == std::string::npos) return "";
    auto last = out.find_last_not_of(',');
    return out.substr(first, last - first + 1);
}

} // namespace Client::Library
