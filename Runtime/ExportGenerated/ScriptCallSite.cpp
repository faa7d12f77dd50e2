#include "Runtime/ExportGenerated/ScriptCallSite.h"

#include <set>
#include <string>
#include <tuple>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
struct CallSite
{
    MonoImage* engineImage = nullptr;
    MonoMethod* method = nullptr;
    int ilOffset = 0;
};

mono_bool FindScriptFrame(MonoMethod* method, int32_t, int32_t ilOffset, mono_bool managed, void* data)
{
    CallSite& site = *static_cast<CallSite*>(data);
    if (!managed || method == nullptr)
        return false;
    MonoClass* klass = mono_method_get_class(method);
    if (klass != nullptr && mono_class_get_image(klass) == site.engineImage)
        return false;
    site.method = method;
    site.ilOffset = ilOffset;
    return true;
}
}

void LogOncePerScriptCallSite(const char* message, int mode, int instanceID)
{
    static std::set<std::tuple<std::string, MonoMethod*, int>> s_Logged;
    CallSite site;
    MonoManager* manager = GetMonoManagerPtr();
    site.engineImage = manager != nullptr ? manager->GetEngineImage() : nullptr;
    mono_stack_walk(&FindScriptFrame, &site);
    if (!s_Logged.insert(std::make_tuple(std::string(message), site.method, site.ilOffset)).second)
        return;
    DebugStringToFile(message, 0, __FILE__, __LINE__, mode, instanceID);
}
