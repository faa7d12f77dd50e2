#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Nerin
{
namespace
{
GameObjectManager* s_GameObjectManager = nullptr;
const TransferMetaFlags kComponentReferenceFlags = (TransferMetaFlags)0x10041;

void LogObjectError(const std::string& text, int instanceID) { ErrorStringWithID(text, instanceID); }

// The component of a pair. A pair read from a damaged file may name an object of another class than
// its class ID says; every use of the pair trusts that class ID (queries, message forwarders, the
// transform), so such a pair counts as missing. One compare on the object already resolved.
inline Component* PairComponent(const GameObject::ComponentPair& pair)
{
    Component* component = pair.second;
    if (component == nullptr || component->GetClassID() == pair.first)
        return component;
    ReportReferenceOfWrongClass(*component, pair.first);
    return nullptr;
}
}

GameObject::DestroyedCallbackFunction GameObject::s_GameObjectDestroyedCallback = nullptr;
GameObject::SetGONameFunction GameObject::s_SetGONameCallback = nullptr;

// ---------------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(false)
    , m_ActiveCache(255)
    , m_BeingDestroyed(false)
    , m_ActivationInProgress(false)
    , m_SupportedMessages(0)
    , m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    m_ActiveGONode.RemoveFromList();
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if ((transfer.GetFlags() & kFlagCopySerialized) == 0)
        transfer.Transfer(m_Component, "m_Component", kComponentReferenceFlags);
    transfer.Transfer(m_Layer, "m_Layer");
    TransferConstantString(m_Name, "m_Name", kNoTransferFlags, GetMemoryLabel(), transfer);
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    if constexpr (TransferFunction::IsReading())
    {
        m_ActiveCache = 255;
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
                m_IsActive = true;
        }
    }
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = GetDefaultLayer();
    m_Tag = 0;
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
    if (s_SetGONameCallback)
        s_SetGONameCallback(this);
}

void GameObject::SetName(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
    if (s_SetGONameCallback)
        s_SetGONameCallback(this);
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = PairComponent(m_Component[i]))
            component->SetHideFlags(flags);
}

Component& GameObject::GetComponentAtIndex(int index) const { return *PairComponent(m_Component[index]); }
Component* GameObject::GetComponentPtrAtIndex(int index) const { return PairComponent(m_Component[index]); }

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if ((Component*)m_Component[i].second == component)
            return (int)i;
    return -1;
}

Component* GameObject::QueryComponentImplementation(int classID) const
{
    for (const ComponentPair& pair : m_Component)
        if (Object::IsDerivedFromClassID(pair.first, classID))
            return PairComponent(pair);
    return nullptr;
}

Component* GameObject::QueryComponentExactTypeImplementation(int classID) const
{
    for (const ComponentPair& pair : m_Component)
        if (pair.first == classID)
            return PairComponent(pair);
    return nullptr;
}

Transform* GameObject::QueryTransform() const
{
    return static_cast<Transform*>(QueryComponentExactTypeImplementation(ClassID(Transform)));
}

Transform* GameObject::QueryTransformIfLoaded() const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.first != ClassID(Transform))
            continue;
        Component* component = pair.second.GetLoadedPtr();
        return component != nullptr && component->GetClassID() == ClassID(Transform) ? static_cast<Transform*>(component) : nullptr;
    }
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Component)
        if (Object::IsDerivedFromClassID(pair.first, classID))
            ++count;
    return count;
}

void GameObject::AddComponentInternal(GameObject& go, Component& component)
{
    go.m_Component.push_back(ComponentPair(component.GetClassID(), ImmediatePtr<Component>(&component)));
    component.m_GameObject = &go;
}

void GameObject::AddComponentInternal(Component* component)
{
    m_Component.push_back(ComponentPair(component->GetClassID(), ImmediatePtr<Component>(component)));
    component->SetHideFlags(GetHideFlags());
    component->m_GameObject = this;
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    MessageData data;
    data.SetPointer(component, ClassID(Component));
    SendMessageAny(kDidAddComponent, data);
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[index].second;
    m_Component.erase(m_Component.begin() + index);
    if (component)
        component->m_GameObject = nullptr;
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponentFromGameObjectInternal(Component& component)
{
    GameObject* go = component.m_GameObject;
    if (go == nullptr)
        return;
    int index = go->GetComponentIndex(&component);
    if (index == -1)
        return;
    go->m_Component.erase(go->m_Component.begin() + index);
    component.m_GameObject = nullptr;
}

void GameObject::SetComponentAtIndexInternal(PPtr<Component> component, int index)
{
    // The class ID comes from the referenced object; when it can be neither found nor loaded the pair keeps
    // its old class ID.
    ComponentPair& pair = m_Component[index];
    pair.second.SetInstanceID(component.GetInstanceID());
    Object* object = Object::IDToPointerNoThreadCheck(component.GetInstanceID());
    if (object == nullptr && component.GetInstanceID() != 0)
        object = ReadObjectFromPersistentManager(component.GetInstanceID());
    if (object)
        pair.first = object->GetClassID();
}

void GameObject::MoveComponent(int fromIndex, int toIndex)
{
    ComponentPair pair = m_Component[fromIndex];
    m_Component.erase(m_Component.begin() + fromIndex);
    m_Component.insert(m_Component.begin() + toIndex, pair);
}

void GameObject::SwapComponents(int indexA, int indexB)
{
    std::swap(m_Component[indexA], m_Component[indexB]);
    for (int index : {indexA, indexB})
    {
        if (!Object::IsDerivedFromClassID(m_Component[index].first, ClassID(Behaviour)))
            continue;
        Behaviour* behaviour = static_cast<Behaviour*>(PairComponent(m_Component[index]));
        if (behaviour && behaviour->GetEnabled())
        {
            behaviour->SetEnabled(false);
            behaviour->SetEnabled(true);
        }
    }
}

void GameObject::SetLayer(int layer)
{
    if ((unsigned)layer > 31u)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = (uint32_t)layer;
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = (uint16_t)tag;
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::GetSupportedMessagesRecalculate()
{
    int mask = 0;
    for (const ComponentPair& pair : m_Component)
        if (Component* component = PairComponent(pair))
            mask |= component->CalculateSupportedMessages();
    m_SupportedMessages = mask;
}

void GameObject::SetSupportedMessagesDirty()
{
    int oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_BeingDestroyed)
        return;
    GetSupportedMessagesRecalculate();
    if (m_SupportedMessages == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = PairComponent(m_Component[i]))
            component->SupportedMessagesDidChange(m_SupportedMessages);
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (!HasMessageHandler())
        return;
    MessageHandler& handler = Nerin::GetMessageHandler();
    // The size is read again every step: handlers may add or remove components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        int classID = m_Component[i].first;
        if (!handler.HasMessageCallback(message.messageID, classID))
            continue;
        Component* component = PairComponent(m_Component[i]);
        if (component)
            handler.HandleMessage(component, classID, message.messageID, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    if (!HasMessageHandler())
        return false;
    MessageHandler& handler = Nerin::GetMessageHandler();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        int classID = m_Component[i].first;
        if (!handler.HasMessageCallback(message.messageID, classID))
            continue;
        Component* component = PairComponent(m_Component[i]);
        if (component && handler.WillHandleMessage(component, classID, message.messageID))
            return true;
    }
    return false;
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();

    for (size_t i = 0; i < m_Component.size();)
    {
        int instanceID = m_Component[i].second.GetInstanceID();
        if (!IsObjectAvailable(instanceID))
        {
            std::string text = "Component " + Object::ClassIDToString(m_Component[i].first)
                + " could not be loaded when loading game object. Cleaning up!";
            LogObjectError(text, GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
        }
        else
            ++i;
    }

    for (ComponentPair& pair : m_Component)
        (void)(Component*)pair.second;

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].second;
        if (component != nullptr && component->GetClassID() != m_Component[i].first)
        {
            // The pair names an object of another class: the reference is missing. The object keeps no
            // link to this game object, so that nothing reaches it through this one.
            ReportReferenceOfWrongClass(*component, m_Component[i].first);
            if (component->m_GameObject.GetInstanceID() == GetInstanceID())
                component->m_GameObject = nullptr;
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        if (component == nullptr)
        {
            LogObjectError("Failed to load component (" + Object::ClassIDToString(m_Component[i].first) + ")! Removing it!", GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        // One pair per component, and one transform: a second pair would destroy the component twice,
        // a second transform would hold children that nothing destroys with this game object.
        bool listedBefore = false, secondTransform = false;
        for (size_t j = 0; j < i; ++j)
        {
            listedBefore |= (Component*)m_Component[j].second == component;
            secondTransform |= m_Component[i].first == ClassID(Transform) && m_Component[j].first == ClassID(Transform);
        }
        if (listedBefore || secondTransform)
        {
            LogObjectError("Failed to load component (" + component->GetClassName() + ")! Removing it!", GetInstanceID());
            if (!listedBefore && component->m_GameObject.GetInstanceID() == GetInstanceID())
                component->m_GameObject = nullptr;
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->m_GameObject;
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->m_GameObject = this;
            LogObjectError("Component (" + component->GetClassName() + ") has a broken GameObject reference. Fixing!", GetInstanceID());
            ++i;
            continue;
        }
        LogObjectError("Failed to load component (" + component->GetClassName() + ")! Removing it!", GetInstanceID());
        component->SetHideFlags(13);
        m_Component.erase(m_Component.begin() + i);
    }

    if (QueryComponentExactTypeImplementation(ClassID(Transform)) == nullptr)
    {
        LogObjectError("Transform component could not be found on game object. Adding one!", GetInstanceID());
        AddComponentUnchecked(*this, ClassID(Transform), nullptr, nullptr);
    }
    SetSupportedMessagesDirty();
}

// ---------------------------------------------------------------------------------------------------
// Activation

bool GameObject::CalculateActive() const
{
    m_ActiveCache = (m_IsActive && !IsPersistent() && !IsPrefabParent()) ? 1 : 0;
    if (Transform* transform = QueryTransform())
    {
        Transform* parent = transform->GetParent();
        if (parent && m_ActiveCache)
        {
            GameObject* parentGO = parent->GetGameObjectPtr();
            m_ActiveCache = (parentGO && parentGO->IsActive()) ? 1 : 0;
        }
    }
    return m_ActiveCache != 0;
}

bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    if (Transform* transform = QueryTransform())
    {
        if (Transform* parent = transform->GetParent())
        {
            GameObject* parentGO = parent->GetGameObjectPtr();
            return m_IsActive && parentGO && parentGO->IsActiveIgnoreImplicitPrefab();
        }
    }
    return m_IsActive;
}

void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.RemoveFromList();
    if (!IsActive() || s_GameObjectManager == nullptr)
        return;
    if (m_Tag != 0)
        s_GameObjectManager->m_TaggedNodes.push_back(m_ActiveGONode);
    else
        s_GameObjectManager->m_ActiveNodes.push_back(m_ActiveGONode);
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    if (m_ActivationInProgress)
    {
        LogObjectError("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_ActivationInProgress = true;

    bool changed;
    bool nowActive;
    if (m_ActiveCache == 255)
    {
        changed = true;
        nowActive = IsActive();
    }
    else
    {
        bool before = m_ActiveCache != 0;
        m_ActiveCache = 255;
        nowActive = IsActive();
        changed = nowActive != before;
    }

    if (Transform* transform = QueryTransform())
    {
        // Children are looked up by index each step: a handler may re-parent them.
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* childGO = transform->GetChildGameObjectPtr(i))
                childGO->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    if (changed)
    {
        if (nowActive)
        {
            for (size_t i = 0; i < m_Component.size(); ++i)
            {
                Component* component = PairComponent(m_Component[i]);
                if (component == nullptr)
                    continue;
                component->m_GameObject = this;
                queue.Add(*component);
            }
            UpdateActiveGONode();
        }
        else
        {
            for (size_t i = 0; i < m_Component.size(); ++i)
                if (Component* component = PairComponent(m_Component[i]))
                    component->Deactivate(operation);
            m_ActiveGONode.RemoveFromList();
        }
    }
    m_ActivationInProgress = false;
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemSerializationTemp);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeFromLoad(kActivateAwakeFromLoad);
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::MarkActiveRecursively(bool state)
{
    if (Transform* transform = QueryTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* childGO = transform->GetChildGameObjectPtr(i))
                childGO->MarkActiveRecursively(state);
    }
    m_IsActive = state;
}

void GameObject::SetActiveRecursively(bool state)
{
    MarkActiveRecursively(state);
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::TransformParentHasChanged()
{
    if (m_ActiveCache == 255)
        return;
    ActivateAwakeRecursively(kNormalDeactivate);
}

// ---------------------------------------------------------------------------------------------------
// Destruction hooks

void GameObject::WillDestroyGameObject()
{
    m_BeingDestroyed = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].second;
        if (component == nullptr)
            continue;
        if (component->GetClassID() != m_Component[i].first)
        {
            // A pair naming an object of another class does not make it this game object's component; it
            // outlives this game object, so its link back must not outlive it either.
            if (component->m_GameObject.GetInstanceID() == GetInstanceID())
                component->m_GameObject = nullptr;
            continue;
        }
        component->WillDestroyComponent();
    }
}

void GameObject::InvokeDestroyedCallback(GameObject* go)
{
    if (s_GameObjectDestroyedCallback)
        s_GameObjectDestroyedCallback(go);
}

void GameObject::RegisterDestroyedCallback(DestroyedCallbackFunction callback) { s_GameObjectDestroyedCallback = callback; }
void GameObject::RegisterSetGONameCallback(SetGONameFunction callback) { s_SetGONameCallback = callback; }

// ---------------------------------------------------------------------------------------------------
// Class statics

void GameObject::InitializeMessageIdentifiers() { Nerin::InitializeMessageIdentifiers(); }
void GameObject::InitializeMessageHandlers() { Nerin::InitializeMessageHandlers(); }
void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message, MessagePtr handler, int parameterClassID)
{
    Nerin::RegisterMessageHandler(classID, message, handler, parameterClassID);
}
void GameObject::RegisterAllMessagesHandler(int classID, MessagePtr handler, CanHandleMessagePtr canHandle)
{
    Nerin::RegisterAllMessagesHandler(classID, handler, canHandle);
}
MessageHandler& GameObject::GetMessageHandler() { return Nerin::GetMessageHandler(); }

void GameObject::InitializeClass() { GameObjectManager::StaticInitialize(); }

void GameObject::CleanupClass()
{
    GameObjectManager::StaticDestroy();
    Nerin::CleanupMessageHandlers();
}

void GameObjectManager::StaticInitialize()
{
    if (s_GameObjectManager == nullptr)
        s_GameObjectManager = NERIN_NEW(GameObjectManager, kMemBaseObject)();
}

void GameObjectManager::StaticDestroy()
{
    if (s_GameObjectManager == nullptr)
        return;
    s_GameObjectManager->m_TaggedNodes.clear();
    s_GameObjectManager->m_ActiveNodes.clear();
    NERIN_DELETE(s_GameObjectManager, kMemBaseObject);
}

GameObjectManager& GetGameObjectManager()
{
    if (s_GameObjectManager == nullptr)
        GameObjectManager::StaticInitialize();
    return *s_GameObjectManager;
}

bool HasGameObjectManager() { return s_GameObjectManager != nullptr; }

// ---------------------------------------------------------------------------------------------------
// Component

Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
Component::~Component() {}

void Component::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    (void)(GameObject*)m_GameObject;
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* go = m_GameObject;
    if (go == nullptr || go->GetComponentIndex(this) != -1)
        return;
    if (GetClassID() == ClassID(Transform) && go->QueryTransform() != nullptr)
    {
        // A game object has one transform; this one stays on its own.
        LogObjectError("CheckConsistency: GameObject does not reference component Transform and has another. Detaching it.", go->GetInstanceID());
        m_GameObject = nullptr;
        return;
    }
    LogObjectError("CheckConsistency: GameObject does not reference component " + GetClassName() + ". Fixing.", go->GetInstanceID());
    // Only listed: a loaded component is awoken by its awake queue after every object of the load was
    // checked, so nothing walks the hierarchy while it may still be inconsistent.
    GameObject::AddComponentInternal(*go, *this);
    go->SetSupportedMessagesDirty();
}

const char* Component::GetName() const
{
    GameObject* go = m_GameObject;
    return go ? go->GetName() : GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    if (GameObject* go = m_GameObject)
        go->SetName(name);
}

Transform* Component::QueryTransform() const
{
    GameObject* go = m_GameObject;
    return go ? go->QueryTransform() : nullptr;
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* go = m_GameObject)
        go->SendMessageAny(message, data);
}
}

IMPLEMENT_OBJECT_SERIALIZE(Nerin::GameObject)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::Component)
NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, GameObject, &Nerin::GameObject::InitializeClass, nullptr, &Nerin::GameObject::CleanupClass)
NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, Component, nullptr, nullptr, nullptr)
