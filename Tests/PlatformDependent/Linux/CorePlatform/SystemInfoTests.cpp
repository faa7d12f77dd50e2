#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/utsname.h>

#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "PlatformDependent/Linux/CorePlatform/SystemInfo.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

TEST(SystemInfo, KernelReleaseGivesTheVersionNumbers)
{
    struct Case { const char* release; int major, minor, patch, numeric; };
    const Case cases[] = {
        {"6.1.0-13-amd64", 6, 1, 0, 610},
        {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133, 599},
        {"4.9", 4, 9, 0, 490},
        {"3", 3, 0, 0, 300},
        {"6.8.0+", 6, 8, 0, 680},
        {"", 0, 0, 0, 0},
        {"rc1", 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.release);
        int major = -1, minor = -1, patch = -1;
        systeminfo::ParseKernelRelease(c.release, major, minor, patch);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(patch, c.patch);
        EXPECT_EQ(systeminfo::MakeOperatingSystemNumeric(major, minor, patch), c.numeric);
    }
    // A later kernel never reads as an earlier one.
    EXPECT_LT(systeminfo::MakeOperatingSystemNumeric(5, 19, 0), systeminfo::MakeOperatingSystemNumeric(6, 0, 0));
}

TEST(SystemInfo, OperatingSystemNamesTheRunningKernel)
{
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    int major, minor, patch;
    systeminfo::ParseKernelRelease(names.release, major, minor, patch);
    const std::string expected = std::string(names.sysname) + " " + std::to_string(major) + "." +
                                 std::to_string(minor) + "." + std::to_string(patch);
    EXPECT_EQ(systeminfo::GetOperatingSystem(), expected);
    EXPECT_EQ(systeminfo::GetDeviceSystemVersion(), expected);
    EXPECT_EQ(systeminfo::GetDeviceSystemName(), names.sysname);
    EXPECT_EQ(systeminfo::GetDeviceName(), names.nodename);
    EXPECT_EQ(systeminfo::GetOperatingSystemNumeric(), systeminfo::MakeOperatingSystemNumeric(major, minor, patch));
}

TEST(SystemInfo, ProcessorTypeReducesWhiteSpaceRuns)
{
    struct Case { const char* cpuInfo; const char* expected; };
    const Case cases[] = {
        {"processor\t: 0\nmodel name\t: Intel(R)  Xeon(R)   CPU @ 2.20GHz\ncpu MHz\t\t: 2200.000\n", "Intel(R) Xeon(R) CPU @ 2.20GHz"},
        {"model name\t: AMD EPYC 7B13 \n", "AMD EPYC 7B13 "},
        {"model name\t: Two  Trailing  \n", "Two Trailing "},
        {"model name\t: A \t B\n", "A B"},
        {"processor\t: 0\nmodel name\t: First\nprocessor\t: 1\nmodel name\t: Second\n", "First"},
        {"model\t\t: 85\nflags\t\t: fpu\n", "Unknown"},
        {"model name\t:\n", "Unknown"},
        {"", "Unknown"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cpuInfo);
        EXPECT_EQ(systeminfo::ProcessorTypeFromCpuInfo(c.cpuInfo), c.expected);
    }
}

TEST(SystemInfo, LanguageFromLocaleCodes)
{
    struct Case { const char* locale; int value; };
    const Case cases[] = {
        {"en_GB.UTF-8", 10}, {"en", 10}, {"de_DE", 15}, {"he", 17}, {"iw", 17}, {"hr_HR", 31}, {"sr", 31},
        {"in", 20}, {"id", 20}, {"pt_BR", 28}, {"zh_CN.GB2312", 6}, {"af", 0}, {"vi", 39}, {"sv_SE", 35},
        {"C", 40}, {"POSIX", 40}, {"xx_YY", 40}, {"", 40}, {"e", 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(systeminfo::SystemLanguageFromLocale(c.locale), c.value);
    }
}

TEST(SystemInfo, SystemLanguagePrefersTheLanguageListOverTheLocale)
{
    struct Case { const char* language; const char* lcAll; const char* lang; int value; };
    const Case cases[] = {
        {"fr_FR:en", "de_DE.UTF-8", "it_IT", 14},
        {nullptr, "de_DE.UTF-8", "it_IT", 15},
        {"", nullptr, "it_IT.UTF-8", 21},
        {nullptr, nullptr, nullptr, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        int result = RunInChild([&] {
            for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
                unsetenv(name);
            if (c.language) setenv("LANGUAGE", c.language, 1);
            if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
            if (c.lang) setenv("LANG", c.lang, 1);
            return systeminfo::GetSystemLanguage();
        });
        EXPECT_EQ(result, c.value);
    }
}

TEST(SystemInfo, MachineFactsMatchTheSystem)
{
    EXPECT_GE(systeminfo::GetProcessorCount(), 1);
    EXPECT_EQ(systeminfo::GetNumberOfCores(), GetNumberOfPhysicalCores());
    EXPECT_LE(systeminfo::GetNumberOfCores(), systeminfo::GetProcessorCount());
    EXPECT_GE(systeminfo::GetProcessorSpeed(), 0);
    EXPECT_EQ(systeminfo::GetUsedVirtualMemoryMB(), 0);
    EXPECT_FALSE(systeminfo::GetDeviceModel().empty());

    // MemTotal of /proc/meminfo is the same page count in kB.
    std::string meminfo = testutil::ReadFile("/proc/meminfo");
    size_t pos = meminfo.find("MemTotal:");
    ASSERT_NE(pos, std::string::npos);
    long totalKB = atol(meminfo.c_str() + pos + 9);
    EXPECT_NEAR(systeminfo::GetPhysicalMemoryMB(), totalKB / 1024, 1);

    std::string machineId = testutil::ReadFile("/etc/machine-id");
    while (!machineId.empty() && machineId.back() == '\n')
        machineId.pop_back();
    if (!machineId.empty())
    {
        EXPECT_EQ(systeminfo::GetDeviceUniqueIdentifier(), machineId);
    }

    const int64_t executable = GetApplicationExecutableFileSize();
    ASSERT_GT(executable, 0);
    EXPECT_GE(systeminfo::GetExecutableSizeMB(), int(executable / (1024 * 1024)));
    EXPECT_EQ(systeminfo::GetExecutableSizeMB(), int(GetLoadedDylibFileSize() / (1024 * 1024)));
}
