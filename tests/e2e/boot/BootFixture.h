#pragma once
// The boot of the sample game in-process: the packed sample game (version 1)
// copied to a temporary streaming folder, its app configuration written with
// the test's settings, the root object made as vesk-client makes it, frames
// on the manual clock, the SDK actions recorded, and the boot services'
// connect replaced where a test says so.
#include "support/framework/FrameworkFixture.h"

#include "boot/BootServices.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace boot_test {

// A connect answer with a bundle key (made by openssl) that opens the
// sample game's script bundles.
struct SampleKey {
    std::string privateKeyXml;
    std::string encryptedKey;
};
const SampleKey& sampleKey();

class BootTest : public vesk::testing::FrameworkTest {
protected:
    BootTest();
    ~BootTest() override;

    // Copies the packed sample game and writes the app configuration (the
    // sample's own, with these keys replaced).
    void install(const nlohmann::json& config = nlohmann::json::object(), int version = 1);
    // The root object; the boot starts in the next frame.
    void start();
    // Frames of 1/60 s until pred holds; false after maxFrames.
    bool runUntil(const std::function<bool()>& pred, int maxFrames = 20000);
    void frames(int n) {
        runUntil([] { return false; }, n);
    }

    // What the boot hooks see: a connect that answers with the sample key
    // (enable: the answer's update flag), or fails with the codes given first.
    // There is no game server then: the sample game is told to play offline.
    void fakeConnect(std::vector<int> failures = {}, bool enable = false);
    int connectCalls() const { return m_connectCalls; }

    // The text shown by a panel's child "Status"/"Title"/... ("" when none),
    // and whether any shown text starts with prefix.
    static bool shows(const std::string& prefix);
    static std::vector<std::string> shownTexts();
    static std::string currentState();
    // The error log, one entry a line (for failure messages).
    std::string errors() const;
    static bool panelOpen(const std::string& name);
    // Clicks a panel's button (its child "RetryBtn" or "CancelBtn").
    static void click(const std::string& panel, const std::string& button);

    // Writes the app configuration of the installed game (after install).
    void writeAppConfig();

    std::vector<std::string> m_sdk; // SDK actions in call order
    nlohmann::json m_appConfig;
    std::string m_streaming;
    std::string m_persistent;
    int m_connectCalls = 0;
};

} // namespace boot_test
