#include "Runtime/AssetBundles/GarbageCollectSharedAssets.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/BatchDeleteObjects.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptLiveness.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Positive candidate IDs up to this use the direct index array.
    const int kLargestDirectIndexID = 63999;
    const int kBundleHideFlag = 4;
    // The reference visitor's instruction flags: bits 13 and 25, no write-back.
    const TransferInstructionFlags kVisitorFlags = TransferInstructionFlags((1u << 13) | (1u << 25));

    GarbageCollectionReport s_LastReport;

    struct TableEntry
    {
        Object* object;
        int classID;
        bool persistent;
        bool marked;
    };

    bool IsNoTraceClass(int classID)
    {
        switch (classID)
        {
            case 27: case 28: case 43: case 78: case 84: case 89: case 94: case 115: case 117:
            case 142: case 147: case 149: case 150: case 158:
                return true;
            default:
                return false;
        }
    }

    class GarbageCollectorState;

    class GenericSlowGarbageCollector : public GenerateIDFunctor
    {
    public:
        explicit GenericSlowGarbageCollector(GarbageCollectorState& state) : m_State(state) {}
        int GenerateInstanceID(int instanceID, TransferMetaFlags) override;

    private:
        GarbageCollectorState& m_State;
    };

    class GarbageCollectorState
    {
    public:
        explicit GarbageCollectorState(bool scriptLiveness)
            : m_ScriptLiveness(scriptLiveness), m_Collector(*this), m_Visitor(kVisitorFlags, false)
        {
            m_Hashed.set_empty_key(-1);
            m_Hashed.set_deleted_key(-2);
            m_Visitor.SetGenerateIDFunctor(&m_Collector);
        }

        std::vector<TableEntry> m_Table;
        google::dense_hash_map<int, int> m_Hashed;
        std::vector<int> m_Direct;
        bool m_HasDirect = false;
        std::vector<int> m_MarkStack;
        size_t m_ObjectsAtStart = 0;
        bool m_ScriptLiveness;
        ScriptLivenessCalculation* m_Liveness = nullptr;
        GenericSlowGarbageCollector m_Collector;
        RemapPPtrTransfer m_Visitor;

        int LookupInstanceIDIndex(int instanceID) const
        {
            if (instanceID == 0)
                return -1;
            if (instanceID > 0 && m_HasDirect)
                return size_t(instanceID) < m_Direct.size() ? m_Direct[size_t(instanceID)] : -1;
            google::dense_hash_map<int, int>::const_iterator found = m_Hashed.find(instanceID);
            return found == m_Hashed.end() ? -1 : found->second;
        }

        void MarkIndex(int index)
        {
            TableEntry& entry = m_Table[size_t(index)];
            if (entry.marked)
                return;
            entry.marked = true;
            if (!IsNoTraceClass(entry.classID))
                m_MarkStack.push_back(index);
        }

        void MarkInstanceID(int instanceID)
        {
            int index = LookupInstanceIDIndex(instanceID);
            if (index >= 0)
                MarkIndex(index);
        }

        void MarkObject(const Object* object)
        {
            if (object != nullptr)
                MarkInstanceID(object->GetInstanceID());
        }
    };

    int GenericSlowGarbageCollector::GenerateInstanceID(int instanceID, TransferMetaFlags)
    {
        m_State.MarkInstanceID(instanceID);
        return instanceID;
    }

    void RegisterFilteredObjectCallback(ScriptingObjectPtr* objects, int count, void* userData)
    {
        GarbageCollectorState& state = *static_cast<GarbageCollectorState*>(userData);
        for (int i = 0; i < count; ++i)
            state.MarkInstanceID(GetInstanceIDFromScriptingWrapper(objects[i]));
    }

    double Milliseconds(std::chrono::steady_clock::duration d)
    {
        return std::chrono::duration<double, std::milli>(d).count();
    }

    void BuildObjectTable(GarbageCollectorState& state)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(Object), &objects, false);
        state.m_Table.reserve(objects.size());
        for (Object* object : objects)
            if (object != nullptr)
                state.m_Table.push_back(TableEntry{ object, object->GetClassID(), object->IsPersistent(), false });
    }

    // FindLiveObjects: removes the run-time game objects and transforms, marks the roots.
    void FindLiveObjects(GarbageCollectorState& state)
    {
        state.m_ObjectsAtStart = Object::GetLoadedObjectCount();
        BuildObjectTable(state);
        std::vector<TableEntry>& table = state.m_Table;
        size_t i = 0;
        while (i < table.size())
        {
            TableEntry& entry = table[i];
            bool root = false;
            if (!entry.persistent && (entry.classID == ClassID(GameObject) || entry.classID == ClassID(Transform)))
            {
                entry = table.back();
                table.pop_back();
                continue;
            }
            if (!entry.persistent && entry.classID == ClassID(RiduRerereviz))
                root = static_cast<RiduRerereviz*>(entry.object)->GetGameObjectPtr() != nullptr;
            else if (!entry.persistent && Object::IsDerivedFromClassID(entry.classID, ClassID(Component)))
                root = true;
            if (!root && entry.classID == ClassID(AssetBundle))
                root = true;
            if (!root && (entry.object->GetHideFlags() & kBundleHideFlag) != 0)
                root = true;
            if (root)
                state.MarkIndex(int(i));
            ++i;
        }
    }

    // CreateObjectMapping: the index map of the unmarked entries.
    void CreateObjectMapping(GarbageCollectorState& state)
    {
        int largest = 0;
        for (const TableEntry& entry : state.m_Table)
            if (!entry.marked && entry.object->GetInstanceID() > largest)
                largest = entry.object->GetInstanceID();
        state.m_HasDirect = largest <= kLargestDirectIndexID;
        if (state.m_HasDirect)
            state.m_Direct.assign(size_t(largest) + 1, -1);
        for (size_t i = 0; i < state.m_Table.size(); ++i)
        {
            const TableEntry& entry = state.m_Table[i];
            if (entry.marked)
                continue;
            int id = entry.object->GetInstanceID();
            if (id > 0 && state.m_HasDirect)
                state.m_Direct[size_t(id)] = int(i);
            else
                state.m_Hashed[id] = int(i);
        }
    }

    void MarkDependencies(GarbageCollectorState& state, int index)
    {
        const TableEntry& entry = state.m_Table[size_t(index)];
        Object* object = entry.object;
        switch (entry.classID)
        {
            case ClassID(GameObject):
            {
                Nerin::GameObject& go = static_cast<Nerin::GameObject&>(*object);
                for (int i = 0; i < go.GetComponentCount(); ++i)
                    state.MarkObject(go.GetComponentPtrAtIndex(i));
                return;
            }
            case ClassID(Transform):
            {
                Transform& transform = static_cast<Transform&>(*object);
                state.MarkObject(transform.GetGameObjectPtr());
                for (int i = 0; i < transform.GetChildrenCount(); ++i)
                    state.MarkObject(transform.GetChild(i));
                state.MarkObject(transform.GetParent());
                return;
            }
            case ClassID(RiduRerereviz):
                if (state.m_Liveness != nullptr)
                {
                    RiduRerereviz& behaviour = static_cast<RiduRerereviz&>(*object);
                    state.MarkObject(behaviour.GetGameObjectPtr());
                    state.MarkInstanceID(behaviour.GetScript().GetInstanceID());
                    if (ScriptingObjectPtr instance = behaviour.GetInstance())
                        mono_nerin_liveness_calculation_from_root(instance, state.m_Liveness);
                    std::vector<ScriptingObjectPtr> enumerators;
                    behaviour.GetCoroutineEnumerators(enumerators);
                    for (ScriptingObjectPtr enumerator : enumerators)
                        mono_nerin_liveness_calculation_from_root(enumerator, state.m_Liveness);
                    return;
                }
                break;
            default:
                break;
        }
        object->VirtualRedirectTransfer(state.m_Visitor);
    }

    void MarkObjects(GarbageCollectorState& state)
    {
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            state.MarkObject(GetManagerPtrFromContext(slot));
        if (state.m_ScriptLiveness)
        {
            ScriptingManager* scripting = GetScriptingManagerPtr();
            ScriptingClassPtr filter = scripting != nullptr ? scripting->ClassIDToScriptingClass(ClassID(Object)) : nullptr;
            if (filter != nullptr)
            {
                state.m_Liveness = mono_nerin_liveness_calculation_begin(filter, int(state.m_Table.size()), &RegisterFilteredObjectCallback, &state);
                mono_nerin_liveness_calculation_from_statics(state.m_Liveness);
            }
        }
        while (!state.m_MarkStack.empty())
        {
            int index = state.m_MarkStack.back();
            state.m_MarkStack.pop_back();
            MarkDependencies(state, index);
        }
        if (state.m_Liveness != nullptr)
        {
            mono_nerin_liveness_calculation_end(state.m_Liveness);
            state.m_Liveness = nullptr;
        }
    }

    void DeleteObjects(GarbageCollectorState& state)
    {
        std::vector<int> garbage;
        std::vector<int> scripts;
        for (const TableEntry& entry : state.m_Table)
        {
            if (entry.marked)
                continue;
            garbage.push_back(entry.object->GetInstanceID());
            if (entry.classID == ClassID(RiduRerereviz))
                scripts.push_back(entry.object->GetInstanceID());
        }
        for (int id : scripts)
            if (RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(Object::IDToPointerNoThreadCheck(id)))
                behaviour->WillUnloadScriptableObject();
        if (!garbage.empty())
            BatchDeleteObjectInternal(garbage.data(), int(garbage.size()));
    }
}

void GarbageCollectSharedAssets(bool scriptLiveness)
{
    typedef std::chrono::steady_clock Clock;
    GarbageCollectorState state(scriptLiveness);
    Clock::time_point start = Clock::now();

    FindLiveObjects(state);
    Clock::time_point found = Clock::now();
    CreateObjectMapping(state);
    size_t candidates = 0;
    for (const TableEntry& entry : state.m_Table)
        candidates += entry.marked ? 0 : 1;
    Clock::time_point mapped = Clock::now();
    MarkObjects(state);
    Clock::time_point marked = Clock::now();

    if (Object::GetLoadedObjectCount() != state.m_ObjectsAtStart)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    DeleteObjects(state);
    Clock::time_point deleted = Clock::now();
    size_t objectsNow = Object::GetLoadedObjectCount();
    if (PersistentManager* pm = GetPersistentManagerPtr())
        pm->UnloadNonDirtyStreams();
    Clock::time_point end = Clock::now();

    size_t unloaded = state.m_ObjectsAtStart > objectsNow ? state.m_ObjectsAtStart - objectsNow : 0;
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", int(unloaded),
                   int(Object::GetLoadedObjectCount()));
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                   Milliseconds(end - start), Milliseconds(found - start), Milliseconds(mapped - found),
                   Milliseconds(marked - mapped), Milliseconds(deleted - marked));

    s_LastReport.objectsAtStart = state.m_ObjectsAtStart;
    s_LastReport.unloaded = unloaded;
    s_LastReport.candidates = candidates;
    s_LastReport.usedDirectIndex = state.m_HasDirect;
}

const GarbageCollectionReport& GetLastGarbageCollectionReport()
{
    return s_LastReport;
}

size_t BuildGarbageCollectorObjectTableOnly()
{
    GarbageCollectorState state(false);
    BuildObjectTable(state);
    return state.m_Table.size();
}
