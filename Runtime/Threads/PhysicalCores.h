#pragma once
// Physical processor cores: distinct (package, core) pairs of the CPUs listed under the sysfs cpu
// folder. Hyper-threads of one core count once.

// Counts the cores described under cpuRoot (normally "/sys/devices/system/cpu"); 0 when none is.
// onlyAllowedCpus skips CPUs this process may not run on.
int CountPhysicalCores(const char* cpuRoot, bool onlyAllowedCpus = false);
// The machine's physical core count, at least 1 (the logical count when sysfs tells nothing).
int GetNumberOfPhysicalCores();
