#include "Tools/SerializedFileWriter/DataFolder/StandardManagers.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

std::string StandardManagerList(std::string& error)
{
    static const ManagerContext::Slot kStandardSlots[] = {
        ManagerContext::kPlayerSettings, ManagerContext::kInputManager,     ManagerContext::kTagManager,
        ManagerContext::kAudioManager,   ManagerContext::kScriptMapper,     ManagerContext::kMonoManager,
        ManagerContext::kGraphicsSettings, ManagerContext::kTimeManager,    ManagerContext::kPhysicsManager,
        ManagerContext::kBuildSettings,  ManagerContext::kQualitySettings};
    std::string list;
    for (ManagerContext::Slot slot : kStandardSlots)
    {
        const char* className = GetManagerContextSlotClassName(slot);
        const int classID = Object::StringToClassID(className);
        if (classID < 0)
        {
            error = std::string("the standard manager ") + className + " is not a class of this build";
            return std::string();
        }
        list += (list.empty() ? "" : ",") + std::to_string(classID) + "@" + std::to_string(int(slot) + 1);
    }
    return list;
}
