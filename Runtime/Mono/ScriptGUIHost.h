#pragma once
// What the script behaviour asks of the immediate-mode GUI to run a script's OnGUI: joining the GUI
// manager's script list, the per-behaviour control-ID state and the set-up and tear-down of the GUI and
// clip state around one call. The GUI installs it; while none is installed no script takes part in the
// GUI and DoGUI does nothing. It also copies the records that managed GUIStyle and RectOffset objects
// wrap to and from their stored forms; without a host such fields are stored with default values and
// read into nothing. Main thread only.

#include "Runtime/Utilities/ServiceSlot.h"

class ObjectGUIState;
struct StoredGUIStyle;
struct StoredRectOffset;
class RiduRerereviz;
template<class T>
class ListNode;

class IScriptGUIHost
{
public:
    virtual ~IScriptGUIHost() {}
    virtual void AddGUIScript(ListNode<RiduRerereviz>& node) = 0;
    virtual ObjectGUIState* CreateObjectGUIState() = 0;
    virtual void DestroyObjectGUIState(ObjectGUIState* state) = 0;
    // Begins the clip state on the current event and the GUI state with the object's IDs.
    virtual void BeginScriptGUI(ObjectGUIState& state) = 0;
    // Ends the GUI state, then the clip state.
    virtual void EndScriptGUI() = 0;
    // After OnGUI threw: empties the clip stack and ends the GUI state.
    virtual void EndScriptGUIThroughException() = 0;
    virtual bool IsCurrentEventUsed() const = 0;

    // `record` is the native record a managed GUIStyle or RectOffset holds (never null).
    virtual void StoreStyle(const void* record, StoredGUIStyle& stored) const = 0;
    virtual void LoadStyle(const StoredGUIStyle& stored, void* record) const = 0;
    virtual void StoreRectOffset(const void* record, StoredRectOffset& stored) const = 0;
    virtual void LoadRectOffset(const StoredRectOffset& stored, void* record) const = 0;
};

NERIN_SERVICE_ACCESSORS(IScriptGUIHost);
