#include "Service.h"

#include <algorithm>

namespace devserver {

namespace {
std::vector<ServiceEntry>& registry() {
    static std::vector<ServiceEntry> r;
    return r;
}
} // namespace

void registerService(const char* name, ServiceFactory make, bool ownPort) {
    registry().push_back({name, make, ownPort});
}

std::vector<ServiceEntry> registeredServices() {
    std::vector<ServiceEntry> out = registry();
    std::sort(out.begin(), out.end(), [](const ServiceEntry& a, const ServiceEntry& b) { return a.name < b.name; });
    return out;
}

} // namespace devserver
