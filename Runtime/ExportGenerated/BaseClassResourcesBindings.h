#pragma once
// The release of collected coroutine handles (Coroutine), script-defined assets (ScriptableObject) and
// loading from the resources table (Resources): entries of the BaseClass binding file, defined in
// BaseClassResourcesBindings.cpp.

#include "Runtime/Scripting/ScriptingTypes.h"

struct ICallString;

void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self);
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self);
void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(ScriptingObjectPtr self);
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ICallString className);
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type);
ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type);
ScriptingObjectPtr Resources_CUSTOM_Load(ICallString path, ScriptingSystemTypeObjectPtr type);
ScriptingArrayPtr Resources_CUSTOM_LoadAll(ICallString path, ScriptingSystemTypeObjectPtr type);
ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ICallString path);
ScriptingObjectPtr Resources_CUSTOM_LoadAssetAtPath(ICallString, ScriptingSystemTypeObjectPtr);
void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr asset);
ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets();
