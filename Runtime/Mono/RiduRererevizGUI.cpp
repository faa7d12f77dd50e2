// The GUI pass of a script behaviour: joining the GUI manager's list when the script has OnGUI, and one
// OnGUI call between the managed GUIUtility.BeginGUI and EndGUI.

#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptGUIHost.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

void RiduRerereviz::JoinGUI()
{
    if (GetMethod(kGUI) != nullptr)
        if (IScriptGUIHost* host = GetIScriptGUIHost())
            host->AddGUIScript(m_GUINode);
}

void RiduRerereviz::ReleaseObjectGUIState()
{
    if (m_ObjectGUIState == nullptr)
        return;
    if (IScriptGUIHost* host = GetIScriptGUIHost())
        host->DestroyObjectGUIState(m_ObjectGUIState);
    m_ObjectGUIState = nullptr;
}

ObjectGUIState* RiduRerereviz::GetObjectGUIState()
{
    if (m_ObjectGUIState == nullptr)
        if (IScriptGUIHost* host = GetIScriptGUIHost())
            m_ObjectGUIState = host->CreateObjectGUIState();
    return m_ObjectGUIState;
}

bool RiduRerereviz::DoGUI(GUILayoutType layoutType, int skin)
{
    IScriptGUIHost* host = GetIScriptGUIHost();
    ScriptingMethodPtr onGUI = GetMethod(kGUI);
    if (host == nullptr || GetInstance() == nullptr || onGUI == nullptr)
        return false;
    if (!CallStartSequence() || !IsInstanceAlive() || GetMethod(kGUI) == nullptr)
        return false;
    ObjectGUIState* guiState = GetObjectGUIState();
    if (guiState == nullptr)
        return false;
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();

    host->BeginScriptGUI(*guiState);
    if (common.beginGUI != nullptr)
    {
        ScriptingInvocation begin(common.beginGUI);
        begin.Arguments().AddInt(skin);
        begin.Arguments().AddInt(GetInstanceID());
        begin.Arguments().AddInt(int(layoutType));
        begin.logException = true;
        begin.Invoke();
    }
    ScriptingInvocationNoArgs call(onGUI);
    call.object = GetInstance();
    call.objectInstanceIDContextForException = this;
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception == nullptr)
    {
        if (common.endGUI != nullptr)
        {
            ScriptingInvocation end(common.endGUI);
            end.Arguments().AddInt(int(layoutType));
            end.logException = true;
            end.Invoke(&exception);
        }
        if (exception == nullptr)
        {
            host->EndScriptGUI();
            return host->IsCurrentEventUsed();
        }
    }
    bool handled = false;
    if (common.endGUIFromException != nullptr)
    {
        ScriptingInvocation fromException(common.endGUIFromException);
        fromException.Arguments().AddObject(exception);
        fromException.logException = true;
        ScriptingExceptionPtr secondary = nullptr;
        handled = fromException.InvokeBool(&secondary);
    }
    host->EndScriptGUIThroughException();
    if (!handled)
        LogException(exception, GetInstanceID());
    return false;
}
