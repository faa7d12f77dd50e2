#pragma once
// Destruction after a delay, through a delayed call (fixed and dynamic passes).

#include "Runtime/BaseClasses/BaseObject.h"

void DestroyObjectDelayed(Object* o, float delay = -1.0F);
void DelayedDestroyCallback(Object* o, void* userData);
