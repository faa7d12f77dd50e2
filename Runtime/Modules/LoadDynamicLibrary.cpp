#include "Runtime/Modules/LoadDynamicLibrary.h"

#include <cstdarg>
#include <dlfcn.h>
#include <map>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::map<std::string, void*>& Loaded()
{
    static std::map<std::string, void*> s_Loaded;
    return s_Loaded;
}

const char* LastError()
{
    const char* error = dlerror();
    return error ? error : "unknown error";
}
}

void* LoadDynamicLibrary(const std::string& absolutePath)
{
    std::map<std::string, void*>& loaded = Loaded();
    std::map<std::string, void*>::iterator found = loaded.find(absolutePath);
    if (found != loaded.end())
        return found->second;

    void* handle = dlopen(absolutePath.c_str(), RTLD_NOW);
    if (handle == nullptr)
    {
        ErrorString(Format("ERROR: LoadDynamicLibrary(): %s\n", LastError()));
        return nullptr;
    }
    loaded[absolutePath] = handle;
    return handle;
}

void UnloadDynamicLibrary(const std::string& absolutePath)
{
    std::map<std::string, void*>& loaded = Loaded();
    std::map<std::string, void*>::iterator found = loaded.find(absolutePath);
    if (found == loaded.end())
        return;
    if (found->second != nullptr)
        dlclose(found->second);
    loaded.erase(found);
}

void UnloadDynamicLibrary(void* libraryHandle)
{
    std::map<std::string, void*>& loaded = Loaded();
    for (std::map<std::string, void*>::iterator it = loaded.begin(); it != loaded.end(); ++it)
    {
        if (it->second == libraryHandle)
        {
            dlclose(it->second);
            loaded.erase(it);
            return;
        }
    }
}

void* LookupSymbol(void* libraryHandle, const std::string& symbolName)
{
    dlerror();
    void* symbol = dlsym(libraryHandle, symbolName.c_str());
    if (symbol == nullptr)
    {
        ErrorString(Format("Could not load symbol %s : %s\n", symbolName.c_str(), LastError()));
        return nullptr;
    }
    return symbol;
}

void* LoadAndLookupSymbol(const std::string& absolutePath, const std::string& symbolName)
{
    void* handle = LoadDynamicLibrary(absolutePath);
    if (handle == nullptr)
        return nullptr;
    return LookupSymbol(handle, symbolName);
}

bool LoadAndLookupSymbols(const char* absolutePath, ...)
{
    va_list args;
    va_start(args, absolutePath);
    bool allFound = true;
    for (;;)
    {
        const char* name = va_arg(args, const char*);
        if (name == nullptr)
            break;
        void** out = va_arg(args, void**);
        void* symbol = LoadAndLookupSymbol(absolutePath, name);
        if (symbol == nullptr)
        {
            allFound = false;
            break;
        }
        *out = symbol;
    }
    va_end(args);
    return allFound;
}

std::string GetPathWithPlatformSpecificDllExtension(const std::string& path) { return path + ".so"; }

int GetLoadedDynamicLibraryCount() { return (int)Loaded().size(); }
