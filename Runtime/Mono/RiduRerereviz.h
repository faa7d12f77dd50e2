#pragma once
// RiduRerereviz (class 114): the component that binds one managed script instance to a game object (or,
// for scripts derived from the managed ScriptableObject, stands alone as a scriptable object). It owns
// the instance (its script wrapper, bound with a strong handle), runs the script's life-cycle methods
// through the method table of its script's shared cache, and serializes the script's fields after its
// own (see ScriptFieldSerialization.h). Per-frame calls index the method table and never look a method
// up by name. Main thread only.

#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/NerinString.h"

class MonoScript;
class ObjectGUIState;
struct MonoScriptCache;

class RenderTexture;

class RiduRerereviz : public Behaviour
{
    NERIN_DECLARE_OBJECT(RiduRerereviz, Behaviour)
public:
    RiduRerereviz(MemLabelId label, ObjectCreationMode mode);
    ~RiduRerereviz() override;

    // Binding.
    // Stores the script reference (rebuilding the instance when it changes); `instance` is a managed
    // object made by script code to bind instead of a new one.
    void SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance = nullptr);
    PPtr<MonoScript> GetScript() const { return m_Script; }
    void RebuildMonoInstance(ScriptingObjectPtr instance);
    void ReleaseMonoInstance();
    // Cancels the behaviour's delayed calls and releases the instance; no copy of the state is kept.
    void SetInstanceNULLAndCreateBackup();
    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    ScriptingClassPtr GetClass() const;
    bool IsScriptableObject() const;
    // The method in table slot `index` (see MonoScriptCache.h); null without instance or method.
    ScriptingMethodPtr GetMethod(int index) const;
    // The method registered under exactly that name in the script's cache; null without instance.
    ScriptingMethodPtr FindMethod(const char* name) const;

    // Names.
    const char* GetName() const override;
    void SetName(const char* name) override;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    std::string GetDebugDescription() const;

    // Life cycle.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    // Calls Awake (once); false when Awake destroyed the behaviour (DestroyImmediate(this)), after which
    // none of its members may be touched. An exception in Awake disables it.
    bool CallAwake();
    static void DelayedStartCall(Object* o, void* userData);
    bool IsAwakeCalled() const { return m_AwakeCalled != 0; }
    bool IsStartCalled() const { return m_StartCalled != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }

    // Per-frame.
    void Update() override { CallUpdateMethod(0); }
    void LateUpdate() override { CallUpdateMethod(1); }
    void FixedUpdate() override { CallUpdateMethod(2); }

    // The render manager's call after a camera's scene: the start sequence, then OnRenderObject when the
    // script has it and the game object is active.
    void InvokeOnRenderObject();
    // The camera's image-filter callback: the start sequence, then OnRenderImage(source, destination).
    static void RenderImageFilter(Object* behaviour, RenderTexture* source, RenderTexture* destination);

    // Calls a parameterless method (instance or static, bases searched) whatever the enabled state;
    // false when there is none.
    bool CallMethodInactive(const char* methodName);

    // Calls a method with zero or one argument, matching the argument to the parameter (primitive
    // conversions float/double/int, exact value types, derived classes); a mismatch goes through the
    // managed reflection call. Errors are logged and give null; *exception receives a thrown exception.
    ScriptingObjectPtr InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    // As above, logging the exception; an enumerator result of a method declared to return IEnumerator
    // starts a coroutine, whose record is returned while it runs.
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr result);

    // Coroutines (see Coroutine.h). They keep running while the behaviour is disabled and stop when its
    // game object is deactivated or the behaviour is destroyed.
    Coroutine* StartCoroutine(const char* name, ScriptingObjectPtr argument = nullptr);
    // The managed Coroutine handle of the started coroutine, or null.
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument = nullptr);
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method);
    // Stops the waiting coroutines created by the method of that name (not those waiting for another
    // coroutine, nor those started from an enumerator object).
    void StopCoroutine(const char* name);
    void StopAllCoroutines();
    int GetCoroutineCount() const;
    // The managed enumerators of the running coroutines, in list order (the unused-asset collection's
    // liveness roots).
    void GetCoroutineEnumerators(std::vector<ScriptingObjectPtr>& out) const;

    // The unused-asset collection is about to unload this script object: runs OnDisable and the internal
    // disable hook of a scriptable object once, while the other collected objects still exist; its
    // destruction then does not run them again.
    void WillUnloadScriptableObject();

    // Whether the script's GUI pass lays out its controls automatically (on for a new behaviour).
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }

    // The GUI pass (RiduRererevizGUI.cpp). 0: no layout event, 1: automatic layout.
    enum GUILayoutType
    {
        kNoLayout = 0,
        kGUILayout = 1
    };
    // Runs OnGUI for the current GUI event; true when the event was used. False at once without
    // instance, OnGUI or GUI.
    bool DoGUI(GUILayoutType layoutType, int skin);
    // The behaviour's control IDs, made on first use; null without GUI.
    ObjectGUIState* GetObjectGUIState();
    ListNode<RiduRerereviz>& GetGUINode() { return m_GUINode; }

    bool GetNeedsPerObjectTypeTree() const override { return true; }

    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;

    // Engine fields, binding, then the script's fields.
    template<class TransferFunction> void TransferEngineAndInstance(TransferFunction& transfer);
    template<class TransferFunction> PPtr<MonoScript> TransferEngineData(TransferFunction& transfer);

    ListNode<Behaviour>& GetUpdateNode() { return m_UpdateNode; }

    // Engine messages: the script's method in slot 20 + message ID, arguments from the message data.
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);
    int CalculateSupportedMessages() override;

    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsInstanceAlive() const;
    void CallUpdateMethod(int index);
    // Calls the main coroutine and Start once; false when they destroyed the behaviour (nothing of it may be
    // touched then).
    bool CallStartSequence();
    // Adds (or removes) this behaviour's OnRenderImage to the image filters of its game object's camera.
    void UpdateImageFilter(bool add);
    bool InvokeChecked(ScriptingMethodPtr method);
    void JoinGUI();
    void ReleaseObjectGUIState();
    ScriptingObjectPtr MakeManagedCoroutineHandle(Coroutine* coroutine);

    PPtr<MonoScript> m_Script;
    NerinStr m_Name;
    MonoScriptCache* m_ScriptCache;
    ScriptingMethodPtr const* m_Methods;
    ListNode<Behaviour> m_UpdateNode;
    ListNode<Behaviour> m_FixedUpdateNode;
    ListNode<Behaviour> m_LateUpdateNode;
    // Membership in the render manager's list of behaviours with OnRenderObject.
    ListNode<Behaviour> m_RenderObjectNode;
    // Membership in the GUI manager's list of behaviours with OnGUI, and the control IDs of its GUI.
    ListNode<RiduRerereviz> m_GUINode;
    ObjectGUIState* m_ObjectGUIState;
    List<Coroutine> m_Coroutines;
    uint8_t m_AwakeCalled;
    uint8_t m_StartCalled;
    uint8_t m_UseGUILayout;
    uint8_t m_IsDestroying;
    uint8_t m_DisabledForUnload;
};

void RegisterClass_RiduRerereviz();

// The component types a script class requires (array of managed type objects), or null for none.
ScriptingArrayPtr RequiredComponentsOf(ScriptingClassPtr klass);
ScriptingArrayPtr RequiredComponentsOf(const RiduRerereviz& behaviour);

// Hands the script runtime's engine classes (TextAsset, MonoScript, MonoManager, RiduRerereviz) to the
// class registry; start-up calls it before RegisterAllClasses.
void AddScriptingClassesToRegistry();
