// Preferences are kept as one text file per domain in the engine's config folder, one "key=value" line
// per entry, with "\\", "\n", "\r" and "=" escaped. Every change rewrites the file atomically: a temporary
// file in the same folder is written, synced and renamed over the old one, so a crash leaves either the
// old or the new contents. The bundle settings file uses the same line form.

#include "Runtime/Utilities/PlatformFolders.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::mutex& StoreMutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }

    std::string Escape(const std::string& s)
    {
        std::string r;
        r.reserve(s.size());
        for (char c : s)
        {
            switch (c)
            {
                case '\\': r += "\\\\"; break;
                case '\n': r += "\\n"; break;
                case '\r': r += "\\r"; break;
                case '=': r += "\\e"; break;
                default: r.push_back(c); break;
            }
        }
        return r;
    }

    std::string Unescape(const std::string& s)
    {
        std::string r;
        r.reserve(s.size());
        for (size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] != '\\' || i + 1 == s.size())
            {
                r.push_back(s[i]);
                continue;
            }
            switch (s[++i])
            {
                case 'n': r.push_back('\n'); break;
                case 'r': r.push_back('\r'); break;
                case 'e': r.push_back('='); break;
                default: r.push_back(s[i]); break;
            }
        }
        return r;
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
                entries[Unescape(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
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

    bool MakeFolders(const std::string& folder)
    {
        for (size_t pos = 1; pos <= folder.size(); ++pos)
        {
            if (pos == folder.size() || folder[pos] == '/')
            {
                std::string partial = folder.substr(0, pos);
                if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                    return false;
            }
        }
        struct stat st;
        return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    bool WriteAtomically(const std::string& path, const std::string& contents)
    {
        const std::string folder = path.substr(0, path.rfind('/'));
        if (!MakeFolders(folder))
            return false;
        std::string temp = path + ".tmp." + std::to_string(getpid());
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        size_t done = 0;
        while (done < contents.size())
        {
            ssize_t n = write(fd, contents.data() + done, contents.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                close(fd);
                unlink(temp.c_str());
                return false;
            }
            done += size_t(n);
        }
        if (fsync(fd) != 0 || close(fd) != 0)
        {
            unlink(temp.c_str());
            return false;
        }
        if (rename(temp.c_str(), path.c_str()) != 0)
        {
            unlink(temp.c_str());
            return false;
        }
        int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0)
        {
            fsync(dirFd);
            close(dirFd);
        }
        return true;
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
        out += Escape(entry.first) + "=" + Escape(entry.second) + "\n";
    return WriteAtomically(path, out);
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
