#pragma once
// Named method calls on script behaviours: SendMessage to the behaviours of one game object, upwards
// through its ancestors or down its whole subtree, and delayed or repeating invocation of a named method
// on one behaviour. Engine messages (MessageIdentifier) do not pass here; they reach scripts through
// RiduRerereviz::HandleNotifications. Main thread only.

#include "Runtime/Scripting/ScriptingTypes.h"

class RiduRerereviz;
namespace Nerin { class GameObject; }

// Calls the method of that name on every script behaviour of an active game object (enabled or not),
// with the optional argument; stops when a receiver destroyed the game object. True when at least one
// behaviour had the method.
bool SendMonoMessage(Nerin::GameObject& go, const char* methodName, ScriptingObjectPtr argument = nullptr);
// The game object, then each ancestor up to the root.
bool SendMonoMessageUpwards(Nerin::GameObject& go, const char* methodName, ScriptingObjectPtr argument = nullptr);
// The game object, then every descendant depth first in child order.
bool BroadcastMonoMessage(Nerin::GameObject& go, const char* methodName, ScriptingObjectPtr argument = nullptr);

// The message of the exception an internal call raises for a bad repeat rate.
extern const char* const kInvokeRepeatRateError;
// Schedules the parameterless method `methodName` after `delaySeconds`, then every `repeatSeconds`
// (0: once). A repeat rate that is neither 0 nor above 0.00001 schedules nothing and returns false (the
// internal call then raises kInvokeRepeatRateError).
bool InvokeDelayed(RiduRerereviz& behaviour, const char* methodName, float delaySeconds, float repeatSeconds);
bool IsInvoking(RiduRerereviz& behaviour);
bool IsInvoking(RiduRerereviz& behaviour, const char* methodName);
void CancelInvoke(RiduRerereviz& behaviour);
void CancelInvoke(RiduRerereviz& behaviour, const char* methodName);
