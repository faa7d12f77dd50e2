#include "Runtime/Interfaces/ICameraImageFilters.h"
#include "Runtime/Interfaces/ICursors.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Interfaces/IGUITextureDrawing.h"
#include "Runtime/Interfaces/IImageFilters.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"

namespace
{
IPersistentManager* s_PersistentManager = nullptr;
IScriptingObjectBinding* s_ScriptingBinding = nullptr;
ICursors* s_Cursors = nullptr;
IScreenManager* s_ScreenManager = nullptr;
IInputManager* s_InputManager = nullptr;
IGUITextureDrawing* s_GUITextureDrawing = nullptr;
IGUIManager* s_GUIManager = nullptr;
IScriptingRuntime* s_ScriptingRuntime = nullptr;
IRenderManager* s_RenderManager = nullptr;
IImageFilters* s_ImageFilters = nullptr;
ICameraImageFilters* s_CameraImageFilters = nullptr;
}

ICursors* GetICursors() { return s_Cursors; }
void SetICursors(ICursors* cursors) { s_Cursors = cursors; }
IScreenManager* GetIScreenManager() { return s_ScreenManager; }
void SetIScreenManager(IScreenManager* screen) { s_ScreenManager = screen; }
IInputManager* GetIInputManager() { return s_InputManager; }
void SetIInputManager(IInputManager* input) { s_InputManager = input; }
IGUITextureDrawing* GetIGUITextureDrawing() { return s_GUITextureDrawing; }
void SetIGUITextureDrawing(IGUITextureDrawing* drawing) { s_GUITextureDrawing = drawing; }
IGUIManager* GetIGUIManager() { return s_GUIManager; }
void SetIGUIManager(IGUIManager* gui) { s_GUIManager = gui; }
IScriptingRuntime* GetIScriptingRuntime() { return s_ScriptingRuntime; }
void SetIScriptingRuntime(IScriptingRuntime* runtime) { s_ScriptingRuntime = runtime; }

IImageFilters* GetIImageFilters() { return s_ImageFilters; }
void SetIImageFilters(IImageFilters* filters) { s_ImageFilters = filters; }
ICameraImageFilters* GetICameraImageFilters() { return s_CameraImageFilters; }
void SetICameraImageFilters(ICameraImageFilters* filters) { s_CameraImageFilters = filters; }

IRenderManager* GetIRenderManager() { return s_RenderManager; }
void SetIRenderManager(IRenderManager* manager) { s_RenderManager = manager; }

IPersistentManager* GetIPersistentManager() { return s_PersistentManager; }
void SetIPersistentManager(IPersistentManager* manager) { s_PersistentManager = manager; }

void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out)
{
    if (s_PersistentManager)
        s_PersistentManager->InstanceIDToLocalSerializedObjectIdentifier(instanceID, out);
    else
        out = LocalSerializedObjectIdentifier();
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& outInstanceID)
{
    if (s_PersistentManager)
        s_PersistentManager->LocalSerializedObjectIdentifierToInstanceID(identifier, outInstanceID);
    else
        outInstanceID = 0;
}

IScriptingObjectBinding* GetIScriptingObjectBinding() { return s_ScriptingBinding; }
void SetIScriptingObjectBinding(IScriptingObjectBinding* binding) { s_ScriptingBinding = binding; }

uint32_t scripting_gchandle_new(MonoObject* object) { return s_ScriptingBinding ? s_ScriptingBinding->GCHandleNew(object) : 0; }
uint32_t scripting_gchandle_weak_new(MonoObject* object) { return s_ScriptingBinding ? s_ScriptingBinding->GCHandleWeakNew(object) : 0; }
MonoObject* scripting_gchandle_get_target(uint32_t handle) { return s_ScriptingBinding ? s_ScriptingBinding->GCHandleGetTarget(handle) : nullptr; }
void scripting_gchandle_free(uint32_t handle)
{
    if (s_ScriptingBinding)
        s_ScriptingBinding->GCHandleFree(handle);
}
void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* nativePointer)
{
    if (s_ScriptingBinding)
        s_ScriptingBinding->SetCachedPtrOnScriptingWrapper(wrapper, nativePointer);
}
