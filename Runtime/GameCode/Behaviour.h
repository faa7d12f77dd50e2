#pragma once
// Behaviour: a component that can be switched on and off. It is "added" (registered for per-frame work by
// its subclass's AddToManager) exactly while it is enabled, attached and its game object is active.
//
// The update lists: each BaseBehaviourManager keeps, per execution order, a live list (run this frame)
// and a pending list (joined since the last run). A run first moves the pending nodes to the end of the
// live lists, then calls every live node in ascending execution order and, within one order, in the
// order the behaviours joined. Behaviours removed during a run before their turn are not called;
// behaviours added during a run wait for the next run. Main thread only.

#include <map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IntrusiveList.h"

class Behaviour;
typedef ListNode<Behaviour> BehaviourListNode;

class Behaviour : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(Behaviour, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(Behaviour)
public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);
    ~Behaviour() override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager; }
    // Applies the add/remove rule for a known activity of the game object.
    void UpdateEnabledState(bool active);

    static void InitializeClass();
    static void CleanupClass();

private:
    void ApplyAddRule(bool wanted);

    uint8_t m_Enabled;
    bool m_AddedToManager;
};

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)0x101);
    transfer.Align();
}

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() {}
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    // Queues the node in the pending list of its execution order; a linked node is moved, never doubled.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    void RemoveBehaviour(BehaviourListNode& node);
    void IntegrateLists();

protected:
    template<void (Behaviour::*Method)()>
    void CommonUpdate();

private:
    struct Lists
    {
        List<Behaviour> live;
        List<Behaviour> pending;
    };
    // std::map keeps its nodes in place, so the intrusive list heads never move.
    std::map<int, Lists> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();
void CreateInstanceBehaviourManager();
void CreateInstanceFixedBehaviourManager();
void CreateInstanceLateBehaviourManager();
void CreateInstanceUpdateManager();
void ReleaseInstanceBehaviourManager();
void ReleaseInstanceFixedBehaviourManager();
void ReleaseInstanceLateBehaviourManager();
void ReleaseInstanceUpdateManager();

void RegisterClass_Behaviour();
