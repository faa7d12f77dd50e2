#pragma once
// Game managers: the engine's singletons that carry settings or per-frame services are ordinary objects
// derived from GameManager, through GlobalGameManager (one per game, stored in "mainData") or
// LevelGameManager (one per loaded scene). The player loop drives physics and networking through the
// virtual operations below without depending on those modules; the bases do nothing. Destroying a manager
// clears every manager-context slot that points to it.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializeUtility.h"

class GameManager : public Object
{
    NERIN_DECLARE_OBJECT(GameManager, Object)
public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~GameManager() override;

    virtual void PhysicsResetInterpolatedTransformPosition() {}
    virtual void PhysicsSkinnedClothUpdate() {}
    virtual void PhysicsFixedUpdate() {}
    virtual void PhysicsDynamicUpdate() {}
    virtual void PhysicsRecreateScene() {}
    virtual void PhysicsRefreshWhenPaused() {}
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}
};

class GlobalGameManager : public GameManager
{
    NERIN_DECLARE_OBJECT(GlobalGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE(GlobalGameManager)
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override;
    // Every manager is named after its class.
    const char* GetName() const override { return GetClassName().c_str(); }
};

class LevelGameManager : public GameManager
{
    NERIN_DECLARE_OBJECT(LevelGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE(LevelGameManager)
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~LevelGameManager() override;
    const char* GetName() const override { return GetClassName().c_str(); }
};

// No fields of their own; derived managers transfer theirs inside a root typed with their own name.
template<class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
template<class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

void RegisterClass_GameManager();
void RegisterClass_GlobalGameManager();
void RegisterClass_LevelGameManager();
