#include "Runtime/IMGUI/IMGUIModule.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptGUIHost.h"
#include "Runtime/Mono/StoredGUIStyle.h"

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

    void StoreStyle(const void* record, StoredGUIStyle& stored) const override
    {
        const GUIStyle& style = *static_cast<const GUIStyle*>(record);
        stored.m_Name = style.m_Name;
        for (int i = 0; i < StoredGUIStyle::kStateCount; ++i)
        {
            const GUIStyleState& state = (&style.m_Normal)[i];
            stored.m_States[i].m_Background.m_InstanceID = state.m_Background;
            stored.m_States[i].m_TextColor = state.m_TextColor;
        }
        for (int i = 0; i < StoredGUIStyle::kOffsetCount; ++i)
            StoreRectOffset(&(&style.m_Border)[i], stored.m_Offsets[i]);
        stored.m_Font.m_InstanceID = style.m_Font;
        stored.m_FontSize = style.m_FontSize;
        stored.m_FontStyle = style.m_FontStyle;
        stored.m_Alignment = style.m_Alignment;
        stored.m_WordWrap = style.m_WordWrap;
        stored.m_RichText = style.m_RichText;
        stored.m_TextClipping = style.m_Clipping;
        stored.m_ImagePosition = style.m_ImagePosition;
        stored.m_ContentOffset = style.m_ContentOffset;
        stored.m_FixedWidth = style.m_FixedWidth;
        stored.m_FixedHeight = style.m_FixedHeight;
        stored.m_StretchWidth = style.m_StretchWidth;
        stored.m_StretchHeight = style.m_StretchHeight;
    }
    // The clip offset is not stored and stays as it is.
    void LoadStyle(const StoredGUIStyle& stored, void* record) const override
    {
        GUIStyle& style = *static_cast<GUIStyle*>(record);
        style.m_Name = stored.m_Name;
        for (int i = 0; i < StoredGUIStyle::kStateCount; ++i)
        {
            GUIStyleState& state = style.GetStyleState(i);
            state.m_Background = stored.m_States[i].m_Background.m_InstanceID;
            state.m_TextColor = stored.m_States[i].m_TextColor;
        }
        for (int i = 0; i < StoredGUIStyle::kOffsetCount; ++i)
            LoadRectOffset(stored.m_Offsets[i], &(&style.m_Border)[i]);
        style.m_Font = stored.m_Font.m_InstanceID;
        style.m_FontSize = stored.m_FontSize;
        style.m_FontStyle = stored.m_FontStyle;
        style.m_Alignment = stored.m_Alignment;
        style.m_WordWrap = stored.m_WordWrap;
        style.m_RichText = stored.m_RichText;
        style.m_Clipping = stored.m_TextClipping;
        style.m_ImagePosition = stored.m_ImagePosition;
        style.m_ContentOffset = stored.m_ContentOffset;
        style.m_FixedWidth = stored.m_FixedWidth;
        style.m_FixedHeight = stored.m_FixedHeight;
        style.m_StretchWidth = stored.m_StretchWidth;
        style.m_StretchHeight = stored.m_StretchHeight;
    }
    void StoreRectOffset(const void* record, StoredRectOffset& stored) const override
    {
        const RectOffset& offset = *static_cast<const RectOffset*>(record);
        stored.m_Left = offset.m_Left;
        stored.m_Right = offset.m_Right;
        stored.m_Top = offset.m_Top;
        stored.m_Bottom = offset.m_Bottom;
    }
    void LoadRectOffset(const StoredRectOffset& stored, void* record) const override
    {
        *static_cast<RectOffset*>(record) = RectOffset(stored.m_Left, stored.m_Right, stored.m_Top, stored.m_Bottom);
    }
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
