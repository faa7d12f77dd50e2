#include <gtest/gtest.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Player/PreloadLevelOperation.h"

namespace
{
    class PlainOperation : public AsyncOperation
    {
    public:
        explicit PlainOperation(bool* deleted) : m_Deleted(deleted) {}
        ~PlainOperation() override { *m_Deleted = true; }
        bool IsDone() override { return false; }
        float GetProgress() override { return 0.0f; }

    private:
        bool* m_Deleted;
    };

    struct CallbackRecord
    {
        int callbackCount = 0;
        int cleanupCount = 0;
        Object* owner = nullptr;
    };

    void RecordCallback(Object* owner, void* userData)
    {
        CallbackRecord* record = static_cast<CallbackRecord*>(userData);
        ++record->callbackCount;
        record->owner = owner;
    }

    void RecordCleanup(void* userData)
    {
        ++static_cast<CallbackRecord*>(userData)->cleanupCount;
    }
}

TEST(AsyncOperation, LastReleaseDeletesTheOperation)
{
    bool deleted = false;
    PlainOperation* operation = new PlainOperation(&deleted);
    EXPECT_EQ(operation->GetRetainCount(), 1);
    operation->Retain();
    operation->Release();
    EXPECT_FALSE(deleted);
    operation->Release();
    EXPECT_TRUE(deleted);
}

TEST(AsyncOperation, PlainOperationHasNoPriorityAndAlwaysAllowsActivation)
{
    bool deleted = false;
    PlainOperation* operation = new PlainOperation(&deleted);
    operation->SetPriority(7);
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->Release();
}

// What completion does with the waiting coroutine, by the owner it was registered for.
TEST(AsyncOperation, InvokeCoroutineCallsBackOnlyForALiveOwnerAndCleansUpOnce)
{
    enum OwnerKind { kNoOwner, kLiveOwner, kDestroyedOwner };
    struct Case
    {
        OwnerKind owner;
        int expectedCallbacks;
    };
    const Case cases[] = { { kNoOwner, 0 }, { kLiveOwner, 1 }, { kDestroyedOwner, 0 } };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.owner));
        bool deleted = false;
        PlainOperation* operation = new PlainOperation(&deleted);
        EditorExtension* owner = c.owner == kNoOwner ? nullptr : CreateObjectFromCode<EditorExtension>();
        CallbackRecord record;
        operation->SetCoroutineCallback(&RecordCallback, owner, &record, &RecordCleanup);
        if (c.owner == kDestroyedOwner)
        {
            DestroySingleObject(owner);
            owner = nullptr;
        }

        operation->InvokeCoroutine();
        operation->InvokeCoroutine();
        operation->CleanupCoroutine();

        EXPECT_EQ(record.callbackCount, c.expectedCallbacks);
        EXPECT_EQ(record.cleanupCount, 1);
        if (c.expectedCallbacks == 1)
        {
            EXPECT_EQ(record.owner, owner);
        }
        EXPECT_FALSE(operation->HasCoroutineCallback());
        if (owner != nullptr)
            DestroySingleObject(owner);
        operation->Release();
    }
}

TEST(AsyncOperation, CleanupCoroutineRunsTheCleanupWithoutTheCallback)
{
    bool deleted = false;
    PlainOperation* operation = new PlainOperation(&deleted);
    EditorExtension* owner = CreateObjectFromCode<EditorExtension>();
    CallbackRecord record;
    operation->SetCoroutineCallback(&RecordCallback, owner, &record, &RecordCleanup);
    operation->CleanupCoroutine();
    operation->InvokeCoroutine();
    EXPECT_EQ(record.callbackCount, 0);
    EXPECT_EQ(record.cleanupCount, 1);
    DestroySingleObject(owner);
    operation->Release();
}

TEST(AsyncOperation, DummyLevelOperationIsDoneAtOnce)
{
    PreloadLevelOperation* dummy = PreloadLevelOperation::CreateDummy();
    EXPECT_TRUE(dummy->IsDone());
    EXPECT_FLOAT_EQ(dummy->GetProgress(), 1.0f);
    EXPECT_EQ(GetPreloadManagerPtr() ? GetPreloadManager().IsLoadingOrQueued() : false, false);
    dummy->Release();
}
