#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/CorePlatform/AtomicFile.h"
#include "PlatformDependent/Linux/CorePlatform/PreferenceText.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/ApplicationPaths.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformFolders.h"

namespace
{
    bool IsValidUTF8(const std::string& text)
    {
        if (text.empty())
            return true;
        std::vector<UTF16> units(text.size());
        const UTF8* source = reinterpret_cast<const UTF8*>(text.data());
        UTF16* target = units.data();
        return ConvertUTF8toUTF16(&source, source + text.size(), &target, target + units.size(), strictConversion) == conversionOK;
    }

    // False when the file exists but cannot be read; a missing file is an empty one.
    bool ReadTextFile(const std::string& path, std::string& out, bool& exists)
    {
        out.clear();
        FILE* f = fopen(path.c_str(), "rb");
        exists = f != nullptr;
        if (f == nullptr)
            return errno == ENOENT;
        char buffer[16384];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0)
            out.append(buffer, got);
        bool ok = !ferror(f);
        fclose(f);
        return ok;
    }

    template<class T>
    bool ParseNumber(const std::string& text, T& out)
    {
        const char* end = text.data() + text.size();
        auto result = std::from_chars(text.data(), end, out);
        return result.ec == std::errc() && result.ptr == end;
    }
}

std::string GetPreferencesKey(const std::string& key)
{
    std::string result = key;
    for (char& c : result)
    {
        if (c == '@')
            c = '_';
    }
    return result;
}

PlayerPrefsStore::PlayerPrefsStore(const std::string& path)
{
    if (!path.empty())
        AttachFile(path);
}

bool PlayerPrefsStore::AttachFile(const std::string& path)
{
    std::string text;
    bool exists = false;
    bool readable = ReadTextFile(path, text, exists);
    Entries fromFile;
    int damagedLines = 0;
    if (readable)
        Parse(text, fromFile, damagedLines);
    if (!readable)
        ErrorString(("Player preferences could not be read from \"" + path + "\"").c_str());
    else if (damagedLines > 0)
        WarningString(("Player preferences in \"" + path + "\": " + std::to_string(damagedLines) + " damaged line(s) skipped").c_str());

    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Path = path;
    if (!m_DeletedAllBeforeAttach)
    {
        for (auto& entry : fromFile)
        {
            if (m_DeletedBeforeAttach.count(entry.first) == 0)
                m_Entries.emplace(entry.first, entry.second);
        }
    }
    else
    {
        m_Dirty = true;
    }
    if (!m_DeletedBeforeAttach.empty())
        m_Dirty = true;
    m_DeletedBeforeAttach.clear();
    m_DeletedAllBeforeAttach = false;
    // An unreadable file is never overwritten by this store: it may still hold the player's values.
    if (!readable)
        m_Path.clear();
    return readable;
}

std::string PlayerPrefsStore::GetPath() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Path;
}

bool PlayerPrefsStore::Parse(const std::string& text, Entries& out, int& damagedLines)
{
    damagedLines = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        size_t eq = line.find('=');
        if (line.size() < 2 || line[1] != ':' || eq == std::string::npos)
        {
            ++damagedLines;
            continue;
        }
        std::string key = UnescapePreferenceText(line.substr(2, eq - 2));
        std::string valueText = line.substr(eq + 1);
        Value value;
        bool ok = true;
        switch (line[0])
        {
            case 'i':
                value.type = Type::Int;
                ok = ParseNumber(valueText, value.intValue);
                break;
            case 'f':
                value.type = Type::Float;
                ok = ParseNumber(valueText, value.floatValue);
                break;
            case 's':
                value.type = Type::String;
                value.stringValue = UnescapePreferenceText(valueText);
                break;
            default:
                ok = false;
                break;
        }
        if (!ok)
        {
            ++damagedLines;
            continue;
        }
        out[key] = value;
    }
    return damagedLines == 0;
}

std::string PlayerPrefsStore::Serialize(const Entries& entries)
{
    std::string out;
    for (const auto& entry : entries)
    {
        const Value& value = entry.second;
        char number[64];
        switch (value.type)
        {
            case Type::Int:
            {
                auto result = std::to_chars(number, number + sizeof(number), value.intValue);
                out += "i:" + EscapePreferenceText(entry.first) + "=" + std::string(number, result.ptr) + "\n";
                break;
            }
            case Type::Float:
            {
                auto result = std::to_chars(number, number + sizeof(number), value.floatValue);
                out += "f:" + EscapePreferenceText(entry.first) + "=" + std::string(number, result.ptr) + "\n";
                break;
            }
            case Type::String:
                out += "s:" + EscapePreferenceText(entry.first) + "=" + EscapePreferenceText(value.stringValue) + "\n";
                break;
        }
    }
    return out;
}

void PlayerPrefsStore::Store(const std::string& key, const Value& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string storedKey = GetPreferencesKey(key);
    // Setting the value a key has changes nothing to write (the window's size is set on every start).
    auto found = m_Entries.find(storedKey);
    if (found == m_Entries.end() || found->second.type != value.type || found->second.intValue != value.intValue ||
        std::memcmp(&found->second.floatValue, &value.floatValue, sizeof(float)) != 0 ||
        found->second.stringValue != value.stringValue)
        m_Dirty = true;
    m_Entries[storedKey] = value;
    m_DeletedBeforeAttach.erase(storedKey);
}

bool PlayerPrefsStore::SetInt(const std::string& key, int value)
{
    Value v;
    v.type = Type::Int;
    v.intValue = value;
    Store(key, v);
    return true;
}

bool PlayerPrefsStore::SetFloat(const std::string& key, float value)
{
    Value v;
    v.type = Type::Float;
    v.floatValue = value;
    Store(key, v);
    return true;
}

bool PlayerPrefsStore::SetString(const std::string& key, const std::string& value)
{
    if (!IsValidUTF8(value))
    {
        DeleteKey(key);
        return false;
    }
    Value v;
    v.type = Type::String;
    v.stringValue = value;
    Store(key, v);
    return true;
}

int PlayerPrefsStore::GetInt(const std::string& key, int defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Entries.find(GetPreferencesKey(key));
    if (it == m_Entries.end() || it->second.type != Type::Int)
        return defaultValue;
    return int(uint32_t(uint64_t(it->second.intValue)));
}

float PlayerPrefsStore::GetFloat(const std::string& key, float defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Entries.find(GetPreferencesKey(key));
    if (it == m_Entries.end() || it->second.type != Type::Float)
        return defaultValue;
    return it->second.floatValue;
}

std::string PlayerPrefsStore::GetString(const std::string& key, const std::string& defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Entries.find(GetPreferencesKey(key));
    if (it == m_Entries.end() || it->second.type != Type::String)
        return defaultValue;
    return it->second.stringValue;
}

bool PlayerPrefsStore::HasKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries.count(GetPreferencesKey(key)) != 0;
}

void PlayerPrefsStore::DeleteKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string storedKey = GetPreferencesKey(key);
    if (m_Entries.erase(storedKey) != 0)
        m_Dirty = true;
    if (m_Path.empty())
        m_DeletedBeforeAttach.insert(storedKey);
}

void PlayerPrefsStore::DeleteAll()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
    m_Dirty = true;
    if (m_Path.empty())
    {
        m_DeletedBeforeAttach.clear();
        m_DeletedAllBeforeAttach = true;
    }
}

bool PlayerPrefsStore::Sync()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Path.empty())
        return false;
    if (!m_Dirty)
        return true;
    if (!WriteFileAtomically(m_Path, Serialize(m_Entries)))
        return false;
    m_Dirty = false;
    return true;
}

namespace
{
    struct ProcessPlayerPrefs
    {
        PlayerPrefsStore store;
        std::mutex attachMutex;
        bool attached = false;
    };

    ProcessPlayerPrefs& GetProcessPlayerPrefs()
    {
        static ProcessPlayerPrefs s_Prefs;
        return s_Prefs;
    }

    std::string ProcessPreferencesFilePath()
    {
        std::string folder = GetUserPreferencesFolder();
        std::string identifier = GetApplicationSpecificDataPathAppendix(false);
        if (folder.empty() || identifier.empty())
            return std::string();
        return AppendPathName(folder, identifier + ".playerprefs");
    }

    // Binds the process-wide store to its file as soon as the application's identifier is known.
    PlayerPrefsStore& GetStore()
    {
        ProcessPlayerPrefs& prefs = GetProcessPlayerPrefs();
        std::lock_guard<std::mutex> lock(prefs.attachMutex);
        if (!prefs.attached)
        {
            std::string path = ProcessPreferencesFilePath();
            if (!path.empty())
            {
                prefs.attached = true;
                prefs.store.AttachFile(path);
            }
        }
        return prefs.store;
    }
}

bool PlayerPrefs::SetInt(const std::string& key, int value) { return GetStore().SetInt(key, value); }
bool PlayerPrefs::SetFloat(const std::string& key, float value) { return GetStore().SetFloat(key, value); }
bool PlayerPrefs::SetString(const std::string& key, const std::string& value) { return GetStore().SetString(key, value); }
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return GetStore().GetInt(key, defaultValue); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return GetStore().GetFloat(key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) { return GetStore().GetString(key, defaultValue); }
bool PlayerPrefs::HasKey(const std::string& key) { return GetStore().HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { GetStore().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { GetStore().DeleteAll(); }

bool PlayerPrefs::Sync()
{
    PlayerPrefsStore& store = GetStore();
    if (store.GetPath().empty())
    {
        ErrorString("Player preferences not saved: the application has no identifier or there is no config folder");
        return false;
    }
    if (!store.Sync())
    {
        ErrorString(("Player preferences could not be written to \"" + store.GetPath() + "\"").c_str());
        return false;
    }
    return true;
}

std::string PlayerPrefs::GetPreferencesFilePath() { return GetStore().GetPath(); }
