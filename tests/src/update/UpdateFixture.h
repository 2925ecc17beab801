#pragma once
// Shared set-up of the update manager tests: a fresh engine on the manual
// clock, the devserver's update service on loopback (in process), versions
// of archives made by the zip tool with lists digested by md5sum, a
// recording update screen and SDK, and frame driving as the boot states do
// it (DownLoadingRes, then the module update).
#include "TestHelpers.h"

#include "support/engine/LoopbackServers.h"
#include "support/engine/NativeRecorder.h"
#include "support/framework/FrameworkFixture.h"

#include "UpdateService.h"

#include "update/IUpdateUI.h"
#include "update/UpdateManager.h"

#include "engine/native/NativeHost.h"

#include <httplib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace update_test {

using namespace Client::Library;
using namespace Client::Library::DownLoader;
using Loader = Client::Library::DownLoader::DownLoader;

// The native SDK layer: records every call, answers from a function.
struct SdkRecorder : vesk::testing::NativeRecorder {
    // Calls of UploadEvent, as "arg0|arg1".
    std::vector<std::string> uploads() const;
};

// An update screen that records what the manager asks of it.
class FakeUI : public IUpdateUI {
public:
    std::int32_t showType = 0;
    std::vector<CMessageBoxInfoPtr> boxes;
    std::vector<std::string> calls;
    std::map<int, std::string> texts;
    std::vector<std::string> text1, text2;
    float mainSlider = 0, subSlider = 0;
    std::int64_t videoTotal = -1;
    bool videoFirst = false;

    std::int32_t m_showType() const override { return showType; }
    void Setm_showType(std::int32_t v) override { showType = v; }
    void SetMessageBoxCallBack(const CMessageBoxInfoPtr& info) override { boxes.push_back(info); }
    void SetStartCallBack(ActionDelegate, const std::string&) override { calls.push_back("SetStartCallBack"); }
    void SetMainSlider(float v) override { mainSlider = v; }
    void SetSubSlider(float v) override { subSlider = v; }
    void SetIsEnableUpdate() override { calls.push_back("SetIsEnableUpdate"); }
    void SetText(ETextType t, const std::string& s) override {
        texts[static_cast<int>(t)] = s;
        (t == ETextType::EDownText_1 ? text1 : text2).push_back(s);
    }
    void DisableVideo() override { calls.push_back("DisableVideo"); }
    void SetStartDownloadUI() override { calls.push_back("SetStartDownloadUI"); }
    void ShowDownLoadUI() override { calls.push_back("ShowDownLoadUI"); }
    void CheckShowVideo(std::int64_t total, bool first) override {
        videoTotal = total;
        videoFirst = first;
        calls.push_back("CheckShowVideo");
    }
    void SetDownLoadFinishUI() override { calls.push_back("SetDownLoadFinishUI"); }

    CMessageBoxInfoPtr last() const { return boxes.empty() ? nullptr : boxes.back(); }
    // Presses a button of the last box (as the screen does: its action once).
    void press(ActionDelegate CMessageBoxInfo::*which);
    void ok() { press(&CMessageBoxInfo::m_actionOk); }
    void cancel() { press(&CMessageBoxInfo::m_actionCancel); }
    void center() { press(&CMessageBoxInfo::m_actionCenter); }
};

// The update service on 127.0.0.1, port picked by the system.
class UpdateServer {
public:
    devserver::UpdateService service;
    std::unique_ptr<vesk::testing::HttpServer> http;

    // Starts (again, after stop) on a new port.
    void start();
    void stop();
    ~UpdateServer() { stop(); }
    // The headers of every request served, by path, in order.
    std::vector<std::pair<std::string, httplib::Headers>> seen() const {
        std::lock_guard<std::mutex> lock(m_seenMutex);
        return m_seen;
    }
    int port() const { return m_port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/game/"; }

private:
    int m_port = 0;
    mutable std::mutex m_seenMutex;
    std::vector<std::pair<std::string, httplib::Headers>> m_seen;
};

// One archive: entries (path -> content) zipped by the zip tool.
struct ArchiveSpec {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;
};

class UpdateTest : public vesk::testing::FrameworkTest {
protected:
    UpdateTest();
    ~UpdateTest() override;

    // The versions folder of the server and one version's set of a kind
    // ("fore" or "back"): the archives and the list "files.txt" (md5sum digests).
    std::string versionsRoot() const { return m_dir.file("versions"); }
    void makeVersion(const std::string& version, const std::string& kind, const std::vector<ArchiveSpec>& archives,
                     bool writeList = true);
    // Starts the server on the versions folder (config edits applied first);
    // a running one is stopped and started anew.
    void startServer(const std::function<void(devserver::UpdateConfig&)>& edit = nullptr);
    // A fresh update manager with a fresh screen, as after a restart of the app.
    void freshManager();

    // Device folders.
    std::string persistent() const { return m_dir.file("persistent"); }
    std::string docs(const std::string& name = {}) const { return m_dir.file("persistent/Documents/" + name); }
    std::string temp(const std::string& name = {}) const { return m_dir.file("persistent/Temp/" + name); }
    std::string platform(const std::string& name = {}) const { return m_dir.file("persistent/Android/" + name); }
    // In-package text resources ("AppVersion", "AssetsVersion").
    void packaged(const std::string& name, const std::string& text);
    // The packaged file-info list (streaming assets).
    void packagedList(const std::string& text);

    // One frame of the boot: clock, DownLoadingRes, module update.
    void frame(double dt = 0);
    // Frames on a still clock until pred holds (sockets and workers need real time).
    bool pump(const std::function<bool()>& pred, long maxFrames = 3000000);
    // Frames with the clock moving dt each.
    void frames(int n, double dt);
    // Starts a check; the callback counts into callbacks.
    void check();
    // Waits until the check has been answered and decided (the check callback,
    // a box, or a download state).
    bool settle(long maxFrames = 3000000);
    // Runs a whole update: check, then frames until done (callback) or a box shows.
    bool runUpdate();

    std::shared_ptr<UpdateManager> um;
    std::shared_ptr<FakeUI> ui;
    SdkRecorder sdk;
    UpdateServer server;
    int callbacks = 0;
    // Runs in each frame between the engine's step (web requests, timers) and DownLoadingRes.
    std::function<void()> afterTick;
};

} // namespace update_test
