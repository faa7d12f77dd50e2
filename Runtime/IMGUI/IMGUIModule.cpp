#include "Runtime/IMGUI/IMGUIModule.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptGUIHost.h"

namespace
{
class IMGUIManagerService : public IGUIManager
{
public:
    bool IsUsingMouse() const override
    {
        const GUIManager* manager = GetGUIManagerPtr();
        return manager != nullptr && manager->GetMouseUsed();
    }
    void QueueEvent(const InputEvent& event) override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->QueueEvent(event);
    }
    // Between events the windows live in the manager's keyboard state, during one in the GUI state.
    bool IsShowingModalWindow() const override
    {
        if (IsGUIStateInitialized() && GetGUIState().HasModalWindow())
            return true;
        GUIManager* manager = GetGUIManagerPtr();
        IMGUI::GUIWindowState* windows = manager ? manager->GetMasterGUIState().m_Windows : nullptr;
        return windows != nullptr && windows->m_ModalWindow != nullptr;
    }
};

class IMGUIScriptHost : public IScriptGUIHost
{
public:
    void AddGUIScript(ListNode<RiduRerereviz>& node) override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->AddGUIScript(node);
    }
    ObjectGUIState* CreateObjectGUIState() override { return new ObjectGUIState(); }
    void DestroyObjectGUIState(ObjectGUIState* state) override { delete state; }
    void BeginScriptGUI(ObjectGUIState& objectState) override
    {
        GUIState& state = GetGUIState();
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(objectState);
    }
    void EndScriptGUI() override
    {
        GUIState& state = GetGUIState();
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
    }
    void EndScriptGUIThroughException() override
    {
        GUIState& state = GetGUIState();
        state.m_ClipState.EndThroughException();
        state.EndOnGUI();
    }
    bool IsCurrentEventUsed() const override { return GetGUIState().GetCurrentEvent().type == InputEvent::kUsed; }
};

IMGUIManagerService s_IMGUIManagerService;
IMGUIScriptHost s_IMGUIScriptHost;

void IMGUISendQueuedEvents()
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SendQueuedEvents();
}

const PlayerLoopStepBinding kIMGUISteps[] = {
    {PlayerLoopAction::GUISendQueuedEvents, &IMGUISendQueuedEvents},
};

const EngineEventBinding kIMGUIEvents[] = {
    {EngineEvent::InstallServices, [](const EngineEventArgs&) { InstallIMGUIServices(); }},
    {EngineEvent::InitGUIManager, [](const EngineEventArgs&) { InitGUIManager(); }},
    // Before the script runtime goes: the script strings and objects the GUI still holds.
    {EngineEvent::CleanupMono,
     [](const EngineEventArgs&) {
         ReleaseTempGUIContent();
         if (GUIManager* manager = GetGUIManagerPtr())
             manager->GetMasterGUIState().EndFrame();
     }},
    {EngineEvent::GUIRepaint,
     [](const EngineEventArgs&) {
         if (GUIManager* manager = GetGUIManagerPtr())
             manager->Repaint();
     }},
    {EngineEvent::CleanupGUIManager,
     [](const EngineEventArgs&) {
         CleanupGUIManager();
         ReleaseTempGUIContent();
         CleanupGUIStyleResources();
     }},
};
}

void InstallIMGUIServices()
{
    SetIGUIManager(&s_IMGUIManagerService);
    SetIScriptGUIHost(&s_IMGUIScriptHost);
}

const EngineModule kIMGUIModule = {
    .name = "IMGUI",
    .loopSteps = kIMGUISteps,
    .events = kIMGUIEvents,
};
