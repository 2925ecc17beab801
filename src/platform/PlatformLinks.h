#pragma once
// The platform services' calls into the update manager, the HTTP service
// and the Lua host, which sit above the platform folder: each link is filled
// by its subsystem when that subsystem starts, so the platform code does not
// include them. An unset link answers as the table says; nothing here keeps
// state of its own.
//
//   link                  filled by                 unset
//   ResVersion ...        update manager            "", false, 0
//   SendGmPay             HTTP service              error log, nothing sent
//   CallLua               Lua bridge                one empty text
//   LuaGC                 Lua host                  nothing
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

// The fields of the test payment notice (DevSDKHelper "Pay").
struct GmPayFields {
    int activityId = 0;
    int payId = 0;
    std::string orderId;
    int money = 0;
};

class PlatformLinks {
public:
    // ---- update manager ----
    static inline std::function<std::string()> ResVersion;
    static inline std::function<std::string()> AppVersion;
    static inline std::function<bool()> HasBackUpdate;
    static inline std::function<std::int64_t()> BackUpdateTotalSize;
    static inline std::function<std::int64_t()> CurBackUpdateSize;
    static inline std::function<float()> CurBackDownloadValue;
    static inline std::function<bool()> IsBackDownloading;

    // ---- HTTP service ----
    // Sends the payment notice to the game-server path "gmPay" with no error
    // callbacks; _onAnswered runs once after a successful answer.
    static inline std::function<void(const GmPayFields& _fields, std::function<void()> _onAnswered)> SendGmPay;

    // ---- Lua host ----
    // LuaBridge.CallLua: the entry's results as text (nullopt for nil); one
    // empty text when the bridge is not loaded or has no such entry.
    using LuaResults = std::vector<std::optional<std::string>>;
    static inline std::function<LuaResults(const std::string& _actionName, const std::optional<std::string>& _args)>
        CallLuaLink;
    static inline std::function<void()> LuaGCLink;

    // Calls through the links with the unset answers above.
    static LuaResults CallLua(const std::string& _actionName, const std::optional<std::string>& _args = std::nullopt);
    static void LuaGC();

    // Unsets every link (tests).
    static void Reset();
};

} // namespace Client::Library
