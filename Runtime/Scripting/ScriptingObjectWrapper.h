#pragma once
// How an engine object and its managed wrapper find each other. The managed engine Object declares two
// fields first: the 32-bit instance ID and the pointer-sized cached native pointer. The native object
// holds its wrapper through a strong garbage-collector handle; when the native object is destroyed the
// wrapper keeps its instance ID and loses its pointer, and such a wrapper compares equal to null.
// Binding always happens under the object-creation lock and re-reads the object's wrapper inside it, so
// the main thread and the loading thread never bind two wrappers to one object. A RiduRerereviz never
// gets a generic wrapper: its wrapper is its script instance.

#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

// Where the two fields lie: behind the runtime's object header (two pointers), the instance ID first,
// then the pointer-aligned cached pointer. Every binding reads them, so they are read in place.
const int kScriptingWrapperInstanceIDOffset = int(sizeof(void*) * 2);
const int kScriptingWrapperCachedPtrOffset = int(sizeof(void*) * 3);

// Wrapper fields; a null wrapper reads as null / 0.
inline void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    return wrapper ? *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(wrapper) + kScriptingWrapperCachedPtrOffset) : nullptr;
}
// SetCachedPtrOnScriptingWrapper is the object model's binding call (IScriptingObjectBinding.h).
inline int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    return wrapper ? *reinterpret_cast<const int*>(reinterpret_cast<const char*>(wrapper) + kScriptingWrapperInstanceIDOffset) : 0;
}
void SetInstanceIDOnScriptingWrapper(ScriptingObjectPtr wrapper, int instanceID);
inline void SetErrorOnScriptingWrapper(ScriptingObjectPtr, const char*) {}
// Wrapper not null and still bound to a live native object.
bool IsInstanceValid(ScriptingObjectPtr wrapper);

// The object's wrapper, made on demand (no constructor runs); null for null, for a RiduRerereviz without
// script instance and for classes without a managed class.
ScriptingObjectPtr ObjectToScriptingObjectImpl(Object* object);
inline ScriptingObjectPtr ObjectToScriptingObjectImpl2(Object* object, int) { return ObjectToScriptingObjectImpl(object); }
// Binds the wrapper unless the object already has one; returns the wrapper in force.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
// The wrapper of the object in memory or loaded from storage; null for 0 or nothing there.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID);
// As above; `threaded` is the loading thread's path (the lookup runs under the object-creation lock,
// released while the persistent manager reads a missing object).
ScriptingObjectPtr TransferPPtrToMonoObjectUnChecked(int instanceID, bool threaded);

// Managed equality of engine objects: both count as null, or both live with equal instance IDs.
bool CompareBaseObjects(ScriptingObjectPtr a, ScriptingObjectPtr b);

// The class ID of the nearest managed engine class (ScriptableObject read as RiduRerereviz); -1 when
// the class is not an engine object class.
int GetClassIDFromScriptingClass(ScriptingClassPtr klass);
ScriptingClassPtr ClassIDToScriptingType(int classID);
