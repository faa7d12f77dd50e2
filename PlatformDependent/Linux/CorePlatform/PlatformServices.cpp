#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

extern char** environ;

std::string GetApplicationFolder()
{
    // A program file holds no folders, so the program's folder is both the application and its folder.
    return GetApplicationPath();
}

std::string GetApplicationExecutablePath()
{
    static std::once_flag s_Once;
    static std::string s_Path;
    std::call_once(s_Once, [] {
        char buffer[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (length > 0)
            s_Path.assign(buffer, size_t(length));
    });
    return s_Path;
}

bool IsPathCreated(const std::string& path)
{
    struct stat st;
    return stat(PathToAbsolutePath(path).c_str(), &st) == 0;
}

bool CreateFile(const std::string& path, int type, int creator)
{
    const std::string absolute = PathToAbsolutePath(path);
    const std::string name = GetLastPathNameComponent(absolute);
    const std::string parent = DeleteLastPathNameComponent(absolute);
    char resolved[PATH_MAX];
    struct stat st;
    if (name.empty() || realpath(parent.empty() ? "/" : parent.c_str(), resolved) == nullptr ||
        stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;

    // File names are limited to fewer than 255 UTF-16 units.
    std::string units(name.size() * 2, '\0');
    int unitCount = 0;
    if (!ConvertUTF8toUTF16(name.data(), int(name.size()), reinterpret_cast<UTF16*>(&units[0]), unitCount))
        return false;
    if (unitCount >= 255)
    {
        AssertString("str.length >= 255");
        return false;
    }

    int fd = open(AppendPathName(resolved, name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    return close(fd) == 0;
}

int64_t GetFileSize(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

std::vector<std::string> GetLoadedDylibs()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) -> int {
            auto& list = *static_cast<std::vector<std::string>*>(data);
            // The loader lists the executable first, without a name.
            if (list.empty() && (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0'))
                list.push_back(GetApplicationExecutablePath());
            else if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                list.push_back(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

int64_t GetLoadedDylibFileSize()
{
    int64_t total = 0;
    for (const std::string& name : GetLoadedDylibs())
    {
        int64_t size = GetFileSize(name);
        if (size > 0)
            total += size;
    }
    return total;
}

int64_t GetApplicationExecutableFileSize()
{
    return GetFileSize(GetApplicationExecutablePath());
}

double StartupClock::Sample(double rawSeconds)
{
    if (!m_Started)
    {
        m_Started = true;
        m_Start = rawSeconds;
        m_Offset = 0.0;
        m_Last = 0.0;
    }
    double value = m_Offset + (rawSeconds - m_Start);
    if (value < m_Last - 1.0)
    {
        m_Offset = m_Last - (rawSeconds - m_Start);
        value = m_Last;
    }
    m_Last = value;
    return value;
}

double GetTimeSinceStartup()
{
    static std::mutex s_Mutex;
    static StartupClock s_Clock;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double raw = double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Clock.Sample(raw);
}

namespace
{
    bool IsHexDigit(char c) { return isxdigit((unsigned char)c) != 0; }

    // Unreserved and reserved characters of URLs; '%' is checked separately.
    bool IsURLCharacter(char c)
    {
        if (isalnum((unsigned char)c))
            return true;
        switch (c)
        {
            case '-': case '.': case '_': case '~':
            case ':': case '/': case '?': case '#': case '[': case ']': case '@':
            case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
                return true;
            default:
                return false;
        }
    }

    std::string ToLower(std::string text)
    {
        for (char& c : text)
            c = char(tolower((unsigned char)c));
        return text;
    }

    std::string PercentDecode(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]))
            {
                out.push_back(char(strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
                i += 2;
            }
            else
            {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    // Splits "[scheme://][user[:password]@]host[:port][/...]" into its parts; false without a host.
    bool SplitAuthority(const std::string& text, std::string& scheme, std::string& userInfo, std::string& host, std::string& port)
    {
        std::string rest = text;
        size_t schemeEnd = rest.find("://");
        scheme.clear();
        if (schemeEnd != std::string::npos)
        {
            scheme = ToLower(rest.substr(0, schemeEnd));
            rest = rest.substr(schemeEnd + 3);
        }
        rest = rest.substr(0, rest.find_first_of("/?#"));
        size_t at = rest.rfind('@');
        userInfo.clear();
        if (at != std::string::npos)
        {
            userInfo = rest.substr(0, at);
            rest = rest.substr(at + 1);
        }
        port.clear();
        if (!rest.empty() && rest[0] == '[')
        {
            size_t close = rest.find(']');
            if (close == std::string::npos)
                return false;
            host = rest.substr(0, close + 1);
            if (close + 1 < rest.size() && rest[close + 1] == ':')
                port = rest.substr(close + 2);
        }
        else
        {
            size_t colon = rest.find(':');
            host = rest.substr(0, colon);
            if (colon != std::string::npos)
                port = rest.substr(colon + 1);
        }
        return !host.empty();
    }

    std::string GetEnv(const char* name)
    {
        const char* value = getenv(name);
        return value ? std::string(value) : std::string();
    }

    bool IsHostExempt(const std::string& host, const std::string& noProxy)
    {
        const std::string lowerHost = ToLower(host);
        size_t start = 0;
        while (start <= noProxy.size())
        {
            size_t end = noProxy.find(',', start);
            if (end == std::string::npos)
                end = noProxy.size();
            std::string entry = noProxy.substr(start, end - start);
            start = end + 1;
            while (!entry.empty() && isspace((unsigned char)entry.front()))
                entry.erase(entry.begin());
            while (!entry.empty() && isspace((unsigned char)entry.back()))
                entry.pop_back();
            if (entry == "*")
                return true;
            if (!entry.empty() && entry[0] == '.')
                entry.erase(entry.begin());
            entry = ToLower(entry);
            if (entry.empty())
                continue;
            if (lowerHost == entry)
                return true;
            if (lowerHost.size() > entry.size() && lowerHost.compare(lowerHost.size() - entry.size(), entry.size(), entry) == 0 &&
                lowerHost[lowerHost.size() - entry.size() - 1] == '.')
                return true;
        }
        return false;
    }
}

bool IsValidURL(const std::string& url)
{
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !isalpha((unsigned char)url[0]))
        return false;
    for (size_t i = 1; i < colon; ++i)
    {
        char c = url[i];
        if (!isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    for (size_t i = 0; i < url.size(); ++i)
    {
        if (url[i] == '%')
        {
            if (i + 2 >= url.size() || !IsHexDigit(url[i + 1]) || !IsHexDigit(url[i + 2]))
                return false;
            i += 2;
        }
        else if (!IsURLCharacter(url[i]))
        {
            return false;
        }
    }
    return true;
}

namespace
{
    // Starts the desktop's default handler with one argument, never through a shell, and returns at once.
    bool StartDesktopHandler(const char* caller, const std::string& argument)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::string program = "xdg-open";
        char* argv[] = {&program[0], const_cast<char*>(argument.c_str()), nullptr};
        pid_t pid = 0;
        int result = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0)
        {
            ErrorString((std::string(caller) + ": could not start xdg-open: " + std::string(strerror(result))).c_str());
            return false;
        }
        // The handler may run for a while; reap it off the caller's thread so it leaves no zombie.
        try
        {
            std::thread([pid] {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
                {
                }
            }).detach();
        }
        catch (const std::system_error& error)
        {
            // The handler runs all the same; its exit status is left until the process ends.
            printf_console("%s: could not create the thread that waits for xdg-open (%s)\n", caller, error.what());
        }
        return true;
    }
}

bool OpenURL(const std::string& url)
{
    if (!IsValidURL(url))
        return false;
    return StartDesktopHandler("OpenURL", url);
}

bool OpenFileInDefaultViewer(const std::string& path)
{
    // An absolute path never reads as an option of the handler.
    if (path.empty() || path[0] != '/' || !IsPathCreated(path))
        return false;
    return StartDesktopHandler("OpenFileInDefaultViewer", path);
}

bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& credentials)
{
    proxy.clear();
    credentials.clear();
    std::string scheme, userInfo, host, port;
    if (!SplitAuthority(url, scheme, userInfo, host, port) || scheme.empty())
        return false;
    std::string noProxy = GetEnv("no_proxy");
    if (noProxy.empty())
        noProxy = GetEnv("NO_PROXY");
    if (IsHostExempt(host[0] == '[' ? host.substr(1, host.size() - 2) : host, noProxy))
        return false;

    std::string setting = GetEnv((scheme + "_proxy").c_str());
    // Upper-case HTTP_PROXY can be set by a web server's request headers, so it is never read.
    if (setting.empty() && scheme != "http")
    {
        std::string upper = scheme + "_PROXY";
        for (char& c : upper)
            c = char(toupper((unsigned char)c));
        setting = GetEnv(upper.c_str());
    }
    if (setting.empty())
        setting = GetEnv("all_proxy");
    if (setting.empty())
        setting = GetEnv("ALL_PROXY");
    if (setting.empty())
        return false;

    std::string proxyScheme, proxyUser, proxyHost, proxyPort;
    if (!SplitAuthority(setting, proxyScheme, proxyUser, proxyHost, proxyPort) || proxyHost.size() > 255)
        return false;
    long portNumber = 1080;
    if (!proxyPort.empty())
    {
        char* end = nullptr;
        portNumber = strtol(proxyPort.c_str(), &end, 10);
        if (end == nullptr || *end != '\0' || portNumber <= 0 || portNumber > 65535)
            return false;
    }
    proxy = proxyHost + ":" + std::to_string(portNumber);
    if (!proxyUser.empty())
    {
        size_t colon = proxyUser.find(':');
        std::string user = PercentDecode(proxyUser.substr(0, colon));
        std::string password = colon == std::string::npos ? std::string() : PercentDecode(proxyUser.substr(colon + 1));
        credentials = user + ":" + password;
    }
    return true;
}

const char* FindPluginExecutable(const char* name)
{
    static std::string s_PluginPath;
    if (name == nullptr)
        return name;
    std::string path = AppendPathNameExtension(AppendPathName(AppendPathName(GetApplicationPath(), "Contents/Plugins"), name), "bundle");
    if (!IsFileCreated(path))
        return name;
    s_PluginPath = path;
    return s_PluginPath.c_str();
}
