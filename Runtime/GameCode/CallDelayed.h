#pragma once
// Delayed calls: "call this function on this object later". All calls wait in one queue ordered by due
// time (equal due times keep their scheduling order). The player loop runs Update with one pass bit; a
// call runs in a pass when its mode shares a bit with the pass and it is due. Mode bit 8 keeps a call out
// of the frame in which it was scheduled; a call scheduled during a pass waits at least for the next pass.
// A call whose object no longer exists is dropped and its user data released through the cleanup.
// Main thread only.

#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

// Where delayed calls read the time: the time manager installs itself here. Without one the time and the
// frame count read as 0.
class IDelayedCallClock
{
public:
    virtual ~IDelayedCallClock() {}
    virtual double GetCurTime() = 0;
    virtual int GetFrameCount() = 0;
};
void SetDelayedCallClock(IDelayedCallClock* clock);
IDelayedCallClock* GetDelayedCallClock();

class DelayedCallManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager)
public:
    typedef void DelayedCall(Object* o, void* userData);
    typedef void CleanupUserData(void* userData);
    typedef bool ShouldCancelCall(void* callBackUserData, void* cancelUserdata);

    enum
    {
        kRunFixedFrameRate = 1 << 0,
        kRunDynamicFrameRate = 1 << 1,
        kRunStartupFrame = 1 << 2,
        kWaitForNextFrame = 1 << 3,
        kAfterLoadingCompleted = 1 << 4,
        kEndOfFrame = 1 << 5
    };

    struct Callback
    {
        float time;
        // A repeating call due at once (a delay of 0 is stored a second early, ahead of the rest): the
        // time it was scheduled, from which its repeats count; the stored time for every other call.
        float repeatFrom;
        int frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* call;
        CleanupUserData* cleanup;
        PPtr<Object> object;
        int mode;
        int timeStamp;

        bool operator<(const Callback& other) const { return time < other.time; }
    };
    typedef std::multiset<Callback> Container;

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    virtual void Update(int modeMask);

    void CallDelayed(DelayedCall* call, PPtr<Object> o, float delay, void* userData, float repeatRate,
                     CleanupUserData* cleanup, int mode);
    void CancelCallDelayed(PPtr<Object> o, DelayedCall* call, ShouldCancelCall* shouldCancel, void* cancelUserData);
    void CancelCallDelayed2(PPtr<Object> o, DelayedCall* callA, DelayedCall* callB);
    void CancelAllCallDelayed(PPtr<Object> o);
    bool HasDelayedCall(PPtr<Object> o, DelayedCall* call, ShouldCancelCall* shouldCancel, void* cancelUserData);
    void ClearAll();
    int GetQueuedCount() const { return (int)m_CallObjects.size(); }

private:
    template<class Match> void CancelMatching(Match match);
    void Remove(Container::iterator it);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int m_TimeStamp;
};

DelayedCallManager& GetDelayedCallManager();
// Schedules on the manager in manager-context slot 9; nothing when there is none.
void CallDelayed(DelayedCallManager::DelayedCall* call, PPtr<Object> o, float delay = -1.0F, void* userData = nullptr,
                 float repeatRate = 0.0F, DelayedCallManager::CleanupUserData* cleanup = nullptr,
                 int mode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunFixedFrameRate);

void RegisterClass_DelayedCallManager();
