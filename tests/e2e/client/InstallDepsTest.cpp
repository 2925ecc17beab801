// scripts/install-deps.sh as the main job calls it and as the tests call it,
// with the package tools replaced by stand-ins on PATH that record what they
// are asked: the main job needs no JVM and no event-bus bridge.
#include "support/engine/EngineFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

using vesk::testing::commandOutput;
using vesk::testing::TempDir;

namespace {
namespace fs = std::filesystem;

struct Scripts {
    TempDir dir;
    Scripts() {
        fs::create_directories(dir.file("scripts"));
        fs::create_directories(dir.file("bin"));
        fs::copy_file(std::string(VESK_SOURCE_DIR) + "/scripts/install-deps.sh", dir.file("scripts/install-deps.sh"));
        // The bridge's installer and the package tools only say they ran.
        stub("scripts/install-vertx.sh", "echo bridge-installed >> '" + dir.file("log") + "'");
        // Every package but the JVM is installed; apt-get records what it is asked to install.
        stub("bin/dpkg-query", "case \"$*\" in *default-jdk-headless*) exit 1 ;; esac; echo 'install ok installed'");
        stub("bin/apt-get", "echo \"apt-get $*\" >> '" + dir.file("log") + "'");
        stub("bin/npm", "true");
    }
    void stub(const std::string& name, const std::string& body) {
        std::ofstream(dir.file(name)) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(dir.file(name), fs::perms::owner_all);
    }
    std::string run(const std::string& args) {
        const std::string out = commandOutput("PATH='" + dir.file("bin") + ":/usr/bin:/bin' bash '" +
                                              dir.file("scripts/install-deps.sh") + "' " + args +
                                              " 2>&1; echo \"rc=$?\"; cat '" + dir.file("log") + "' 2>/dev/null");
        fs::remove(dir.file("log"));
        return out;
    }
};
} // namespace

TEST(InstallDeps, TheMainJobInstallsNoJvmAndNoBridge) {
    Scripts s;
    const std::string out = s.run("--main-job");
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_EQ(out.find("default-jdk-headless"), std::string::npos) << out;
    EXPECT_EQ(out.find("bridge-installed"), std::string::npos) << out;
}

TEST(InstallDeps, TheTestsGetTheJvmAndTheBridge) {
    Scripts s;
    const std::string out = s.run("");
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_NE(out.find("default-jdk-headless"), std::string::npos) << out;
    EXPECT_NE(out.find("bridge-installed"), std::string::npos) << out;
    EXPECT_NE(s.run("--bogus").find("rc=2"), std::string::npos);
}

TEST(RunScript, TheMainJobAsksForTheMainJobsPackagesOnly) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/scripts/run.sh");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("bash scripts/install-deps.sh --main-job\n"), std::string::npos);
}
