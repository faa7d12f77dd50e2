// The physics manager: its stored layout against hand-made bytes with the kit-held settings pushed into
// the kit as they are read, the old field name, clamped solver counts, the layer matrix, gravity and
// waking, scene material 0, the clothing slots, the scene rebuild and the engine without physics.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

#include <unistd.h>

using namespace physkit;

namespace
{
struct StoredSettings
{
    Vector3f gravity = Vector3f(0.0F, -9.81F, 0.0F);
    int materialID = 0;
    float bounceThreshold = 2.0F;
    float sleepVelocity = 0.15F;
    float sleepAngularVelocity = 0.14F;
    float maxAngularVelocity = 7.0F;
    float minPenetration = 0.01F;
    int32_t solverIterations = 6;
    bool hitTriggers = true;
    std::vector<uint32_t> layers = std::vector<uint32_t>(32, 0xFFFFFFFFU);
};

// The manager's bytes, laid out by hand.
std::vector<uint8_t> StoredBytes(const StoredSettings& s)
{
    ByteTable t;
    t.F32(0, s.gravity.x).F32(4, s.gravity.y).F32(8, s.gravity.z);
    t.At(12, uint32_t(s.materialID), 4).At(16, 0, 4); // m_FileID, m_PathID
    t.F32(20, s.bounceThreshold).F32(24, s.sleepVelocity).F32(28, s.sleepAngularVelocity);
    t.F32(32, s.maxAngularVelocity).F32(36, s.minPenetration);
    t.At(40, uint32_t(s.solverIterations), 4);
    t.At(44, s.hitTriggers ? 1 : 0, 1); // then three bytes of alignment
    t.At(48, s.layers.size(), 4);
    for (size_t i = 0; i < s.layers.size(); ++i)
        t.At(52 + 4 * i, s.layers[i], 4);
    t.Size(52 + 4 * s.layers.size());
    return t.out;
}

class PhysicsManagerTest : public PhysicsTest
{
};
} // namespace

TEST_F(PhysicsManagerTest, StoredSettingsReachTheKitAndWriteBackAsStored)
{
    StoredSettings stored;
    stored.gravity = Vector3f(1.0F, -2.0F, 3.0F);
    stored.bounceThreshold = 3.0F;
    stored.sleepVelocity = 2.0F;
    stored.sleepAngularVelocity = 1.5F;
    stored.maxAngularVelocity = 9.0F;
    stored.minPenetration = 0.02F;
    stored.solverIterations = 12;
    stored.hitTriggers = false;
    stored.layers[4] = 0xFFFFFFEFU; // layer 4 ignores layer 4
    ASSERT_TRUE(ReadAllObjectBytes(*manager, StoredBytes(stored), false));
    PhysicsKit* kit = GetDynamicsSDK();
    ASSERT_NE(kit, nullptr);
    EXPECT_FLOAT_EQ(kit->GetParameter(Parameter::BounceThreshold), -3.0F);
    EXPECT_FLOAT_EQ(kit->GetParameter(Parameter::DefaultSleepLinVelSquared), 4.0F);
    EXPECT_FLOAT_EQ(kit->GetParameter(Parameter::DefaultSleepAngVelSquared), 2.25F);
    EXPECT_FLOAT_EQ(kit->GetParameter(Parameter::MaxAngularVelocity), 9.0F);
    EXPECT_FLOAT_EQ(kit->GetParameter(Parameter::SkinWidth), 0.02F);
    EXPECT_EQ(manager->GetSolverIterationCount(), 12);
    EXPECT_FALSE(manager->GetRaycastsHitTriggers());

    manager->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(kit->GetGravity(GetDynamicsScene()).z, 3.0F);
    EXPECT_FALSE(kit->GetGroupCollisionFlag(GetDynamicsScene(), 4, 4));
    EXPECT_TRUE(kit->GetGroupCollisionFlag(GetDynamicsScene(), 4, 5));

    EXPECT_EQ(WriteObjectBytes(*manager), StoredBytes(stored));
}

TEST_F(PhysicsManagerTest, SolverIterationCountIsKeptBetweenOneAndAHundred)
{
    const std::pair<int32_t, int> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {40, 40}, {100, 100}, {500, 100}};
    for (const auto& [stored, kept] : cases)
    {
        StoredSettings settings;
        settings.solverIterations = stored;
        ASSERT_TRUE(ReadAllObjectBytes(*manager, StoredBytes(settings), false));
        EXPECT_EQ(manager->GetSolverIterationCount(), kept) << stored;
        StoredSettings written = settings;
        written.solverIterations = kept;
        EXPECT_EQ(WriteObjectBytes(*manager), StoredBytes(written)) << stored;
    }
}

TEST_F(PhysicsManagerTest, DataNamingTheOldBounceFieldStillReads)
{
    TypeTree tree;
    GenerateTypeTree(*manager, tree, kNoTransferInstructionFlags);
    bool renamed = false;
    for (TypeTree& child : tree.m_Children)
        if (std::string(child.m_Name.c_str()) == "m_BounceThreshold")
        {
            child.m_Name = "m_BounceTreshold";
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    StoredSettings stored;
    stored.bounceThreshold = 5.5F;
    ASSERT_TRUE(SafeReadObjectBytes(*manager, tree, StoredBytes(stored)));
    EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 5.5F);
}

TEST_F(PhysicsManagerTest, ShortLayerMatrixIsCompletedAndResetKeepsItsRows)
{
    StoredSettings stored;
    stored.layers = {0xFFFFFFFEU, 0xFFFFFFFFU, 0x7U};
    ASSERT_TRUE(ReadAllObjectBytes(*manager, StoredBytes(stored), false));
    ASSERT_EQ(manager->GetLayerCollisionMatrix().size(), 32U);
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[2], 0x7U);
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[31], 0xFFFFFFFFU);
    manager->SetupCollisionLayerMatrix();
    EXPECT_FALSE(GetDynamicsSDK()->GetGroupCollisionFlag(GetDynamicsScene(), 0, 0));
    EXPECT_FALSE(GetDynamicsSDK()->GetGroupCollisionFlag(GetDynamicsScene(), 2, 3));
    EXPECT_TRUE(GetDynamicsSDK()->GetGroupCollisionFlag(GetDynamicsScene(), 2, 2));

    manager->SetGravity(Vector3f(0.0F, -1.0F, 0.0F));
    manager->Reset();
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[2], 0x7U);
    EXPECT_FLOAT_EQ(manager->GetGravity().y, -9.81F);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
}

TEST_F(PhysicsManagerTest, EqualGravityWakesNothing)
{
    PhysicsKit* kit = GetDynamicsSDK();
    BodyDesc body;
    body.mass = 1.0F;
    ActorDesc desc;
    desc.body = &body;
    ActorHandle actor = kit->CreateActor(GetDynamicsScene(), desc);
    kit->PutToSleep(actor);
    manager->SetGravity(manager->GetGravity());
    EXPECT_TRUE(kit->IsSleeping(actor));
    manager->SetGravity(Vector3f(0.0F, -3.0F, 0.0F));
    EXPECT_FALSE(kit->IsSleeping(actor));
    EXPECT_FLOAT_EQ(kit->GetGravity(GetDynamicsScene()).y, -3.0F);
    kit->PutToSleep(actor);
    manager->WakeUpScene();
    EXPECT_FALSE(kit->IsSleeping(actor));
    kit->ReleaseActor(actor);
}

TEST_F(PhysicsManagerTest, SceneMaterialZeroWithoutADefaultMaterial)
{
    PhysicsKit* kit = GetDynamicsSDK();
    const int ids[] = {0, 987654}; // unset, and a reference nothing resolves
    for (int id : ids)
    {
        kit->SetMaterialDesc(kit->GetMaterialFromIndex(GetDynamicsScene(), 0), MaterialDesc());
        StoredSettings stored;
        stored.materialID = id;
        ASSERT_TRUE(ReadAllObjectBytes(*manager, StoredBytes(stored), false));
        manager->SetupDefaultMaterial();
        MaterialDesc desc;
        ASSERT_TRUE(kit->GetMaterialDesc(kit->GetMaterialFromIndex(GetDynamicsScene(), 0), desc));
        EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.6F) << id;
        EXPECT_FLOAT_EQ(desc.staticFriction, 0.6F) << id;
        EXPECT_FLOAT_EQ(desc.restitution, 0.0F) << id;
        EXPECT_EQ(manager->GetDefaultMaterial(), nullptr);
    }
}

TEST_F(PhysicsManagerTest, ClothingSlotsFollowTheProcessorCount)
{
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 8}, {4, 16}, {8, 32}, {16, 32}};
    for (const auto& [processors, slots] : cases)
        EXPECT_EQ(ClothingSceneSlotsForProcessors(processors), slots) << processors;
    EXPECT_EQ(GetClothingSceneSlotCount(), ClothingSceneSlotsForProcessors(int(sysconf(_SC_NPROCESSORS_ONLN))));
    SceneHandle scene = GetClothingScene();
    EXPECT_TRUE(scene);
    EXPECT_EQ(GetClothingScene(), scene); // the first slot, still without cloth
    // An emptied clothing scene is given back in the next cloth step.
    manager->PhysicsSkinnedClothUpdate();
    EXPECT_EQ(GetDynamicsSDK()->GetActorCount(scene), 0);
    EXPECT_NE(GetClothingScene(), scene);
}

TEST_F(PhysicsManagerTest, NoFrameTimeSimulatesNoClothingScene)
{
    PhysicsKit* kit = GetDynamicsSDK();
    SceneHandle scene = GetClothingScene();
    BodyDesc body;
    body.mass = 1.0F;
    ActorDesc desc;
    desc.body = &body;
    ActorHandle actor = kit->CreateActor(scene, desc);
    SimulateClothingScene(scene, Vector3f(0.0F, -9.81F, 0.0F), 0.02F, 0.0F);
    EXPECT_EQ(kit->GetGlobalPosition(actor).y, 0.0F);
    EXPECT_TRUE(std::isfinite(kit->GetGravity(scene).y));
    SimulateClothingScene(scene, Vector3f(0.0F, -9.81F, 0.0F), 0.02F, 0.04F);
    EXPECT_NEAR(kit->GetGravity(scene).y, -9.81F * 0.5F, 1e-5);
    EXPECT_LT(kit->GetGlobalPosition(actor).y, 0.0F);
    kit->ReleaseActor(actor);
}

TEST_F(PhysicsManagerTest, EmptiedSceneIsRebuiltAndMaterialsKeepTheirValues)
{
    PhysicsKit* kit = GetDynamicsSDK();
    PhysicMaterial& material = Make<PhysicMaterial>();
    material.Reset();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    material.SetBounceCombine(kCombineMax);
    material.SetBounciness(0.75F);
    const MaterialHandle before = material.GetKitMaterial();

    // A scene that still holds a static shape stays.
    const SceneHandle kept = GetDynamicsScene();
    ActorHandle wall = kit->CreateActor(kept, ActorDesc());
    kit->CreateShape(wall, ShapeDesc());
    manager->PhysicsRecreateScene();
    EXPECT_EQ(GetDynamicsScene(), kept);
    EXPECT_EQ(material.GetKitMaterial(), before);

    kit->ReleaseActor(wall);
    manager->PhysicsRecreateScene();
    const SceneHandle rebuilt = GetDynamicsScene();
    EXPECT_NE(rebuilt, kept);
    EXPECT_EQ(kit->GetActorCount(kept), 0);
    EXPECT_NE(material.GetKitMaterial(), before);
    EXPECT_EQ(kit->GetMaterialFromIndex(rebuilt, material.GetMaterialIndex()), material.GetKitMaterial());
    MaterialDesc desc;
    ASSERT_TRUE(kit->GetMaterialDesc(material.GetKitMaterial(), desc));
    EXPECT_FLOAT_EQ(desc.restitution, 0.75F);
    EXPECT_EQ(desc.restitutionCombineMode, int(kCombineMax));
    EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.4F);
    // The rebuilt scene has the manager's settings and the built-in materials.
    EXPECT_FLOAT_EQ(kit->GetGravity(rebuilt).y, manager->GetGravity().y);
    MaterialDesc zero;
    ASSERT_TRUE(kit->GetMaterialDesc(kit->GetMaterialFromIndex(rebuilt, 0), zero));
    EXPECT_FLOAT_EQ(zero.dynamicFriction, 0.6F);
    MaterialDesc frictionless;
    ASSERT_TRUE(kit->GetMaterialDesc(kit->GetMaterialFromIndex(rebuilt, 2), frictionless));
    EXPECT_EQ(frictionless.flags, uint32_t(kMaterialDisableFriction));
    EXPECT_EQ(kit->GetActorGroupPairFlags(rebuilt, 2, 0), uint32_t(kContactStartTouch | kContactEndTouch | kContactTouch));
    EXPECT_EQ(kit->GetActorGroupPairFlags(rebuilt, 0, 0), 0U);
}

TEST_F(PhysicsManagerTest, KitThatFailsToStartGivesTheEngineWithoutPhysics)
{
    PhysicsManager::CleanupClass();
    SetPhysicsKitCreationFailsForTesting(true);
    {
        LogCapture log;
        PhysicsManager::InitializeClass();
        EXPECT_EQ(log.Count("Couldn't load physics"), 1);
    }
    SetPhysicsKitCreationFailsForTesting(false);
    EXPECT_EQ(GetDynamicsSDK(), nullptr);
    EXPECT_FALSE(GetDynamicsScene());

    StoredSettings stored;
    stored.solverIterations = 40;
    stored.gravity = Vector3f(0.0F, -1.0F, 0.0F);
    ASSERT_TRUE(ReadAllObjectBytes(*manager, StoredBytes(stored), false));
    EXPECT_EQ(manager->GetSolverIterationCount(), 6); // dropped
    EXPECT_FLOAT_EQ(manager->GetGravity().y, -1.0F);
    EXPECT_FLOAT_EQ(manager->GetMinPenetrationForPenalty(), 1.0F);
    manager->SetGravity(Vector3f(0.0F, -2.0F, 0.0F));
    EXPECT_FLOAT_EQ(manager->GetGravity().y, -1.0F);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->PhysicsRecreateScene();
    manager->PhysicsSkinnedClothUpdate();
    EXPECT_FALSE(GetClothingScene());
    const std::vector<uint8_t> written = WriteObjectBytes(*manager);
    ASSERT_EQ(written.size(), StoredBytes(stored).size());
    float minPenetration;
    std::memcpy(&minPenetration, written.data() + 36, 4);
    EXPECT_FLOAT_EQ(minPenetration, 1.0F);

    PhysicMaterial& material = Make<PhysicMaterial>();
    material.Reset();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    material.SetBounciness(0.5F);
    material.SetFrictionDirection2(Vector3f(0.0F, 1.0F, 0.0F));
    EXPECT_FLOAT_EQ(material.GetBounciness(), 0.5F);
    EXPECT_EQ(material.GetMaterialIndex(), 0xFFFF);

    PhysicsManager::CleanupClass();
    PhysicsManager::InitializeClass();
    ASSERT_NE(GetDynamicsSDK(), nullptr);
}
