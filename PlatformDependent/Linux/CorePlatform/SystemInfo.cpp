#include "PlatformDependent/Linux/CorePlatform/SystemInfo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/utsname.h>
#include <unistd.h>

#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "Runtime/Threads/PhysicalCores.h"

namespace
{
    std::string ReadSmallFile(const char* path)
    {
        std::string text;
        FILE* f = fopen(path, "rb");
        if (f == nullptr)
            return text;
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0 && text.size() < (1u << 20))
            text.append(buffer, got);
        fclose(f);
        return text;
    }

    std::string TrimLineEnd(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        return text;
    }

    struct KernelInfo
    {
        std::string sysname;
        std::string release;
        std::string machine;
    };

    const KernelInfo& GetKernelInfo()
    {
        static std::once_flag s_Once;
        static KernelInfo s_Info;
        std::call_once(s_Once, [] {
            struct utsname names;
            if (uname(&names) == 0)
            {
                s_Info.sysname = names.sysname;
                s_Info.release = names.release;
                s_Info.machine = names.machine;
            }
            if (s_Info.sysname.empty())
                s_Info.sysname = "Linux";
        });
        return s_Info;
    }

    // The value of the first "name : value" line of /proc/cpuinfo text whose name is `field`.
    bool FindCpuInfoField(const std::string& cpuInfo, const char* field, std::string& value)
    {
        size_t start = 0;
        const size_t fieldLength = strlen(field);
        while (start < cpuInfo.size())
        {
            size_t end = cpuInfo.find('\n', start);
            if (end == std::string::npos)
                end = cpuInfo.size();
            size_t colon = cpuInfo.find(':', start);
            if (colon != std::string::npos && colon < end)
            {
                size_t nameEnd = colon;
                while (nameEnd > start && (cpuInfo[nameEnd - 1] == ' ' || cpuInfo[nameEnd - 1] == '\t'))
                    --nameEnd;
                if (nameEnd - start == fieldLength && cpuInfo.compare(start, fieldLength, field) == 0)
                {
                    size_t valueStart = colon + 1;
                    if (valueStart < end && cpuInfo[valueStart] == ' ')
                        ++valueStart;
                    value = cpuInfo.substr(valueStart, end - valueStart);
                    return true;
                }
            }
            start = end + 1;
        }
        return false;
    }

    std::string GetCpuInfo() { return ReadSmallFile("/proc/cpuinfo"); }

    struct LanguagePrefix
    {
        const char* prefix;
        int value;
    };

    // Tested in this order; the first match wins.
    const LanguagePrefix kLanguagePrefixes[] = {
        {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"hr", 31},
        {"cs", 7}, {"da", 8}, {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14},
        {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20},
        {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28},
        {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36},
        {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    const int kUnknownLanguage = 40;

    std::string GetEnv(const char* name)
    {
        const char* value = getenv(name);
        return value ? std::string(value) : std::string();
    }

    // The user's preferred language code: the first entry of LANGUAGE, else the message locale.
    std::string GetUserLocale()
    {
        std::string language = GetEnv("LANGUAGE");
        language = language.substr(0, language.find(':'));
        if (!language.empty())
            return language;
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        {
            std::string value = GetEnv(name);
            if (!value.empty())
                return value;
        }
        return std::string();
    }
}

namespace systeminfo
{
    void ParseKernelRelease(const std::string& release, int& major, int& minor, int& patch)
    {
        int numbers[3] = {0, 0, 0};
        size_t pos = 0;
        for (int i = 0; i < 3; ++i)
        {
            if (pos >= release.size() || !isdigit((unsigned char)release[pos]))
                break;
            long value = 0;
            while (pos < release.size() && isdigit((unsigned char)release[pos]))
            {
                if (value < 100000)
                    value = value * 10 + (release[pos] - '0');
                ++pos;
            }
            numbers[i] = int(value);
            if (pos >= release.size() || release[pos] != '.')
                break;
            ++pos;
        }
        major = numbers[0];
        minor = numbers[1];
        patch = numbers[2];
    }

    int MakeOperatingSystemNumeric(int major, int minor, int patch)
    {
        // One decimal digit each for minor and patch, so that a later version never reads as lower.
        return major * 100 + (minor > 9 ? 9 : minor) * 10 + (patch > 9 ? 9 : patch);
    }

    std::string GetOperatingSystem()
    {
        const KernelInfo& info = GetKernelInfo();
        int major, minor, patch;
        ParseKernelRelease(info.release, major, minor, patch);
        char text[128];
        snprintf(text, sizeof(text), "%s %i.%i.%i", info.sysname.c_str(), major, minor, patch);
        return text;
    }

    std::string GetDeviceSystemVersion() { return GetOperatingSystem(); }

    int GetOperatingSystemNumeric()
    {
        int major, minor, patch;
        ParseKernelRelease(GetKernelInfo().release, major, minor, patch);
        return MakeOperatingSystemNumeric(major, minor, patch);
    }

    std::string GetDeviceSystemName() { return GetKernelInfo().sysname; }

    std::string GetDeviceModel()
    {
        static std::once_flag s_Once;
        static std::string s_Model;
        std::call_once(s_Once, [] {
            s_Model = TrimLineEnd(ReadSmallFile("/sys/class/dmi/id/product_name"));
            if (s_Model.empty())
                s_Model = GetKernelInfo().machine;
        });
        return s_Model;
    }

    std::string GetDeviceName()
    {
        static std::once_flag s_Once;
        static std::string s_Name;
        std::call_once(s_Once, [] {
            char host[256] = {};
            if (gethostname(host, sizeof(host) - 1) == 0)
                s_Name = host;
        });
        return s_Name;
    }

    std::string GetDeviceUniqueIdentifier()
    {
        static std::once_flag s_Once;
        static std::string s_Identifier;
        std::call_once(s_Once, [] {
            s_Identifier = TrimLineEnd(ReadSmallFile("/etc/machine-id"));
            if (s_Identifier.empty())
                s_Identifier = TrimLineEnd(ReadSmallFile("/var/lib/dbus/machine-id"));
        });
        return s_Identifier;
    }

    std::string ProcessorTypeFromCpuInfo(const std::string& cpuInfo)
    {
        std::string model;
        if (!FindCpuInfoField(cpuInfo, "model name", model) || model.empty())
            return "Unknown";
        std::string reduced;
        for (size_t i = 0; i < model.size(); ++i)
        {
            bool space = isspace((unsigned char)model[i]) != 0;
            bool nextSpace = i + 1 < model.size() && isspace((unsigned char)model[i + 1]);
            if (space && nextSpace)
                continue;
            reduced.push_back(model[i]);
        }
        return reduced;
    }

    std::string GetProcessorType()
    {
        static std::once_flag s_Once;
        static std::string s_Type;
        std::call_once(s_Once, [] { s_Type = ProcessorTypeFromCpuInfo(GetCpuInfo()); });
        return s_Type;
    }

    int GetProcessorCount()
    {
        long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count >= 1 ? int(count) : 1;
    }

    int GetNumberOfCores() { return GetNumberOfPhysicalCores(); }

    int GetProcessorSpeed()
    {
        std::string maxKHz = ReadSmallFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        long kHz = atol(maxKHz.c_str());
        if (kHz > 0)
            return int(kHz / 1000);
        std::string mhz;
        if (FindCpuInfoField(GetCpuInfo(), "cpu MHz", mhz))
        {
            double value = atof(mhz.c_str());
            if (value > 0.0 && value < 1e9)
                return int(value);
        }
        return 0;
    }

    int GetPhysicalMemoryMB()
    {
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return 0;
        return int((unsigned long long)pages * (unsigned long long)pageSize / (1024ull * 1024ull));
    }

    int GetUsedVirtualMemoryMB() { return 0; }

    int GetExecutableSizeMB()
    {
        // The executable is the first of the loaded files, so it is counted there once.
        int64_t bytes = GetLoadedDylibFileSize();
        return bytes > 0 ? int(bytes / (1024 * 1024)) : 0;
    }

    int SystemLanguageFromLocale(const std::string& locale)
    {
        for (const LanguagePrefix& entry : kLanguagePrefixes)
        {
            if (locale.compare(0, 2, entry.prefix) == 0 && locale.size() >= 2)
                return entry.value;
        }
        return kUnknownLanguage;
    }

    int GetSystemLanguage()
    {
        static std::once_flag s_Once;
        static int s_Language = -1;
        std::call_once(s_Once, [] { s_Language = SystemLanguageFromLocale(GetUserLocale()); });
        return s_Language;
    }
}
