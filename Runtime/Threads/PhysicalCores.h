#pragma once
// Physical processor cores: distinct (package, core) pairs of the CPUs listed under the sysfs cpu
// folder. Hyper-threads of one core count once.

// Counts the cores described under cpuRoot (normally "/sys/devices/system/cpu"); 0 when none is.
// onlyAllowedCpus skips CPUs this process may not run on.
int CountPhysicalCores(const char* cpuRoot, bool onlyAllowedCpus = false);
// The physical cores the process may run on (its affinity mask), at least 1; the CPUs of the mask when
// sysfs tells nothing.
int GetNumberOfPhysicalCores();
