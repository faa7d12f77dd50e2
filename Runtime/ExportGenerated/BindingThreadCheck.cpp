#include "Runtime/ExportGenerated/BindingThreadCheck.h"

#include <set>
#include <string>

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// "NerinEngine.GameObject::Internal_CreateGameObject" as scripts name it: "GameObject.Internal_CreateGameObject".
std::string ScriptName(const char* fullName)
{
    std::string name = fullName;
    const size_t separator = name.find("::");
    if (separator == std::string::npos)
        return name;
    const size_t dot = name.rfind('.', separator);
    std::string className = name.substr(dot == std::string::npos ? 0 : dot + 1, separator - (dot == std::string::npos ? 0 : dot + 1));
    return className + "." + name.substr(separator + 2);
}

const char kMainThreadOnly[] = "%s can only be called from the main thread.\n"
                               "Constructors and field initializers run on the loading thread when a level loads: move such code to Awake or Start.";
}

void RaiseBindingCalledOffMainThread(const char* fullName)
{
    const std::string name = ScriptName(fullName);
    RaiseMonoException(kMainThreadOnly, name.c_str());
}

void ReportLeafBindingCalledOffMainThread(const char* fullName)
{
    static Mutex s_Mutex;
    static std::set<const char*> s_Reported;
    {
        Mutex::AutoLock lock(s_Mutex);
        if (!s_Reported.insert(fullName).second)
            return;
    }
    // A leaf call runs in the runtime's managed state; logging leaves it first.
    LeafCallSlowPath slowPath;
    DebugStringToFile(Format(kMainThreadOnly, ScriptName(fullName).c_str()).c_str(), 0, __FILE__, __LINE__,
                      kError | kDontExtractStacktrace);
}
