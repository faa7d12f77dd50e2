#include "Runtime/BaseClasses/ClassRegistration.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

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

// A game manager whose class has no implementation in this build: an instance of the nearest implemented
// manager base (GlobalGameManager or LevelGameManager) carrying the class's own ID, so it classifies as
// that class, is named after it and fills its manager slot. It has no fields of its own. Bytes stored for
// it were written by a full implementation; they are skipped with a warning, never read as something
// else, and the manager keeps its defaults.
template<class ManagerBase>
class UnbuiltManager final : public ManagerBase
{
public:
    UnbuiltManager(MemLabelId label, ObjectCreationMode mode, int classID) : ManagerBase(label, mode), m_ClassID(classID) {}

    int GetClassIDVirtualInternal() const override { return m_ClassID; }

    using ManagerBase::VirtualRedirectTransfer;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { SkipStoredData(transfer.GetCachedReader()); }
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override { SkipStoredData(transfer.GetCachedReader()); }
    // The safe reader reads fields by name and this class asks for none: only the warning is left to give.
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override { WarnStoredData(transfer.GetCachedReader().BytesLeftInRange()); }
    // Its layout is an empty root typed with the class's own name.
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override
    {
        SerializeDetail::TransferRootProxy(*this, transfer, Object::ClassIDToString(m_ClassID).c_str());
    }

private:
    void SkipStoredData(CachedReader& reader)
    {
        size_t stored = reader.BytesLeftInRange();
        WarnStoredData(stored);
        reader.Skip(stored);
    }

    void WarnStoredData(size_t stored)
    {
        if (stored == 0)
            return;
        WarningStringObject(Format("The class '%s' is not implemented in this build: the %zu bytes stored for it are skipped and "
                                   "the manager keeps its default settings.",
                                   Object::ClassIDToString(m_ClassID).c_str(), stored),
                            this);
    }

    int m_ClassID;
};

// The implemented manager base a class table entry ends on, or -1 when its nearest implemented ancestor
// is not a manager base (or it has none).
int NearestImplementedManagerBase(int classID)
{
    const ClassTableEntry* entry = FindEntry(classID);
    while (entry != nullptr && entry->baseClassID >= 0)
    {
        int base = entry->baseClassID;
        if (IsClassImplemented(base))
            return base == ClassID(GlobalGameManager) || base == ClassID(LevelGameManager) ? base : -1;
        entry = FindEntry(base);
    }
    return -1;
}

template<int ID, class ManagerBase>
Object* ProduceUnbuiltManager(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(UnbuiltManager<ManagerBase>, label)(label, mode, ID);
}

struct UnbuiltManagerFactories
{
    int classID;
    ObjectFactoryFunction global;
    ObjectFactoryFunction level;
};

const UnbuiltManagerFactories kUnbuiltManagerFactories[] = {
#define NERIN_UNBUILT_MANAGER_FACTORIES(id, name, base, isAbstract) \
    {id, &ProduceUnbuiltManager<id, GlobalGameManager>, &ProduceUnbuiltManager<id, LevelGameManager>},
    NERIN_CLASS_TABLE(NERIN_UNBUILT_MANAGER_FACTORIES)
#undef NERIN_UNBUILT_MANAGER_FACTORIES
};

// The factory of a class registered from the table alone: a manager gets its stand-in, decided once here,
// everything else none. *size receives the instance size.
ObjectFactoryFunction TableClassFactory(const ClassTableEntry& entry, int* size)
{
    *size = 0;
    if (entry.isAbstract)
        return nullptr;
    int managerBase = NearestImplementedManagerBase(entry.classID);
    if (managerBase == -1)
        return nullptr;
    for (const UnbuiltManagerFactories& known : kUnbuiltManagerFactories)
    {
        if (known.classID != entry.classID)
            continue;
        if (managerBase == ClassID(LevelGameManager))
        {
            *size = int(sizeof(UnbuiltManager<LevelGameManager>));
            return known.level;
        }
        *size = int(sizeof(UnbuiltManager<GlobalGameManager>));
        return known.global;
    }
    return nullptr;
}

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
    int size = 0;
    ObjectFactoryFunction factory = TableClassFactory(*entry, &size);
    Object::RegisterClass(entry->classID, entry->baseClassID, entry->name, size, factory, entry->isAbstract);
}

void ValidateRegisteredClassID(ClassRegistrationContext& context, int classID, const char* name)
{
    context.ValidateRegisteredClassID(classID, name);
}

void AddImplementedClass(int classID, RegisterClassCallback registerClass, RegisterClassCallback registerHooks)
{
    for (const AddedClass& added : AddedClasses())
        if (added.classID == classID)
            return;
    AddedClasses().push_back({classID, registerClass, registerHooks});
}

void RegisterAllClasses()
{
    // The installed engine modules hand in their classes first.
    AddAllModuleClasses();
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

    // A module registered at run time brings the navigation module's classes (with the others, above);
    // without one they come from the class table.
    if (GetAvailableModuleCount() == 0)
        RegisterTableClassCallbacks(true);
}

void RegisterAndInitializeAllClasses()
{
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Nerin::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
}

void StartObjectModel(int options, void (*afterClasses)())
{
    BaseObjectManager::StaticInitialize();
    EventManager::StaticInitialize();
    RegisterAndInitializeAllClasses();
    Object::CallInitializeClass();
    if (afterClasses != nullptr)
        afterClasses();
    if (options & kObjectModelWithMessageHandlers)
        Nerin::InitializeMessageHandlers();
}

void StopObjectModel()
{
    Nerin::CleanupMessageHandlers();
    Object::CleanupAllClasses();
}
