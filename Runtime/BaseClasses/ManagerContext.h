#pragma once
// The manager context: 22 fixed slots through which the engine finds its game managers, each with the
// class ID of the manager it holds (resolved by name at start-up; -1 when the class is not registered in
// this build). Slots 0-16 are global managers (local file IDs 1 to 17 of "mainData"), 17-21 per level.
// An empty slot reads as null. Main thread only.

#include <string>

class Object;

struct ManagerContext
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager,
        kTagManager,
        kAudioManager,
        kScriptMapper,
        kMonoManager,
        kGraphicsSettings,
        kTimeManager,
        kAnimationManager,
        kDelayedCallManager,
        kPhysicsManager,
        kBuildSettings,
        kQualitySettings,
        kResourceManager,
        kNetworkManager,
        kMasterServerInterface,
        kNavMeshLayers,
        kGlobalManagerCount,
        kSceneSettings = kGlobalManagerCount,
        kRenderSettings,
        kHaloManager,
        kLightmapSettings,
        kNavMeshSettings,
        kManagerCount
    };

    Object* m_Managers[kManagerCount];
    int m_ManagerClassIDs[kManagerCount];

    // Sets every class ID to -1, then resolves each slot's class name.
    void InitializeClasses();
};

static_assert(ManagerContext::kGlobalManagerCount == 17 && ManagerContext::kManagerCount == 22,
              "17 global and 5 level manager slots");

// Registered class name of the manager each slot holds.
const char* GetManagerContextSlotClassName(int slot);

ManagerContext& GetManagerContext();
// The manager in the slot, for managers that always exist once loaded; null for an empty slot.
Object* GetManagerFromContext(int slot);
// The manager in the slot or null.
Object* GetManagerPtrFromContext(int slot);
Object* GetGameManagerIfExists(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
void ManagerContextInitializeClasses();

// Rebinds every slot with a class to the single live object derived from its class. Returns the problems
// found for the global slots (" Too many instances of " / " Missing " + class name, in slot order); the
// empty string when there were none. Level slots without exactly one candidate stay empty silently.
std::string ResetManagerContextFromLoaded();
