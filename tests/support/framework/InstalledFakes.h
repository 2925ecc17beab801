#pragma once
// Stand-ins for the implementations that higher layers install for lower
// ones (the Lua entry caller, the update status, the payment sender), so a
// lower layer is tested alone. Each installs itself while it lives.
#include "platform/IGmPaySender.h"
#include "platform/ILuaEntryCaller.h"
#include "platform/IUpdateStatus.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace vesk::testing {

// No Lua entry caller, update status or payment sender installed.
inline void withdrawInstalledServices() {
    Client::Library::ILuaEntryCaller::Install(nullptr);
    Client::Library::IUpdateStatus::Install(nullptr);
    Client::Library::IGmPaySender::Install(nullptr);
}

struct FakeLuaEntries final : Client::Library::ILuaEntryCaller {
    using Answer = std::function<TextResults(const std::string& _name, const std::optional<std::string>& _arg)>;
    Answer answer;
    explicit FakeLuaEntries(Answer a) : answer(std::move(a)) { Install(this); }
    ~FakeLuaEntries() override { Withdraw(this); }
    FakeLuaEntries(const FakeLuaEntries&) = delete;
    FakeLuaEntries& operator=(const FakeLuaEntries&) = delete;
    TextResults CallLuaEntry(const std::string& _name, const std::optional<std::string>& _arg) override {
        return answer(_name, _arg);
    }
};

struct FakeUpdateStatus final : Client::Library::IUpdateStatus {
    std::string resVersion;
    std::string appVersion;
    bool hasBackUpdate = false;
    std::int64_t backUpdateTotalSize = 0;
    std::int64_t curBackUpdateSize = 0;
    float curBackDownloadValue = 0.0f;
    bool isBackDownloading = false;

    FakeUpdateStatus() { Install(this); }
    ~FakeUpdateStatus() override { Withdraw(this); }
    FakeUpdateStatus(const FakeUpdateStatus&) = delete;
    FakeUpdateStatus& operator=(const FakeUpdateStatus&) = delete;
    std::string ResVersion() override { return resVersion; }
    std::string AppVersion() override { return appVersion; }
    bool HasBackUpdate() override { return hasBackUpdate; }
    std::int64_t BackUpdateTotalSize() override { return backUpdateTotalSize; }
    std::int64_t CurBackUpdateSize() override { return curBackUpdateSize; }
    float CurBackDownloadValue() override { return curBackDownloadValue; }
    bool IsBackDownloading() override { return isBackDownloading; }
};

struct FakeGmPaySender final : Client::Library::IGmPaySender {
    using Send = std::function<void(const Client::Library::GmPayFields&, std::function<void()>)>;
    Send send;
    explicit FakeGmPaySender(Send s) : send(std::move(s)) { Install(this); }
    ~FakeGmPaySender() override { Withdraw(this); }
    FakeGmPaySender(const FakeGmPaySender&) = delete;
    FakeGmPaySender& operator=(const FakeGmPaySender&) = delete;
    void SendGmPay(const Client::Library::GmPayFields& _fields, std::function<void()> _onAnswered) override {
        send(_fields, std::move(_onAnswered));
    }
};

} // namespace vesk::testing
