#include "Runtime/Threads/PhysicalCores.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include <dirent.h>
#include <sched.h>

namespace
{
    bool ReadInt(const char* path, long* value)
    {
        FILE* f = std::fopen(path, "r");
        if (!f)
            return false;
        bool ok = std::fscanf(f, "%ld", value) == 1;
        std::fclose(f);
        return ok;
    }

    bool IsCpuFolderName(const char* name)
    {
        if (std::strncmp(name, "cpu", 3) != 0 || name[3] == '\0')
            return false;
        for (const char* c = name + 3; *c; ++c)
            if (*c < '0' || *c > '9')
                return false;
        return true;
    }
}

int CountPhysicalCores(const char* cpuRoot, bool onlyAllowedCpus)
{
    // The CPUs the calling thread may use: the process's affinity mask, since no thread narrows its own.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (onlyAllowedCpus && sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        onlyAllowedCpus = false;
    DIR* dir = opendir(cpuRoot);
    if (!dir)
        return 0;
    std::set<std::pair<long, long>> cores;
    while (dirent* entry = readdir(dir))
    {
        if (!IsCpuFolderName(entry->d_name))
            continue;
        int cpu = std::atoi(entry->d_name + 3);
        if (onlyAllowedCpus && (cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)))
            continue;
        char path[1024];
        long package, core;
        std::snprintf(path, sizeof(path), "%s/%s/topology/physical_package_id", cpuRoot, entry->d_name);
        if (!ReadInt(path, &package))
            continue;
        std::snprintf(path, sizeof(path), "%s/%s/topology/core_id", cpuRoot, entry->d_name);
        if (!ReadInt(path, &core))
            continue;
        cores.insert(std::make_pair(package, core));
    }
    closedir(dir);
    return (int)cores.size();
}

int GetNumberOfPhysicalCores()
{
    int cores = CountPhysicalCores("/sys/devices/system/cpu", true);
    if (cores > 0)
        return cores;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    unsigned logical = std::thread::hardware_concurrency();
    return logical > 0 ? (int)logical : 1;
}
