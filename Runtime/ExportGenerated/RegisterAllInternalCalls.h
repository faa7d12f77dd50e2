#pragma once
// Registration of every internal call of the managed assembly "NerinEngine.dll". Binding functions are
// grouped in binding files, one per managed class family; each file has a parallel pair of tables (full
// managed names "Namespace.Class::member" and native function addresses) and a registrar Export<File>
// that hands the pairs to the runtime. The build writes the table of registrars, sMonoBindingsRegistration,
// from the files' manifests ("GenerateBindingTable.py --registrars": by each manifest's "order", then by
// file name). RegisterAllInternalCalls runs the registrars in table order; it is the bindings module's
// registrar, which the script runtime calls with the other modules' (RegisterAllModuleInternalCalls). It
// runs once, on the main thread, after the root domain exists and before any assembly is loaded.
//
// Every subsystem's bindings live here, in this one library: it links every library that declares an
// engine module, so a subsystem's binding file and its manifest sit beside the others, and no other
// module registers internal calls.
//
// Every registered name is also recorded, so that the managed assembly's internal-call declarations can
// be compared with what was registered (InternalCallCheck.h).

#include <string>
#include <vector>

#include "Runtime/ExportGenerated/BindingRegistrars.h"

typedef void (*BindingRegistrar)();

extern const BindingRegistrar sMonoBindingsRegistration[kBindingRegistrarCount];

// Runs every registrar of the table.
void RegisterAllInternalCalls();

// One binding file's tables: count entries, names[i] implemented by functions[i]. A raw entry is a leaf
// call (it neither raises nor allocates managed objects) and is registered without the runtime's wrapper.
struct BindingTable
{
    const char* fileName;
    const char* const* names;
    const void* const* functions;
    const bool* isRaw;
    int count;
};
void RegisterBindingTable(const BindingTable& table);

// The names registered so far in this process, in registration order (duplicates kept, so that a name
// registered twice shows).
const std::vector<std::string>& GetRegisteredInternalCallNames();
