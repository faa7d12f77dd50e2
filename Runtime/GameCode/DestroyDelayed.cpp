#include "Runtime/GameCode/DestroyDelayed.h"

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"

void DelayedDestroyCallback(Object* o, void*) { DestroyObjectHighLevel(o, false); }

void DestroyObjectDelayed(Object* o, float delay)
{
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(o), delay, nullptr, 0.0F, nullptr,
                DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunFixedFrameRate);
}
