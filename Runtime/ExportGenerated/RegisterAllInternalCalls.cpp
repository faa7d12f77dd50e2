#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"

#include "Runtime/Mono/MonoUtility.h"

// The registrars of every binding file, in the manifests' order (BindingRegistrars.h, written by the build):
// a manifest whose file defines no registrar fails to link.
#define NERIN_DECLARE_BINDING_REGISTRAR(File) void Export##File();
NERIN_BINDING_REGISTRARS(NERIN_DECLARE_BINDING_REGISTRAR)
#undef NERIN_DECLARE_BINDING_REGISTRAR

#define NERIN_BINDING_REGISTRAR_ADDRESS(File) &Export##File,
const BindingRegistrar sMonoBindingsRegistration[kBindingRegistrarCount] = {
    NERIN_BINDING_REGISTRARS(NERIN_BINDING_REGISTRAR_ADDRESS)
};
#undef NERIN_BINDING_REGISTRAR_ADDRESS

namespace
{
std::vector<std::string>& RegisteredNames()
{
    static std::vector<std::string> s_Names;
    return s_Names;
}
}

void RegisterBindingTable(const BindingTable& table)
{
    std::vector<std::string>& names = RegisteredNames();
    for (int i = 0; i < table.count; ++i)
    {
        if (table.isRaw != nullptr && table.isRaw[i])
            RegisterRawInternalCall(table.names[i], table.functions[i]);
        else
            RegisterInternalCall(table.names[i], table.functions[i]);
        names.push_back(table.names[i]);
    }
}

const std::vector<std::string>& GetRegisteredInternalCallNames()
{
    return RegisteredNames();
}

void RegisterAllInternalCalls()
{
    for (BindingRegistrar registrar : sMonoBindingsRegistration)
        registrar();
}
