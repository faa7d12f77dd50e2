// Preferences are kept as one text file per domain in the engine's config folder, one "key=value" line
// per entry, with "\\", "\n", "\r" and "=" escaped. Every change rewrites the file atomically: a temporary
// file in the same folder is written, synced and renamed over the old one, so a crash leaves either the
// old or the new contents. The bundle settings file uses the same line form.

#include "Runtime/Utilities/PlatformFolders.h"

#include "PlatformDependent/Linux/CorePlatform/AtomicFile.h"
#include "PlatformDependent/Linux/CorePlatform/PreferenceText.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace
{
    std::mutex& StoreMutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }

    bool ReadWholeFile(const std::string& path, std::string& out)
    {
        FILE* f = fopen(path.c_str(), "rb");
        if (f == nullptr)
            return false;
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0)
            out.append(buffer, got);
        bool ok = !ferror(f);
        fclose(f);
        return ok;
    }

    // Lines without "=" are skipped; a later line wins over an earlier one with the same key.
    std::map<std::string, std::string> ParseEntries(const std::string& text)
    {
        std::map<std::string, std::string> entries;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            size_t eq = line.find('=');
            if (eq != std::string::npos)
                entries[UnescapePreferenceText(line.substr(0, eq))] = UnescapePreferenceText(line.substr(eq + 1));
            start = end + 1;
        }
        return entries;
    }

    std::string DomainFile(const std::string& domain)
    {
        std::string folder = GetUserPreferencesFolder();
        // The domain names one file: no folder parts.
        if (folder.empty() || domain.empty() || domain.find('/') != std::string::npos || domain[0] == '.')
            return std::string();
        return folder + "/" + domain + ".prefs";
    }
}

bool PlatformGetPreference(const std::string& domain, const std::string& key, std::string& outValue)
{
    const std::string path = DomainFile(domain);
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> lock(StoreMutex());
    std::string text;
    if (!ReadWholeFile(path, text))
        return false;
    auto entries = ParseEntries(text);
    auto it = entries.find(key);
    if (it == entries.end())
        return false;
    outValue = it->second;
    return true;
}

bool PlatformSetPreference(const std::string& domain, const std::string& key, const std::string& value)
{
    const std::string path = DomainFile(domain);
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> lock(StoreMutex());
    std::string text;
    ReadWholeFile(path, text);
    auto entries = ParseEntries(text);
    entries[key] = value;
    std::string out;
    for (const auto& entry : entries)
        out += EscapePreferenceText(entry.first) + "=" + EscapePreferenceText(entry.second) + "\n";
    return WriteFileAtomically(path, out);
}

std::string ReadBundleIdentifier(const std::string& dataFolder)
{
    if (dataFolder.empty())
        return std::string();
    std::string folder = dataFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    size_t slash = folder.rfind('/');
    std::string parent = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : folder.substr(0, slash));
    std::string text;
    if (!ReadWholeFile(parent + (parent.back() == '/' ? "" : "/") + "BundleSettings.txt", text))
        return std::string();
    auto entries = ParseEntries(text);
    auto it = entries.find("identifier");
    return it == entries.end() ? std::string() : it->second;
}
