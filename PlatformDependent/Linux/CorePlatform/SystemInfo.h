#pragma once
// Facts about the machine: operating system and version, hardware model, processor, memory, the
// machine's name and identifier, and the user's language. They come from uname, /proc, /sys, sysconf,
// /etc/machine-id and the locale environment. Values that cannot change while the process runs are read
// once and kept. Callable from any thread; none of them fails (unknown values are described per call).

#include <string>

#include "Runtime/Utilities/PlatformFolders.h"

namespace systeminfo
{
    // "Linux 6.1.0": the kernel's name and the first three numbers of its release.
    std::string GetOperatingSystem();
    // The same text as GetOperatingSystem.
    std::string GetDeviceSystemVersion();
    // major * 100 + minor * 10 + patch, minor and patch counted up to 9 (6.1.55 gives 619).
    int GetOperatingSystemNumeric();
    // The kernel's name, "Linux".
    std::string GetDeviceSystemName();
    // The board vendor's product name, else the machine architecture ("x86_64").
    std::string GetDeviceModel();
    // The host name.
    std::string GetDeviceName();
    // The machine ID (32 hex digits); empty when the system has none.
    std::string GetDeviceUniqueIdentifier();
    // The processor's model name with each run of white space reduced to its last character; "Unknown"
    // when it cannot be read.
    std::string GetProcessorType();
    // Logical processors online, at least 1.
    int GetProcessorCount();
    // Physical cores, at least 1.
    int GetNumberOfCores();
    // Maximum (else current) clock of the first processor in MHz; 0 when unknown.
    int GetProcessorSpeed();
    // 0 when unknown.
    int GetPhysicalMemoryMB();
    int GetUsedVirtualMemoryMB();
    // Sizes of the executable and every loaded library file, each counted once, in whole megabytes.
    int GetExecutableSizeMB();
    // The user's language as the script API's language value; 40 when unknown.
    int GetSystemLanguage();

    // The pieces above that work on text, for the tests of their rules.
    // `release` as uname gives it ("6.1.0-13-amd64"); missing numbers count as 0.
    void ParseKernelRelease(const std::string& release, int& major, int& minor, int& patch);
    int MakeOperatingSystemNumeric(int major, int minor, int patch);
    // The first "model name" of /proc/cpuinfo text with white space reduced; "Unknown" without one.
    std::string ProcessorTypeFromCpuInfo(const std::string& cpuInfo);
    // The language value of a locale or language code ("en_GB.UTF-8", "pt", "iw"); 40 for no match.
    int SystemLanguageFromLocale(const std::string& locale);
}
