#include "Runtime/GameCode/CallDelayed.h"

#include <iterator>

#include "Runtime/BaseClasses/ManagerContext.h"

namespace
{
IDelayedCallClock* s_Clock = nullptr;
double CurrentTime() { return s_Clock ? s_Clock->GetCurTime() : 0.0; }
int CurrentFrame() { return s_Clock ? s_Clock->GetFrameCount() : 0; }

void RunCleanup(const DelayedCallManager::Callback& callback)
{
    if (callback.cleanup && callback.userData)
        callback.cleanup(callback.userData);
}
}

void SetDelayedCallClock(IDelayedCallClock* clock) { s_Clock = clock; }
IDelayedCallClock* GetDelayedCallClock() { return s_Clock; }

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_NextIterator(m_CallObjects.end()), m_TimeStamp(0)
{
}

DelayedCallManager::~DelayedCallManager() { ClearAll(); }

void DelayedCallManager::CallDelayed(DelayedCall* call, PPtr<Object> o, float delay, void* userData, float repeatRate,
                                     CleanupUserData* cleanup, int mode)
{
    Callback callback;
    callback.time = (float)(CurrentTime() + (delay == 0.0F ? -1.0 : (double)delay));
    callback.repeatFrom = delay == 0.0F ? (float)CurrentTime() : callback.time;
    callback.frame = (mode & kWaitForNextFrame) ? CurrentFrame() + 1 : -1;
    callback.repeatRate = repeatRate;
    callback.repeat = repeatRate != 0.0F;
    callback.userData = userData;
    callback.call = call;
    callback.cleanup = cleanup;
    callback.object = o;
    callback.mode = mode;
    callback.timeStamp = m_TimeStamp;
    m_CallObjects.insert(callback);
}

void DelayedCallManager::Remove(Container::iterator it)
{
    if (m_NextIterator == it)
        ++m_NextIterator;
    m_CallObjects.erase(it);
}

void DelayedCallManager::Update(int modeMask)
{
    float now = (float)CurrentTime();
    int frame = CurrentFrame();
    ++m_TimeStamp;

    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end() && now >= it->time)
    {
        m_NextIterator = std::next(it);
        const Callback& callback = *it;
        if ((callback.mode & modeMask) == 0 || callback.timeStamp == m_TimeStamp || callback.frame > frame)
        {
            it = m_NextIterator;
            continue;
        }
        Callback copy = callback;
        Object* o = Object::IDToPointerNoThreadCheck(copy.object.GetInstanceID());
        if (o && copy.repeat)
        {
            Callback again = copy;
            // Repeats of a call due at once count from when it was made, not from a second before.
            again.time = again.repeatFrom + again.repeatRate;
            again.repeatFrom = again.time;
            if (again.mode & kWaitForNextFrame)
                again.frame = CurrentFrame() + 1;
            m_CallObjects.insert(again);
            Remove(it);
            copy.call(o, copy.userData);
        }
        else if (o)
        {
            Remove(it);
            copy.call(o, copy.userData);
            RunCleanup(copy);
        }
        else
        {
            Remove(it);
            RunCleanup(copy);
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
}

template<class Match>
void DelayedCallManager::CancelMatching(Match match)
{
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        Container::iterator current = it++;
        if (!match(*current))
            continue;
        Callback copy = *current;
        Remove(current);
        RunCleanup(copy);
    }
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> o, DelayedCall* call, ShouldCancelCall* shouldCancel, void* cancelUserData)
{
    CancelMatching([&](const Callback& c) {
        return c.object == o && c.call == call && (shouldCancel == nullptr || shouldCancel(c.userData, cancelUserData));
    });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> o, DelayedCall* callA, DelayedCall* callB)
{
    CancelMatching([&](const Callback& c) { return c.object == o && (c.call == callA || c.call == callB); });
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> o)
{
    CancelMatching([&](const Callback& c) { return c.object == o; });
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> o, DelayedCall* call, ShouldCancelCall* shouldCancel, void* cancelUserData)
{
    for (const Callback& c : m_CallObjects)
        if (c.object == o && c.call == call && (shouldCancel == nullptr || shouldCancel(c.userData, cancelUserData)))
            return true;
    return false;
}

void DelayedCallManager::ClearAll()
{
    Container calls;
    calls.swap(m_CallObjects);
    m_NextIterator = m_CallObjects.end();
    for (const Callback& c : calls)
        RunCleanup(c);
}

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

void CallDelayed(DelayedCallManager::DelayedCall* call, PPtr<Object> o, float delay, void* userData, float repeatRate,
                 DelayedCallManager::CleanupUserData* cleanup, int mode)
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager);
    if (manager == nullptr)
    {
        if (cleanup && userData)
            cleanup(userData);
        return;
    }
    static_cast<DelayedCallManager*>(manager)->CallDelayed(call, o, delay, userData, repeatRate, cleanup, mode);
}

NERIN_IMPLEMENT_CLASS(DelayedCallManager, nullptr, nullptr, nullptr)
