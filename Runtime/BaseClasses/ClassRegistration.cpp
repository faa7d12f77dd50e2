#include "Runtime/BaseClasses/ClassRegistration.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
struct ClassTableEntry
{
    int classID;
    const char* name;
    int baseClassID;
    bool isAbstract;
};

const ClassTableEntry kClassTable[] = {
#define NERIN_CLASS_TABLE_ENTRY(id, name, base, isAbstract) {id, #name, base, isAbstract},
    NERIN_CLASS_TABLE(NERIN_CLASS_TABLE_ENTRY)
#undef NERIN_CLASS_TABLE_ENTRY
};
static_assert(sizeof(kClassTable) / sizeof(kClassTable[0]) == kRegisteredClassCount, "every class of the table");

const ClassTableEntry* FindEntry(int classID)
{
    for (const ClassTableEntry& entry : kClassTable)
        if (entry.classID == classID)
            return &entry;
    return nullptr;
}

struct AddedClass
{
    int classID;
    RegisterClassCallback registerClass;
    RegisterClassCallback registerHooks;
};

std::vector<AddedClass>& AddedClasses()
{
    static std::vector<AddedClass> s_Added;
    return s_Added;
}

// The registration function of each class implemented in this build.
RegisterClassCallback ImplementedRegisterFunction(int classID)
{
    switch (classID)
    {
        case ClassID(Object): return []() { Object::RegisterClass(); };
        case ClassID(EditorExtension): return &EditorExtension::RegisterClass;
        case ClassID(NamedObject): return &NamedObject::RegisterClass;
        case ClassID(GameManager): return &GameManager::RegisterClass;
        case ClassID(GlobalGameManager): return &GlobalGameManager::RegisterClass;
        case ClassID(LevelGameManager): return &LevelGameManager::RegisterClass;
        case ClassID(TagManager): return &TagManager::RegisterClass;
        case ClassID(GameObject): return &Nerin::GameObject::RegisterClass;
        case ClassID(Component): return &Nerin::Component::RegisterClass;
        case ClassID(Transform): return &Transform::RegisterClass;
        case ClassID(Behaviour): return &Behaviour::RegisterClass;
        case ClassID(DelayedCallManager): return &DelayedCallManager::RegisterClass;
        default: break;
    }
    for (const AddedClass& added : AddedClasses())
        if (added.classID == classID)
            return added.registerClass;
    return nullptr;
}

bool IsNavigationModuleClass(int classID)
{
    switch (classID)
    {
        case ClassID(NavMeshLayers):
        case ClassID(OffMeshLink):
        case ClassID(NavMesh):
        case ClassID(NavMeshAgent):
        case ClassID(NavMeshSettings):
        case ClassID(NavMeshObstacle): return true;
        default: return false;
    }
}

template<int ID>
void RegisterBareClass()
{
    RegisterClassFromTable(ID);
}

RegisterModuleClassesFunction s_RegisterModuleClasses = nullptr;

void RegisterTableClassCallbacks(bool navigationModule)
{
#define NERIN_REGISTER_TABLE_CLASS(id, name, base, isAbstract)                                          \
    if (id != ClassID(Object) && !IsClassImplemented(id) && IsNavigationModuleClass(id) == navigationModule) \
        RegisterInitializeClassCallback(id, &RegisterBareClass<id>, nullptr, nullptr, nullptr);
    NERIN_CLASS_TABLE(NERIN_REGISTER_TABLE_CLASS)
#undef NERIN_REGISTER_TABLE_CLASS
}
}

bool IsClassImplemented(int classID) { return ImplementedRegisterFunction(classID) != nullptr; }

void RegisterClassFromTable(int classID)
{
    if (Object::ClassIDToRTTI(classID))
        return;
    if (RegisterClassCallback own = ImplementedRegisterFunction(classID))
    {
        own();
        return;
    }
    const ClassTableEntry* entry = FindEntry(classID);
    if (entry == nullptr)
        return;
    if (entry->baseClassID >= 0)
        RegisterClassFromTable(entry->baseClassID);
    Object::RegisterClass(entry->classID, entry->baseClassID, entry->name, 0, nullptr, entry->isAbstract);
}

void ValidateRegisteredClassID(ClassRegistrationContext& context, int classID, const char* name)
{
    context.ValidateRegisteredClassID(classID, name);
}

void SetRegisterAllAvailableModuleClasses(RegisterModuleClassesFunction function) { s_RegisterModuleClasses = function; }

void AddImplementedClass(int classID, RegisterClassCallback registerClass, RegisterClassCallback registerHooks)
{
    for (const AddedClass& added : AddedClasses())
        if (added.classID == classID)
            return;
    AddedClasses().push_back({classID, registerClass, registerHooks});
}

void RegisterAllClasses()
{
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_GameManager();
    RegisterClass_GlobalGameManager();
    RegisterClass_LevelGameManager();
    RegisterClass_TagManager();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterClass_DelayedCallManager();
    for (const AddedClass& added : AddedClasses())
        added.registerHooks();
    RegisterTableClassCallbacks(false);

    ClassRegistrationContext context;
    if (s_RegisterModuleClasses)
        s_RegisterModuleClasses(context);
    else
        RegisterTableClassCallbacks(true);
}
