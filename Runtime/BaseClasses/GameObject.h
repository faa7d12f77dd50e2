#pragma once
// GameObject and Component. A game object is an ordered list of (class ID, component) pairs with a name,
// layer, tag and its own activation flag; every component knows the game object it is attached to. The
// class ID is kept beside the reference so that queries need not resolve references. A game object does
// not own its components' lifetime: the destruction code destroys them before the game object.
//
// Activation: a game object is active in the hierarchy when its own flag is set, it is not persistent
// (an asset) and every ancestor is active. IsActive caches the answer; Activate / Deactivate and the
// re-parenting hook run the activation walk, which awakens the components of game objects that became
// active and deactivates (deepest first) those of game objects that became inactive. Active game objects
// are linked into one of the two lists of the GameObjectManager (tagged, untagged).
//
// Messages go to the components through the per-class handler tables (one bit per message and class).
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Transform;
class AwakeFromLoadQueue;

// Handed to Component::Deactivate.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kWillDestroySingleComponentDeactivate = 2,
    kWillDestroyGameObjectDeactivate = 3
};

namespace Nerin
{
class Component;
class GameObject;

class GameObject : public EditorExtension
{
    NERIN_DECLARE_OBJECT(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE(GameObject)
public:
    typedef std::pair<int32_t, ImmediatePtr<Component>> ComponentPair;
    typedef std::vector<ComponentPair, stl_allocator<ComponentPair, kMemBaseObjectId>> Container;
    typedef void (*DestroyedCallbackFunction)(GameObject* go);
    typedef void (*SetGONameFunction)(GameObject* go);

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    // Object overrides.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;

    // Component list.
    int GetComponentCount() const { return (int)m_Component.size(); }
    Component& GetComponentAtIndex(int index) const;
    Component* GetComponentPtrAtIndex(int index) const;
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    int GetComponentIndex(const Component* component) const;
    Container& GetComponentContainerInternal() { return m_Component; }
    const Container& GetComponentContainerInternal() const { return m_Component; }

    Component* QueryComponentImplementation(int classID) const;
    Component* QueryComponentExactTypeImplementation(int classID) const;
    template<class T> T* QueryComponent() const { return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic())); }
    template<class T> T& GetComponent() const { return *QueryComponent<T>(); }
    // The transform: the first pair with class ID exactly 4; null when there is none.
    Transform* QueryTransform() const;
    // The same pair's component when it is in memory, else null, without looking up, loading or logging
    // anything (for leaf script calls). The transform is the first component of every game object the
    // engine makes, so this normally reads one pair.
    Transform* QueryTransformIfLoaded() const;
    int CountDerivedComponents(int classID) const;

    // Full attach: append, hide flags, back link, awaken (8 when active, else 0), kDidAddComponent, mask.
    void AddComponentInternal(Component* component);
    // Appends the pair and sets the back link only.
    static void AddComponentInternal(GameObject& go, Component& component);
    void RemoveComponentAtIndex(int index);
    static void RemoveComponentFromGameObjectInternal(Component& component);
    void SetComponentAtIndexInternal(PPtr<Component> component, int index);
    void MoveComponent(int fromIndex, int toIndex);
    void SwapComponents(int indexA, int indexB);

    // Layer, tag, static flags.
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    void SetLayer(int layer);
    uint32_t GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag);
    bool GetIsStatic() const { return false; }
    void SetIsStatic(bool) {}
    bool IsStaticBatchable() const { return false; }

    // Supported messages.
    int GetSupportedMessages() const { return m_SupportedMessages; }
    void GetSupportedMessagesRecalculate();
    void SetSupportedMessagesDirty();
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);
    template<class T> void SendMessage(const MessageIdentifier& message, T data, int typeCode);

    // Activation. Active itself and every parent; kept until an activation or a parent changes.
    bool IsActive() const { return m_ActiveCache != 255 ? m_ActiveCache != 0 : CalculateActive(); }
    bool IsActiveIgnoreImplicitPrefab() const;
    bool IsSelfActive() const { return m_IsActive; }
    void Activate();
    void Deactivate(DeactivateOperation operation = kNormalDeactivate);
    void SetActiveRecursively(bool state);
    void MarkActiveRecursively(bool state);
    void ActivateAwakeRecursively(DeactivateOperation operation = kNormalDeactivate);
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    void TransformParentHasChanged();
    void UpdateActiveGONode();
    bool IsActivating() const { return m_ActivationInProgress; }
    // Sets the own flag alone (readers and tests).
    void SetSelfActiveFlag(bool active) { m_IsActive = active; m_ActiveCache = 255; }
    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }

    // Destruction.
    void WillDestroyGameObject();
    bool IsDestroying() const { return m_BeingDestroyed; }
    static void InvokeDestroyedCallback(GameObject* go);
    // Optional hooks, told of every destroyed game object and of every name change (and the end of
    // AwakeFromLoad). Nothing in the player installs either; the game-object tests install the name hook.
    static void RegisterDestroyedCallback(DestroyedCallbackFunction callback);
    static void RegisterSetGONameCallback(SetGONameFunction callback);

    // Message registration, forwarded to the message system.
    static void InitializeMessageIdentifiers();
    static void InitializeMessageHandlers();
    static void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessagePtr handler, int parameterClassID);
    static void RegisterAllMessagesHandler(int classID, MessagePtr handler, CanHandleMessagePtr canHandle);
    static MessageHandler& GetMessageHandler();

    static void InitializeClass();
    static void CleanupClass();

private:
    bool CalculateActive() const;

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_ActiveCache;
    bool m_BeingDestroyed;
    bool m_ActivationInProgress;
    int m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;

    static DestroyedCallbackFunction s_GameObjectDestroyedCallback;
    static SetGONameFunction s_SetGONameCallback;
};

class Component : public EditorExtension
{
    NERIN_DECLARE_OBJECT(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE(Component)
public:
    Component(MemLabelId label, ObjectCreationMode mode);
    ~Component() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    virtual int CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation) {}

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    int GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    bool IsActive() const
    {
        GameObject* go = m_GameObject;
        return go && go->IsActive();
    }
    template<class T> T* QueryComponent() const
    {
        GameObject* go = m_GameObject;
        return go ? go->QueryComponent<T>() : nullptr;
    }
    Transform* QueryTransform() const;
    Transform& GetTransform() const { return *QueryTransform(); }
    // The game object when its reference is resolved, else null; never loads.
    GameObject* GetGameObjectPtrIfLoaded() const { return m_GameObject.GetLoadedPtr(); }

    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

private:
    friend class GameObject;
    ImmediatePtr<GameObject> m_GameObject;
};

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kFlagCopySerialized) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", (TransferMetaFlags)0x10041);
}

template<class T>
void GameObject::SendMessage(const MessageIdentifier& message, T data, int typeCode)
{
    MessageData messageData;
    if constexpr (std::is_pointer<T>::value)
        messageData.SetPointer((void*)data, typeCode);
    else
        messageData.SetInt((int)data);
    SendMessageAny(message, messageData);
}

// The two lists of active game objects, by tag.
class GameObjectManager
{
public:
    static void StaticInitialize();
    static void StaticDestroy();

    List<GameObject> m_TaggedNodes;
    List<GameObject> m_ActiveNodes;
};

GameObjectManager& GetGameObjectManager();
bool HasGameObjectManager();
}

void RegisterClass_GameObject();
void RegisterClass_Component();
