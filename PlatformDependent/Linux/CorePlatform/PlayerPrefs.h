#pragma once
// The game's persistent store of small values under string keys: integers, floats and strings that
// survive between runs. Every '@' of a key is read as '_', so "a@b" and "a_b" name the same value. Each
// value keeps the type it was stored with; reading it as another type gives the reader's default.
//
// Changes live in memory until Sync, which replaces the file atomically (temporary file, fsync,
// rename): a crash during a save leaves the previous file intact. The process-wide store behind the
// PlayerPrefs statics lives in the engine's config folder, in "<application identifier>.playerprefs";
// until the application's identifier is known it only keeps values in memory, and once it is known the
// file's values are read in under the changes made so far. All calls are thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

// The key under which a caller's key is stored: every '@' replaced by '_'.
std::string GetPreferencesKey(const std::string& key);

// One preference file. Text, one entry per line: "i:", "f:" or "s:" for the type, the escaped key, "=",
// then the decimal integer, the shortest round-trip decimal float, or the escaped string.
class PlayerPrefsStore
{
public:
    // Empty path: kept in memory only, until AttachFile.
    explicit PlayerPrefsStore(const std::string& path = std::string());

    // Reads the file at `path` (when it exists) and keeps its values under the ones already changed here;
    // later Syncs write there. False when an existing file cannot be read.
    bool AttachFile(const std::string& path);
    std::string GetPath() const;

    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    // False, and the key removed, when the value is not valid UTF-8.
    bool SetString(const std::string& key, const std::string& value);
    // Stored integers wider than 32 bits (written by another program) come back truncated to 32 bits.
    int GetInt(const std::string& key, int defaultValue) const;
    float GetFloat(const std::string& key, float defaultValue) const;
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the values when anything changed since the last write. False when the file could not be
    // written (the values stay in memory and the next Sync tries again) or there is no file yet.
    bool Sync();

private:
    enum class Type { Int, Float, String };
    struct Value
    {
        Type type = Type::Int;
        int64_t intValue = 0;
        float floatValue = 0.0f;
        std::string stringValue;
    };
    typedef std::map<std::string, Value> Entries;

    static bool Parse(const std::string& text, Entries& out, int& damagedLines);
    static std::string Serialize(const Entries& entries);
    void Store(const std::string& key, const Value& value);

    mutable std::mutex m_Mutex;
    std::string m_Path;
    Entries m_Entries;
    // Keys removed before a file was attached, so that the file's values do not bring them back.
    std::set<std::string> m_DeletedBeforeAttach;
    bool m_DeletedAllBeforeAttach = false;
    bool m_Dirty = false;
};

// The process-wide player preferences.
class PlayerPrefs
{
public:
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the preferences to disk; false (logged) when they could not be written.
    static bool Sync();

    // The file of the process-wide store; empty while the application's identifier is unknown.
    static std::string GetPreferencesFilePath();
};
