// What a game sees: the data-folder writer stores the physics settings in "mainData" and the player,
// starting on that folder, loads the physics manager and pushes its settings into the kit; a level's
// rigid bodies, colliders and physic materials written from a scene description become kit actors and
// shapes when the level loads, a written character controller walks the loaded level, and a written chain
// of hinged boxes hangs from its anchor and swings. The engine is
// started here the way the player starts it, so this program has no shared object-model environment.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
const ::testing::Environment* const s_Modules =
    ::testing::AddGlobalTestEnvironment(new ModuleTableEnvironment({&kPlayerModule, &kDynamicsModule}));
}

TEST(PhysicsStartup, WrittenSettingsReachTheKitWhenThePlayerStarts)
{
    char pattern[] = "/tmp/nerin-physics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const ChildResult written = RunChildProgram(
        { .arguments = { NERIN_WRITER_TOOL, folder, "mainData=129@1,13@2,30@7,55@11,141@12,47@13", "--physics-gravity", "0.5,-3,0.25" } });
    ASSERT_EQ(written.exitStatus, 0) << written.Describe() << "\n" << written.output;

    // Both start-up phases as the player runs them in batch mode; the global managers load in the second.
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder, folder));
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    physkit::PhysicsKit* kit = GetDynamicsSDK();
    ASSERT_NE(kit, nullptr);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsPersistent());
    EXPECT_FLOAT_EQ(manager->GetGravity().y, -3.0F);
    const Vector3f gravity = kit->GetGravity(GetDynamicsScene());
    EXPECT_FLOAT_EQ(gravity.x, 0.5F);
    EXPECT_FLOAT_EQ(gravity.y, -3.0F);
    EXPECT_FLOAT_EQ(gravity.z, 0.25F);
    // The kit-held settings the writer stored: the manager's defaults.
    EXPECT_FLOAT_EQ(kit->GetParameter(physkit::Parameter::SkinWidth), 0.01F);
    EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 2.0F);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_TRUE(kit->GetGroupCollisionFlag(GetDynamicsScene(), 31, 31));
    EXPECT_TRUE(PlayerCleanup(true, false));
    std::filesystem::remove_all(folder);
}

TEST(PhysicsStartup, WrittenBodiesAndCollidersBecomeKitActorsWhenTheLevelLoads)
{
    char pattern[] = "/tmp/nerin-physics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    std::ofstream(folder + "/level.scene") << "gameobject Ground\n"
                                              "  scale 2 1 2\n"
                                              "  boxcollider size 10 0.1 10 center 0 -0.05 0 material Grass\n"
                                              "gameobject Crate\n"
                                              "  position 0 3 0\n"
                                              "  rigidbody mass 2 drag 0.5\n"
                                              "  boxcollider material Wood\n"
                                              "gameobject Handle\n"
                                              "  parent Crate\n"
                                              "  position 0 0.75 0\n"
                                              "  spherecollider radius 0.25 trigger\n"
                                              "physicmaterial Wood\n"
                                              "  dynamicfriction 0.45\n"
                                              "  bounciness 0.1\n"
                                              "physicmaterial Grass\n"
                                              "  staticfriction 0.6\n";
    const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder + "/Data", "mainData=129@1,13@2,30@7,55@11,141@12,47@13",
                                                                 "--scene", "mainData=" + folder + "/level.scene", "sharedassets0.assets=" } });
    ASSERT_EQ(written.exitStatus, 0) << written.Describe() << "\n" << written.output;

    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder + "/Data"));
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    PlayerLoadFirstLevel();
    physkit::PhysicsKit* kit = GetDynamicsSDK();
    ASSERT_NE(kit, nullptr);
    const physkit::SceneHandle scene = GetDynamicsScene();
    EXPECT_EQ(kit->GetActorCount(scene), 2);
    EXPECT_EQ(kit->GetDynamicActorCount(scene), 1);
    BoxCollider* ground = nullptr;
    BoxCollider* crate = nullptr;
    SphereCollider* handle = nullptr;
    for (physkit::ActorHandle actor : kit->GetActors(scene))
        for (physkit::ShapeHandle shape : kit->GetShapes(actor))
        {
            Collider* collider = static_cast<Collider*>(kit->GetShapeUserData(shape));
            ASSERT_NE(collider, nullptr);
            const std::string name = collider->GetGameObject().GetName();
            if (name == "Ground")
                ground = static_cast<BoxCollider*>(collider);
            else if (name == "Crate")
                crate = static_cast<BoxCollider*>(collider);
            else if (name == "Handle")
                handle = static_cast<SphereCollider*>(collider);
        }
    ASSERT_TRUE(ground && crate && handle);
    EXPECT_EQ(ground->GetRigidbody(), nullptr);
    Rigidbody* body = crate->GetRigidbody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(handle->GetRigidbody(), body);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0F);
    EXPECT_FLOAT_EQ(body->GetDrag(), 0.5F);
    EXPECT_TRUE(handle->GetIsTrigger());
    EXPECT_FLOAT_EQ(handle->GetRadius(), 0.25F);

    physkit::ShapeDesc desc;
    ASSERT_TRUE(kit->GetShapeDesc(ground->GetShape(), desc));
    EXPECT_FLOAT_EQ(desc.halfExtents.x, 10.0F);
    EXPECT_FLOAT_EQ(desc.halfExtents.y, 0.05F);
    PhysicMaterial* grass = ground->GetMaterial();
    ASSERT_NE(grass, nullptr);
    EXPECT_FLOAT_EQ(grass->GetStaticFriction(), 0.6F);
    EXPECT_EQ(desc.materialIndex, grass->GetMaterialIndex());
    ASSERT_TRUE(kit->GetShapeDesc(crate->GetShape(), desc));
    PhysicMaterial* wood = crate->GetMaterial();
    ASSERT_NE(wood, nullptr);
    EXPECT_FLOAT_EQ(wood->GetDynamicFriction(), 0.45F);
    EXPECT_FLOAT_EQ(wood->GetBounciness(), 0.1F);
    EXPECT_EQ(desc.materialIndex, wood->GetMaterialIndex());
    EXPECT_NE(wood->GetMaterialIndex(), grass->GetMaterialIndex());
    EXPECT_TRUE(PlayerCleanup(true, false));
    std::filesystem::remove_all(folder);
}

TEST(PhysicsStartup, AWrittenCharacterControllerWalksClimbsALowStepAndStopsAtAWall)
{
    char pattern[] = "/tmp/nerin-physics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // A step 0.25 high from x = 2 to 4, then the ground again, and a wall whose face is at x = 6.
    std::ofstream(folder + "/level.scene") << "gameobject Ground\n"
                                              "  position 0 -0.5 0\n"
                                              "  boxcollider size 40 1 40\n"
                                              "gameobject Step\n"
                                              "  position 3 0.125 0\n"
                                              "  boxcollider size 2 0.25 6\n"
                                              "gameobject Wall\n"
                                              "  position 6.5 2 0\n"
                                              "  boxcollider size 1 4 6\n"
                                              "gameobject Walker\n"
                                              "  position 0 1.5 0\n"
                                              "  charactercontroller radius 0.4 height 2 stepoffset 0.3 slopelimit 50\n";
    const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder + "/Data", "mainData=129@1,13@2,30@7,55@11,141@12,47@13",
                                                                 "--scene", "mainData=" + folder + "/level.scene", "sharedassets0.assets=" } });
    ASSERT_EQ(written.exitStatus, 0) << written.Describe() << "\n" << written.output;

    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder + "/Data"));
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    PlayerLoadFirstLevel();
    physkit::PhysicsKit* kit = GetDynamicsSDK();
    ASSERT_NE(kit, nullptr);
    CharacterController* walker = nullptr;
    for (physkit::ActorHandle actor : kit->GetActors(GetDynamicsScene()))
        for (physkit::ShapeHandle shape : kit->GetShapes(actor))
            if (Collider* collider = static_cast<Collider*>(kit->GetShapeUserData(shape)); collider && collider->GetClassID() == ClassID(CharacterController))
                walker = static_cast<CharacterController*>(collider);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->GetGameObject().GetName(), std::string("Walker"));
    EXPECT_FLOAT_EQ(walker->GetRadius(), 0.4F);
    EXPECT_FLOAT_EQ(walker->GetSlopeLimit(), 50.0F);
    Transform& transform = walker->GetGameObject().GetComponent<Transform>();
    // Resting: the capsule a skin width (0.08) above the ground, then on the step, then blocked.
    const float rest = 0.08F + 1.0F;
    float highest = 0.0F;
    uint32_t flags = 0;
    for (int i = 0; i < 200; ++i)
    {
        flags = walker->Move(Vector3f(0.05F, -0.05F, 0.0F));
        // Over the step, once the capsule is fully on it.
        if (transform.GetPosition().x > 2.5F && transform.GetPosition().x < 3.5F)
            highest = std::max(highest, transform.GetPosition().y);
    }
    EXPECT_NEAR(highest, rest + 0.25F, 2e-3F);
    EXPECT_EQ(flags, 1u | 4u);
    EXPECT_NEAR(transform.GetPosition().x, 6.0F - 0.4F - 0.08F, 2e-3F);
    EXPECT_NEAR(transform.GetPosition().y, rest, 2e-3F);
    EXPECT_TRUE(PlayerCleanup(true, false));
    std::filesystem::remove_all(folder);
}

TEST(PhysicsStartup, AWrittenChainOfHingedBoxesHangsFromItsAnchorAndSwings)
{
    char pattern[] = "/tmp/nerin-physics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // A kinematic anchor and four boxes held out sideways, each hinged at its left end to the one before.
    std::ofstream level(folder + "/chain.scene");
    level << "gameobject Anchor\n"
             "  position 0 10 0\n"
             "  rigidbody kinematic\n"
             "  boxcollider size 0.2 0.2 0.2\n";
    const char* previous = "Anchor";
    const char* names[] = {"Link0", "Link1", "Link2", "Link3"};
    for (int i = 0; i < 4; ++i)
    {
        level << "gameobject " << names[i] << "\n"
              << "  position " << 0.5F + float(i) << " 10 0\n"
              << "  rigidbody angulardrag 0\n"
              << "  boxcollider size 0.8 0.3 0.3\n"
              << "  hingejoint anchor -0.5 0 0 axis 0 0 1 connected " << previous << "\n";
        previous = names[i];
    }
    level.close();
    const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder + "/Data", "mainData=129@1,13@2,30@7,55@11,141@12,47@13",
                                                                 "--scene", "mainData=" + folder + "/chain.scene", "sharedassets0.assets=" } });
    ASSERT_EQ(written.exitStatus, 0) << written.Describe() << "\n" << written.output;

    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder + "/Data"));
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    PlayerLoadFirstLevel();
    physkit::PhysicsKit* kit = GetDynamicsSDK();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->GetJointCount(GetDynamicsScene()), 4);
    std::vector<Rigidbody*> links(4, nullptr);
    for (physkit::ActorHandle actor : kit->GetActors(GetDynamicsScene()))
        if (Rigidbody* body = static_cast<Rigidbody*>(kit->GetUserData(actor)))
        {
            const std::string name = body->GetGameObject().GetName();
            if (name.rfind("Link", 0) == 0)
            {
                links[name[4] - '0'] = body;
                Nerin::HingeJoint* hinge = body->GetGameObject().QueryComponent<Nerin::HingeJoint>();
                ASSERT_NE(hinge, nullptr);
                ASSERT_TRUE(hinge->GetKitJoint());
                EXPECT_NE(hinge->GetConnectedBody(), nullptr);
            }
        }
    for (Rigidbody* link : links)
        ASSERT_NE(link, nullptr);
    // Two seconds of fixed steps: the chain falls, swings past the vertical and back, and its links stay
    // hinged end to end.
    PhysicsManager& manager = GetPhysicsManager();
    float lowest = 10.0F, leftmost = 10.0F;
    for (int step = 0; step < 100; ++step)
    {
        manager.PhysicsFixedUpdate();
        const Vector3f tip = links[3]->GetTransform().GetPosition();
        lowest = std::min(lowest, tip.y);
        leftmost = std::min(leftmost, tip.x);
        Vector3f joint = Vector3f(0.0F, 10.0F, 0.0F);
        for (Rigidbody* link : links)
        {
            const Vector3f left = link->GetTransform().TransformPoint(Vector3f(-0.5F, 0.0F, 0.0F));
            EXPECT_LT(Magnitude(left - joint), 0.05F) << link->GetGameObject().GetName() << " step " << step;
            joint = link->GetTransform().TransformPoint(Vector3f(0.5F, 0.0F, 0.0F));
        }
    }
    EXPECT_LT(lowest, 7.0F);
    EXPECT_LT(leftmost, 0.0F);
    EXPECT_TRUE(PlayerCleanup(true, false));
    std::filesystem::remove_all(folder);
}
