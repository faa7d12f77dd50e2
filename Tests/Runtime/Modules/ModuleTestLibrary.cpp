// A module in a library of its own: two plain symbols and the module entry, which registers one module
// whose functions count their calls.

#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
int s_ClassRegistrations = 0;
int s_IcallRegistrations = 0;

void RegisterClasses(ClassRegistrationContext&) { ++s_ClassRegistrations; }
void RegisterIcalls() { ++s_IcallRegistrations; }
}

extern "C" int ModulesTestFirst() { return 1; }
extern "C" int ModulesTestThird() { return 3; }
extern "C" int ModulesTestClassRegistrations() { return s_ClassRegistrations; }
extern "C" int ModulesTestIcallRegistrations() { return s_IcallRegistrations; }

extern "C" void RegisterModule_ModuleTest()
{
    ModuleRegistrationInfo info = {&RegisterClasses, &RegisterIcalls};
    RegisterModuleInfo(info);
}
