#pragma once
// Names of the events the framework raises or listens to.
namespace Client::Library::EventNames {

// Raised on the health-advice state's own receiver when the notice ends.
inline constexpr const char* CSE_EVENT_JKTIPS_FADE_FINISH = "CSE_EVENT_JKTIPS_FADE_FINISH";
// Raised on the update state's own receiver when the version check is over.
inline constexpr const char* CSE_EVENT_UPDATE_FINISH = "CSE_EVENT_UPDATE_FINISH";
// To all: the player logs out of the game run.
inline constexpr const char* CSE_EVENT_LEAVE_GAMERUN_STATE = "CSE_EVENT_LEAVE_GAMERUN_STATE";
// To all, from Lua: in-game version check, then leave.
inline constexpr const char* CSE_EVENT_IN_GAME_UPDATE = "CSE_EVENT_IN_GAME_UPDATE";
// To all: start the background download.
inline constexpr const char* CSE_EVENT_START_BACK_DOWNLOAD = "CSE_EVENT_START_BACK_DOWNLOAD";
// To all: background download progress (one float, 0 to 1), when it changed.
inline constexpr const char* CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED = "CSE_EVENT_BACK_DOWNLOAD_VALUECHANGED";
// To all: the last file of the background download list is downloaded.
inline constexpr const char* CSE_EVENT_FINISH_BACK_DOWNLOAD = "CSE_EVENT_FINISH_BACK_DOWNLOAD";
// To all: the background update is complete and its flag file written.
inline constexpr const char* CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH = "CSE_EVENT_BACK_DOWNLOAD_ALL_FINISH";
// To all: the UI top inset setting was stored.
inline constexpr const char* CHANGE_UI_TOP_HEIGHT = "CHANGE_UI_TOP_HEIGHT";
// To all: the played video reached its end.
inline constexpr const char* VIDEO_PLAY_FINISH = "VIDEO_PLAY_FINISH";
// To all: before a missing bundle is downloaded, and when that is over.
inline constexpr const char* ADD_RESOURCE_DOWNLOAD_MASK = "ADD_RESOURCE_DOWNLOAD_MASK";
inline constexpr const char* REMOVE_RESOURCE_DOWNLOAD_MASK = "REMOVE_RESOURCE_DOWNLOAD_MASK";

} // namespace Client::Library::EventNames
