// Every registration written in the sources (Lua binding functions, classes
// known by name) is present in the real vesk-client: a registration lives in
// a file that nothing else refers to, so only the way the client is linked
// keeps it. The test reads the sources, asks the client what it registered
// and compares the two lists.
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using vesk::testing::commandOutput;

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "lua <function>" for each binding function, "type <full name>" for each
// class or interface registered by name, found in the .cpp files of engine/
// and src/ (development-only folders included: the tests run development
// builds).
std::set<std::string> registrationsInSources() {
    static const std::regex lua(R"(^\s*VESK_LUA_BINDINGS\((\w+)\))");
    static const std::regex type(
        R"(^\s*VESK_(?:REGISTER_CLASS|REGISTER_INTERFACE|SERIALIZED_COMPONENT)\([^"\n]*"([^"]+)\")");
    std::set<std::string> found;
    for (const char* layer : {"engine", "src"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(VESK_SOURCE_DIR) / layer)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
            std::istringstream lines(readAll(entry.path()));
            std::string line;
            std::smatch m;
            while (std::getline(lines, line)) {
                if (std::regex_search(line, m, lua)) found.insert("lua " + m[1].str());
                if (std::regex_search(line, m, type)) found.insert("type " + m[1].str());
            }
        }
    }
    return found;
}

std::set<std::string> registrationsIn(const std::string& client) {
    std::string out = commandOutput(client + " --list-registrations");
    std::set<std::string> names;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) names.insert(line);
    return names;
}

} // namespace

TEST(Registrations, EveryRegistrationInTheSourcesIsInTheClient) {
    const auto sources = registrationsInSources();
    const auto client = registrationsIn(VESK_CLIENT);
    // The scan itself must see the registrations it is meant to check.
    ASSERT_GT(sources.size(), 100u);
    ASSERT_TRUE(sources.count("lua bindEngineUIImage"));
    ASSERT_TRUE(sources.count("type Client.Library.UISwitch"));
    std::string missing;
    for (const auto& name : sources)
        if (!client.count(name)) missing += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << "registered in the sources but not in vesk-client:" << missing;
}

// A static archive linked plainly keeps only the objects something refers
// to; the product's static link takes the archives whole. The static client
// (built by the dev preset from the same objects as the shared libraries)
// must therefore list exactly what the shared client lists.
TEST(Registrations, TheStaticClientRegistersWhatTheSharedClientDoes) {
#ifdef VESK_STATIC_CLIENT
    const auto shared = registrationsIn(VESK_CLIENT);
    const auto linkedWhole = registrationsIn(VESK_STATIC_CLIENT);
    ASSERT_GT(shared.size(), 100u);
    EXPECT_EQ(linkedWhole, shared);
#else
    GTEST_SKIP() << "this build has no static client (VESK_STATIC_CLIENT is off)";
#endif
}
