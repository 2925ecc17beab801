#pragma once
// Platform members of OrluHelper: stored settings (the engine's preference
// store, never saved explicitly here), paths and files, the logout and
// background-download broadcasts, clipboard, URL, vibration and the game
// quality. File members reach only the app's folders (ScriptFiles); URLs
// must be http or https.
#include <cstdint>
#include <string>

namespace Client::Library {

class OrluHelperPlatform {
public:
    static void SetApplicationFrame(const std::string& _key, int _value);
    static std::string GetString(const std::string& key, const std::string& defaultVal);
    static float GetFloat(const std::string& key, float defaultVal);
    static float GetInt(const std::string& key, int defaultVal);
    static bool HasKey(const std::string& key);
    static void SetString(const std::string& key, const std::string& value);
    static void SetFloat(const std::string& key, float value);
    static void SetInt(const std::string& key, int value);
    static void RemoveString(const std::string& key);

    static std::string CombinePath(const std::string& path1, const std::string& path2);
    static std::string GetFileName(const std::string& fullPath);
    static void DeleteDirectory(const std::string& path);
    static bool CheckFileSize(const std::string& _path, std::int64_t _size);

    static void BoardCastLogout();
    static void BoardCastBackgroundDownload();
    static void CopyText(const std::string& text);
    // Opens an http(s) address with the system's handler; anything else is refused (logged).
    static void OpenUrl(const std::string& szUrl);
    static void Vibrate();
    static bool IsiOS() { return false; }
    static int GetGameQuality();

    // True for an "http://" or "https://" address (scheme in any case) with a host.
    static bool IsWebUrl(const std::string& url);
};

} // namespace Client::Library
