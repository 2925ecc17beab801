#pragma once
// Typed key-value preferences (int, float, string), stored as JSON in
// "prefs.json" under the persistent data folder. Loaded on first use; Save()
// writes atomically. A corrupt or unreadable file is logged and the store
// starts empty. Reading a key of another type yields the default.
#include <string>

namespace engine {

class Prefs {
public:
    static void setInt(const std::string& key, int value);
    static int getInt(const std::string& key, int defaultValue = 0);
    static void setFloat(const std::string& key, float value);
    static float getFloat(const std::string& key, float defaultValue = 0.0f);
    static void setString(const std::string& key, const std::string& value);
    static std::string getString(const std::string& key, const std::string& defaultValue = "");
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    // Writes the store to disk; false when the write failed (logged).
    static bool save();

    // The backing file (default: <persistent data>/prefs.json).
    static std::string filePath();
    // Forgets the loaded store; the next access reads the file again.
    static void reset();
};

} // namespace engine
