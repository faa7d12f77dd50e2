#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

namespace
{
EditorExtension* NewObject(ObjectScope& scope)
{
    return scope.Track(CreateObjectFromCode<EditorExtension>());
}

struct EventLog
{
    std::vector<std::pair<int, int>> calls; // (which subscriber, kind)
};
void First(void* user, void*, int kind) { static_cast<EventLog*>(user)->calls.push_back({1, kind}); }
void Second(void* user, void*, int kind) { static_cast<EventLog*>(user)->calls.push_back({2, kind}); }

std::vector<int> s_DestroyedIDs;
void RecordDestroyed(int instanceID) { s_DestroyedIDs.push_back(instanceID); }
}

TEST(InstanceIDs, RunTimeIDsCountDownByTwoFromMinus12)
{
    ObjectScope scope;
    Object::SetLowestInstanceIDForTests(-10);
    EXPECT_EQ(-12, NewObject(scope)->GetInstanceID());
    EXPECT_EQ(-14, NewObject(scope)->GetInstanceID());
    EXPECT_EQ(-16, NewObject(scope)->GetInstanceID());
}

TEST(InstanceIDs, DoneLoadingManagersMovesTheCounterOnlyWhenStillHigh)
{
    struct Case
    {
        int counter, expectedNext;
    } cases[] = {{-20, -10002}, {-10, -10002}, {-9999, -10002}, {-10000, -10002}, {-10040, -10042}};
    for (const Case& c : cases)
    {
        ObjectScope scope;
        Object::SetLowestInstanceIDForTests(c.counter);
        Object::DoneLoadingManagers();
        EXPECT_EQ(c.expectedNext, NewObject(scope)->GetInstanceID()) << "counter " << c.counter;
    }
}

TEST(InstanceIDs, ObjectFlagsWordHoldsLabelClassAndHideFlags)
{
    ObjectScope scope;
    EditorExtension* object = NewObject(scope);
    uint32_t bits = object->GetFlagsWord();
    EXPECT_EQ((uint32_t)kMemBaseObjectId, bits & 0x3FFFu);
    EXPECT_EQ((uint32_t)ClassID(EditorExtension), bits >> 20);
    EXPECT_EQ(0u, (bits >> 14) & 0x3Fu); // temporary, hide flags and persistent cleared

    object->SetHideFlags(0x1D); // only the low 4 bits are kept
    EXPECT_EQ(0xD, object->GetHideFlags());
    object->SetIsPersistent(true);
    EXPECT_EQ(0x1u, (object->GetFlagsWord() >> 19) & 1u);
    EXPECT_EQ((uint32_t)kMemBaseObjectId, object->GetFlagsWord() & 0x3FFFu);
    EXPECT_EQ((uint32_t)ClassID(EditorExtension), object->GetFlagsWord() >> 20);
    object->SetIsPersistent(false);
}

TEST(InstanceIDs, MapIsCreatedWith131072Buckets)
{
    // The map may shrink after deletions, so look at a freshly created one (no test leaves objects behind).
    ASSERT_EQ(0u, Object::GetLoadedObjectCount());
    Object::StaticDestroy();
    Object::StaticInitialize();
    EXPECT_EQ(131072u, Object::GetInstanceIDMapBucketCount());
}

TEST(InstanceIDs, ReservingRoomForABatchGrowsTheMapToWhatDoublingWouldReach)
{
    struct Case
    {
        size_t count;
        size_t buckets;
    };
    // Half full is the most the map holds before it doubles, one by one or all at once.
    const Case cases[] = { { 0, 131072 }, { 65536, 131072 }, { 65537, 262144 }, { 200000, 524288 } };
    ASSERT_EQ(0u, Object::GetLoadedObjectCount());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " entries");
        Object::StaticDestroy();
        Object::StaticInitialize();
        Object::ReserveInstanceIDsNoLock(c.count);
        EXPECT_EQ(c.buckets, Object::GetInstanceIDMapBucketCount());
    }
    Object::StaticDestroy();
    Object::StaticInitialize();
}

TEST(InstanceIDs, ConcurrentCreationHandsOutDistinctIDs)
{
    const int kThreads = 4, kPerThread = 500;
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t]() {
            for (int i = 0; i < kPerThread; ++i)
            {
                Object* object = Object::Produce(ClassID(EditorExtension), 0, kMemBaseObject, kObjectCreateDefault);
                ids[t].push_back(object->GetInstanceID());
                Object::IDToPointerThreadSafe(object->GetInstanceID());
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    std::set<int> distinct;
    for (const std::vector<int>& list : ids)
        for (int id : list)
        {
            EXPECT_EQ(0, id & 1);
            EXPECT_LT(id, 0);
            distinct.insert(id);
            EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(id));
        }
    EXPECT_EQ((size_t)(kThreads * kPerThread), distinct.size());
    for (int id : distinct)
        DestroySingleObject(Object::IDToPointerNoThreadCheck(id));
}

TEST(InstanceIDs, InsertingAnIDTwiceKeepsTheFirstObject)
{
    ObjectScope scope;
    Object* first = scope.Track(Object::Produce(ClassID(EditorExtension), 7000, kMemBaseObject, kObjectCreateDefault));
    Object* second = Object::Produce(ClassID(EditorExtension), 7000, kMemBaseObject, kObjectCreateFromLoadingThread);
    Object::RegisterInstanceID(second);
    EXPECT_EQ(first, Object::IDToPointerNoThreadCheck(7000));
    // The rejected duplicate is freed without touching the map entry of the first.
    delete_object_internal_step2(second);
    EXPECT_EQ(first, Object::IDToPointerNoThreadCheck(7000));
}

TEST(InstanceIDs, CheckInstanceIDsLoadedClearsLoadedOnes)
{
    ObjectScope scope;
    EditorExtension* object = NewObject(scope);
    int ids[] = {object->GetInstanceID(), 123456, 0, -424242};
    Object::CheckInstanceIDsLoaded(ids, 4);
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(123456, ids[1]);
    EXPECT_EQ(-424242, ids[3]);
}

TEST(Destruction, DestroyingInvokesEventsMostRecentFirstAndClearsTheID)
{
    EditorExtension* object = CreateObjectFromCode<EditorExtension>();
    int id = object->GetInstanceID();
    EventLog log;
    object->AddEvent(&First, &log);
    object->AddEvent(&Second, &log);
    size_t entries = GetEventManager().GetAllocatedEntryCount();

    s_DestroyedIDs.clear();
    Object::RegisterDestroyedCallback(&RecordDestroyed);
    DestroySingleObject(object);
    Object::RegisterDestroyedCallback(nullptr);

    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, kObjectDestroyedEvent}, {1, kObjectDestroyedEvent}}), log.calls);
    EXPECT_EQ(std::vector<int>{id}, s_DestroyedIDs);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    EXPECT_EQ(entries - 2, GetEventManager().GetAllocatedEntryCount()); // entries went back to the pool
}

TEST(Destruction, NullIsIgnored)
{
    DestroySingleObject(nullptr);
    UnloadObject(nullptr);
    delete_object_internal(nullptr);
}

TEST(Events, RemoveEventMatchesCallbackAndUserDataOnly)
{
    ObjectScope scope;
    EditorExtension* object = NewObject(scope);
    EventLog a, b;
    object->AddEvent(&First, &a);
    object->AddEvent(&Second, &b);

    object->RemoveEvent(&First, &b); // no such pair: unchanged
    EXPECT_TRUE(object->HasEvent(&First, &a));
    EXPECT_TRUE(object->HasEvent(&Second, &b));

    object->RemoveEvent(&First, &a);
    EXPECT_FALSE(object->HasEvent(&First, &a));
    object->InvokeEvent(kObjectBecameVisibleEvent);
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, kObjectBecameVisibleEvent}}), b.calls);
    object->RemoveEvent(&Second, &b);
    EXPECT_FALSE(object->HasAnyEvents());
}

TEST(Persistence, DestroySingleObjectRemovesAPersistentObjectFromItsFile)
{
    RecordingPersistentManager manager;
    Object* object = Object::Produce(ClassID(EditorExtension), 5000, kMemBaseObject, kObjectCreateDefault);
    object->SetIsPersistent(true);
    DestroySingleObject(object);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5000, 1}}), manager.m_Unpersistent);

    Object* unloaded = Object::Produce(ClassID(EditorExtension), 5002, kMemBaseObject, kObjectCreateDefault);
    unloaded->SetIsPersistent(true);
    UnloadObject(unloaded);
    EXPECT_EQ(1u, manager.m_Unpersistent.size()); // the file mapping stays
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(5002));
}

TEST(Persistence, DestroyWithoutLoadingForgetsTheMappingOfAnObjectNotInMemory)
{
    RecordingPersistentManager manager;
    manager.m_Loadable = {5100};
    DestroyWithoutLoadingButDontDestroyFromFile(5100);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5100, 0}}), manager.m_Unpersistent);
    EXPECT_TRUE(manager.m_ReadRequests.empty()); // not loaded for this

    Object* loaded = Object::Produce(ClassID(EditorExtension), 5102, kMemBaseObject, kObjectCreateDefault);
    (void)loaded;
    DestroyWithoutLoadingButDontDestroyFromFile(5102);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(5102));
}

TEST(PPtr, ResolutionOfLoadedMissingAndPersistentIDs)
{
    RecordingPersistentManager manager;
    manager.m_Loadable = {6002};
    ObjectScope scope;
    EditorExtension* live = NewObject(scope);

    EXPECT_EQ(nullptr, (EditorExtension*)PPtr<EditorExtension>());
    EXPECT_EQ(live, (EditorExtension*)PPtr<EditorExtension>(live));
    EXPECT_EQ(nullptr, (EditorExtension*)PPtr<EditorExtension>(-999998)); // run-time IDs are never on disk
    EXPECT_TRUE(manager.m_ReadRequests.empty());

    PPtr<EditorExtension> notLoadable(6000);
    EXPECT_FALSE(notLoadable.IsValid());
    EXPECT_EQ(std::vector<int>{6000}, manager.m_ReadRequests);

    PPtr<EditorExtension> onDisk(6002);
    EditorExtension* loaded = onDisk;
    ASSERT_NE(nullptr, loaded);
    scope.Track(loaded);
    EXPECT_EQ(6002, loaded->GetInstanceID());
    EXPECT_EQ(loaded, (EditorExtension*)onDisk); // now found in the map without another read
    EXPECT_EQ((std::vector<int>{6000, 6002}), manager.m_ReadRequests);
    EXPECT_TRUE(IsObjectAvailable(6002));
    EXPECT_FALSE(IsObjectAvailable(6004));
}

TEST(PPtr, WithoutPersistentManagerUnloadedIDsResolveToNull)
{
    ASSERT_EQ(nullptr, GetIPersistentManager());
    EXPECT_EQ(nullptr, (Object*)PPtr<Object>(8888));
    EXPECT_FALSE(IsObjectAvailable(8888));
    EXPECT_EQ(nullptr, InstanceIDToObjectThreadSafe(8888));
    LocalSerializedObjectIdentifier local;
    local.localIdentifierInFile = 3;
    int id = 77;
    LocalSerializedObjectIdentifierToInstanceID(local, id);
    EXPECT_EQ(0, id);
}

TEST(PPtr, DynamicCastChecksTheClass)
{
    ObjectScope scope;
    TagManager* manager = scope.Track(CreateObjectFromCode<TagManager>());
    PPtr<Object> reference(manager);
    EXPECT_EQ(manager, dynamic_pptr_cast<GameManager*>(reference));
    EXPECT_EQ(nullptr, dynamic_pptr_cast<GameManager*>(PPtr<Object>()));
    EditorExtension* plain = NewObject(scope);
    EXPECT_EQ(nullptr, dynamic_pptr_cast<GameManager*>(PPtr<Object>(plain)));
    EXPECT_EQ(manager, dynamic_instanceID_cast<TagManager*>(manager->GetInstanceID()));
    EXPECT_EQ(nullptr, dynamic_instanceID_cast<TagManager*>(plain->GetInstanceID()));
    EXPECT_STREQ("PPtr<EditorExtension>", PPtr<EditorExtension>::GetTypeString());
    EXPECT_STREQ("PPtr<Object>", ImmediatePtr<Object>::GetTypeString());
}

TEST(ImmediatePtr, ResolvesOnFirstUseAndKeepsThePointer)
{
    ObjectScope scope;
    EditorExtension* object = NewObject(scope);

    ImmediatePtr<EditorExtension> markedNull;
    markedNull.SetInstanceID(0); // stored value 1
    EXPECT_EQ(1u, markedNull.GetRawValue());
    EXPECT_EQ(nullptr, (EditorExtension*)markedNull);
    EXPECT_EQ(0u, markedNull.GetRawValue());

    ImmediatePtr<EditorExtension> unresolved;
    unresolved.SetInstanceID(object->GetInstanceID());
    EXPECT_FALSE(unresolved.IsLoaded());
    EXPECT_EQ(object->GetInstanceID(), unresolved.GetInstanceID());
    EXPECT_EQ(object, unresolved.operator->());
    EXPECT_TRUE(unresolved.IsLoaded());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object), unresolved.GetRawValue());
    EXPECT_EQ(object->GetInstanceID(), unresolved.GetInstanceID());

    ImmediatePtr<EditorExtension> missing;
    missing.SetInstanceID(-77776);
    EXPECT_EQ(nullptr, (EditorExtension*)missing);
    EXPECT_EQ(0, missing.GetInstanceID());
}

namespace
{
// Hands out handles 100, 101, ... and records what the object model asks of the script runtime.
struct RecordingScriptBinding : IScriptingObjectBinding
{
    uint32_t next = 100;
    std::vector<std::string> calls;
    MonoObject* liveTarget = nullptr;
    RecordingScriptBinding() { SetIScriptingObjectBinding(this); }
    ~RecordingScriptBinding() override { SetIScriptingObjectBinding(nullptr); }
    uint32_t GCHandleNew(MonoObject*) override { calls.push_back("strong " + std::to_string(next)); return next++; }
    uint32_t GCHandleWeakNew(MonoObject*) override { calls.push_back("weak " + std::to_string(next)); return next++; }
    MonoObject* GCHandleGetTarget(uint32_t handle) override { return liveTarget; }
    void GCHandleFree(uint32_t handle) override { calls.push_back("free " + std::to_string(handle)); }
    void SetCachedPtrOnScriptingWrapper(MonoObject*, void* native) override { calls.push_back(native ? "bind" : "unbind"); }
};
MonoObject* FakeWrapper() { return reinterpret_cast<MonoObject*>(uintptr_t(0x1000)); }
}

TEST(ScriptBinding, DestructionUnbindsTheWrapperAndFreesTheHandle)
{
    RecordingScriptBinding binding;
    EditorExtension* object = CreateObjectFromCode<EditorExtension>();
    object->SetCachedScriptingObject(FakeWrapper());
    EXPECT_EQ(100u, object->GetScriptHandle());
    DestroySingleObject(object);
    EXPECT_EQ((std::vector<std::string>{"strong 100", "unbind", "free 100"}), binding.calls);
}

TEST(ScriptBinding, WeakHandleRevertsOnlyWhileTheTargetLives)
{
    RecordingScriptBinding binding;
    ObjectScope scope;
    EditorExtension* object = NewObject(scope);
    object->SetCachedScriptingObject(FakeWrapper());
    object->SetupWeakHandle();
    EXPECT_EQ(nullptr, object->GetCachedScriptingObject());
    EXPECT_EQ(101u, object->GetScriptHandle()); // the weak handle stays
    EXPECT_FALSE(object->RevertWeakHandle());   // target collected
    EXPECT_EQ(0u, object->GetScriptHandle());

    object->SetCachedScriptingObject(FakeWrapper());
    object->SetupWeakHandle();
    binding.liveTarget = FakeWrapper();
    EXPECT_TRUE(object->RevertWeakHandle());
    EXPECT_EQ(FakeWrapper(), object->GetCachedScriptingObject());
    object->SetCachedScriptingObject(nullptr);
    EXPECT_EQ(0u, object->GetScriptHandle());
}
