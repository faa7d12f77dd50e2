#include "Runtime/BaseClasses/ManagerContext.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
// Zero-initialised during static initialisation: all slots empty, all class IDs 0.
ManagerContext s_Context;

const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "AnimationManager", "DelayedCallManager", "PhysicsManager",
    "BuildSettings", "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface",
    "NavMeshLayers", "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings", "NavMeshSettings"};

bool IsValidSlot(int slot) { return slot >= 0 && slot < ManagerContext::kManagerCount; }
}

void ManagerContext::InitializeClasses()
{
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = Object::StringToClassID(kSlotClassNames[i]);
}

const char* GetManagerContextSlotClassName(int slot) { return IsValidSlot(slot) ? kSlotClassNames[slot] : ""; }

ManagerContext& GetManagerContext() { return s_Context; }

Object* GetManagerFromContext(int slot) { return GetManagerPtrFromContext(slot); }

Object* GetManagerPtrFromContext(int slot) { return IsValidSlot(slot) ? s_Context.m_Managers[slot] : nullptr; }

Object* GetGameManagerIfExists(int slot) { return GetManagerPtrFromContext(slot); }

void SetManagerPtrInContext(int slot, Object* manager)
{
    if (IsValidSlot(slot))
        s_Context.m_Managers[slot] = manager;
}

void ManagerContextInitializeClasses() { s_Context.InitializeClasses(); }

std::string ResetManagerContextFromLoaded()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID(GameManager), &managers);

    std::string problems;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        s_Context.m_Managers[slot] = nullptr;
        int classID = s_Context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        for (Object* manager : managers)
        {
            if (manager->IsDerivedFrom(classID))
            {
                found = manager;
                ++count;
            }
        }
        if (count == 1)
            s_Context.m_Managers[slot] = found;
        else if (slot < ManagerContext::kGlobalManagerCount)
            problems += (count > 1 ? " Too many instances of " : " Missing ") + Object::ClassIDToString(classID);
    }
    return problems;
}
