#pragma once
// Names of the SDK actions the framework sends (each is the native method's name).
namespace Client::Library {

class SDKActions {
public:
    static constexpr const char* UDID = "UDID";
    static constexpr const char* EXIT = "Exit";
    static constexpr const char* CHECK_FAILED_ORDER = "CheckFailedOrder";
    static constexpr const char* DOWNLOAD_APP = "GameUpdate";
    static constexpr const char* UPDATE_FINISHED = "UpdateFinished";
    static constexpr const char* UPDATE_FAILED = "UpdateFailed";
    static constexpr const char* UPDATE_BEGIN = "UpdateBegin";
    static constexpr const char* START_FIRST_CONNECT = "StartFirstConnect";
    static constexpr const char* CHECK_RESOURCE = "CheckResource";
    static constexpr const char* CHECK_FINISHED = "CheckFinished";
    static constexpr const char* INIT_RES_START = "InitResourceStart";
    static constexpr const char* INIT_RES_FINISHED = "InitResourceFinished";
    static constexpr const char* SPLASH_BEGIN = "SplashBegin";
    static constexpr const char* SPLASH_CLOSE = "SplashClose";
    static constexpr const char* CLICK_CANCEL_DOWNLOAD_RES = "ClickCancelDownloadRes";
    static constexpr const char* CLICK_START_DOWNLOAD_RES = "ClickStartDownloadRes";
    static constexpr const char* __INFO_GET_FREEDISKSPACE = "InfoGetFreeDiskSpace";
    static constexpr const char* UPLOAD_EVENT = "UploadEvent";
    static constexpr const char* SETUPDATEMODE = "SetUpdateMode";
};

} // namespace Client::Library
