#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode) : Nerin::Component(label, mode), m_Enabled(1), m_AddedToManager(false) {}

Behaviour::~Behaviour() {}

void Behaviour::ApplyAddRule(bool wanted)
{
    if (wanted == m_AddedToManager)
        return;
    if (wanted)
    {
        m_AddedToManager = true;
        AddToManager();
    }
    else
    {
        m_AddedToManager = false;
        RemoveFromManager();
    }
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ApplyAddRule(m_Enabled && IsActive());
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    ApplyAddRule(m_Enabled && IsActive());
}

void Behaviour::UpdateEnabledState(bool active) { ApplyAddRule(active && m_Enabled); }

void Behaviour::Deactivate(DeactivateOperation)
{
    if (!m_AddedToManager)
        return;
    m_AddedToManager = false;
    RemoveFromManager();
}

void Behaviour::InitializeClass()
{
    CreateInstanceBehaviourManager();
    CreateInstanceFixedBehaviourManager();
    CreateInstanceLateBehaviourManager();
    CreateInstanceUpdateManager();
}

void Behaviour::CleanupClass()
{
    ReleaseInstanceBehaviourManager();
    ReleaseInstanceFixedBehaviourManager();
    ReleaseInstanceLateBehaviourManager();
    ReleaseInstanceUpdateManager();
}

// ---------------------------------------------------------------------------------------------------

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        entry.second.live.clear();
        entry.second.pending.clear();
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    Lists& lists = m_Lists[executionOrder];
    lists.pending.push_back(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        entry.second.live.append(entry.second.pending);
}

template<void (Behaviour::*Method)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    // Buckets made during the run are reached when their key comes (std::map iterators stay valid).
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        List<Behaviour> running;
        running.append(it->second.live);
        while (!running.empty())
        {
            BehaviourListNode* node = running.begin();
            it->second.live.push_back(*node);
            (node->GetData()->*Method)();
        }
    }
}

void BehaviourManager::Update() { CommonUpdate<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { CommonUpdate<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { CommonUpdate<&Behaviour::LateUpdate>(); }
void UpdateManager::Update() { CommonUpdate<&Behaviour::Update>(); }

namespace
{
BaseBehaviourManager* s_instanceBehaviourManager = nullptr;
BaseBehaviourManager* s_instanceFixedBehaviourManager = nullptr;
BaseBehaviourManager* s_instanceLateBehaviourManager = nullptr;
BaseBehaviourManager* s_instanceUpdateManager = nullptr;

template<class T>
void CreateInstance(BaseBehaviourManager*& slot)
{
    if (slot == nullptr)
        slot = NERIN_NEW(T, kMemBaseObject)();
}
void ReleaseInstance(BaseBehaviourManager*& slot)
{
    if (slot)
        NERIN_DELETE(slot, kMemBaseObject);
}
}

BaseBehaviourManager& GetBehaviourManager() { CreateInstance<BehaviourManager>(s_instanceBehaviourManager); return *s_instanceBehaviourManager; }
BaseBehaviourManager& GetFixedBehaviourManager() { CreateInstance<FixedBehaviourManager>(s_instanceFixedBehaviourManager); return *s_instanceFixedBehaviourManager; }
BaseBehaviourManager& GetLateBehaviourManager() { CreateInstance<LateBehaviourManager>(s_instanceLateBehaviourManager); return *s_instanceLateBehaviourManager; }
BaseBehaviourManager& GetUpdateManager() { CreateInstance<UpdateManager>(s_instanceUpdateManager); return *s_instanceUpdateManager; }
void CreateInstanceBehaviourManager() { CreateInstance<BehaviourManager>(s_instanceBehaviourManager); }
void CreateInstanceFixedBehaviourManager() { CreateInstance<FixedBehaviourManager>(s_instanceFixedBehaviourManager); }
void CreateInstanceLateBehaviourManager() { CreateInstance<LateBehaviourManager>(s_instanceLateBehaviourManager); }
void CreateInstanceUpdateManager() { CreateInstance<UpdateManager>(s_instanceUpdateManager); }
void ReleaseInstanceBehaviourManager() { ReleaseInstance(s_instanceBehaviourManager); }
void ReleaseInstanceFixedBehaviourManager() { ReleaseInstance(s_instanceFixedBehaviourManager); }
void ReleaseInstanceLateBehaviourManager() { ReleaseInstance(s_instanceLateBehaviourManager); }
void ReleaseInstanceUpdateManager() { ReleaseInstance(s_instanceUpdateManager); }

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
NERIN_IMPLEMENT_ABSTRACT_CLASS(Behaviour, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass)
