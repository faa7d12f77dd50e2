// The physics lines of scene descriptions: bodies, colliders and physic materials parsed with their
// settings and defaults, and malformed lines refused with the line at fault.

#include <gtest/gtest.h>

#include "Tools/SerializedFileWriter/Physics/PhysicsDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

TEST(PhysicsDescription, ParsesBodiesCollidersAndMaterials)
{
    const char* const text = "gameobject Crate\n"
                             "  rigidbody mass 2 drag 0.5 angulardrag 0.1 kinematic nogravity\n"
                             "  boxcollider size 1 2 3 center 0 1 0 material Wood\n"
                             "  spherecollider radius 0.25 trigger\n"
                             "  capsulecollider radius 0.3 height 2 direction 0 center 1 0 0\n"
                             "gameobject Ground\n"
                             "  boxcollider\n"
                             "physicmaterial Wood\n"
                             "  dynamicfriction 0.45\n"
                             "  staticfriction 0.5\n"
                             "  bounciness 0.1\n"
                             "  frictioncombine 1\n"
                             "  bouncecombine 3\n"
                             "  frictiondirection2 0 0 2\n"
                             "  dynamicfriction2 0.9\n"
                             "  staticfriction2 0.95\n";
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error, &assets)) << error;
    ASSERT_EQ(scene.size(), 2u);
    const ScenePhysicsDescription& crate = scene[0].Part<ScenePhysicsDescription>();
    EXPECT_TRUE(crate.hasRigidbody);
    EXPECT_FLOAT_EQ(crate.mass, 2.0F);
    EXPECT_FLOAT_EQ(crate.drag, 0.5F);
    EXPECT_FLOAT_EQ(crate.angularDrag, 0.1F);
    EXPECT_TRUE(crate.kinematic);
    EXPECT_FALSE(crate.useGravity);
    ASSERT_EQ(crate.colliders.size(), 3u);
    EXPECT_EQ(crate.colliders[0].kind, SceneColliderDescription::Box);
    EXPECT_FLOAT_EQ(crate.colliders[0].size.z, 3.0F);
    EXPECT_FLOAT_EQ(crate.colliders[0].center.y, 1.0F);
    EXPECT_EQ(crate.colliders[0].material, "Wood");
    EXPECT_EQ(crate.colliders[1].kind, SceneColliderDescription::Sphere);
    EXPECT_FLOAT_EQ(crate.colliders[1].radius, 0.25F);
    EXPECT_TRUE(crate.colliders[1].trigger);
    EXPECT_EQ(crate.colliders[2].kind, SceneColliderDescription::Capsule);
    EXPECT_FLOAT_EQ(crate.colliders[2].height, 2.0F);
    EXPECT_EQ(crate.colliders[2].direction, 0);
    const ScenePhysicsDescription& ground = scene[1].Part<ScenePhysicsDescription>();
    EXPECT_FALSE(ground.hasRigidbody);
    ASSERT_EQ(ground.colliders.size(), 1u);
    EXPECT_FLOAT_EQ(ground.colliders[0].size.x, 1.0F);
    EXPECT_FALSE(ground.colliders[0].trigger);
    EXPECT_TRUE(ground.colliders[0].material.empty());
    ASSERT_EQ(assets.Part<ScenePhysicMaterialsDescription>().materials.size(), 1u);
    const ScenePhysicMaterialDescription& wood = assets.Part<ScenePhysicMaterialsDescription>().materials[0];
    EXPECT_EQ(wood.name, "Wood");
    EXPECT_FLOAT_EQ(wood.dynamicFriction, 0.45F);
    EXPECT_FLOAT_EQ(wood.staticFriction, 0.5F);
    EXPECT_FLOAT_EQ(wood.bounciness, 0.1F);
    EXPECT_EQ(wood.frictionCombine, 1);
    EXPECT_EQ(wood.bounceCombine, 3);
    EXPECT_EQ(wood.frictionDirection2, Vector3f(0.0F, 0.0F, 2.0F));
    EXPECT_FLOAT_EQ(wood.dynamicFriction2, 0.9F);
    EXPECT_FLOAT_EQ(wood.staticFriction2, 0.95F);
}

TEST(PhysicsDescription, RefusesBadLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  rigidbody\n  rigidbody\n", "line 3: \"A\" has a rigid body already"},
        {"gameobject A\n  rigidbody mass -1\n", "line 2: rigidbody mass needs a number of at least 0"},
        {"gameobject A\n  rigidbody mass\n", "line 2: rigidbody mass needs a number of at least 0"},
        {"gameobject A\n  rigidbody heavy\n", "line 2: unknown rigidbody setting \"heavy\""},
        {"gameobject A\n  boxcollider size 1 2\n", "line 2: the collider setting size has a malformed value"},
        {"gameobject A\n  boxcollider radius 1\n", "line 2: unknown collider setting \"radius\""},
        {"gameobject A\n  spherecollider radius nan\n", "line 2: the collider setting radius has a malformed value"},
        {"gameobject A\n  capsulecollider direction 3\n", "line 2: the collider setting direction has a malformed value"},
        {"gameobject A\n  boxcollider material Ice\n", "line 2: the physic material \"Ice\" is not a physicmaterial of the description"},
        {"gameobject A\n  boxcollider material\n", "line 2: the collider setting material has a malformed value"},
        {"physicmaterial\n", "line 1: a physicmaterial needs a name"},
        {"physicmaterial Ice\nphysicmaterial Ice\n", "line 2: the physicmaterial name \"Ice\" is used twice"},
        {"physicmaterial Ice\n  bounciness\n", "line 2: bounciness needs one finite number"},
        {"physicmaterial Ice\n  bounciness 1 2\n", "line 2: bounciness needs one finite number"},
        {"physicmaterial Ice\n  frictioncombine 4\n", "line 2: frictioncombine needs one of 0, 1, 2 and 3"},
        {"physicmaterial Ice\n  frictiondirection2 1 0\n", "line 2: frictiondirection2 needs three finite numbers"},
        {"physicmaterial Ice\n  frictiondirection2 1 0 0 1\n", "line 2: frictiondirection2 needs three finite numbers"},
        {"physicmaterial Ice\n  slippery 1\n", "line 2: unknown physicmaterial property \"slippery\""},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
        EXPECT_TRUE(scene.empty());
    }
}

TEST(PhysicsDescription, ParsesCharacterControllers)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("gameobject Walker\n  charactercontroller radius 0.4 height 1.8 slopelimit 60 stepoffset 0.2 center 0 0.9 0\n"
                                      "gameobject Plain\n  charactercontroller\n",
                                      scene, error))
        << error;
    ASSERT_EQ(scene.size(), 2u);
    const ScenePhysicsDescription& walker = scene[0].Part<ScenePhysicsDescription>();
    ASSERT_TRUE(walker.hasCharacterController);
    EXPECT_TRUE(walker.colliders.empty());
    EXPECT_FLOAT_EQ(walker.characterController.radius, 0.4F);
    EXPECT_FLOAT_EQ(walker.characterController.height, 1.8F);
    EXPECT_FLOAT_EQ(walker.characterController.slopeLimit, 60.0F);
    EXPECT_FLOAT_EQ(walker.characterController.stepOffset, 0.2F);
    EXPECT_FLOAT_EQ(walker.characterController.center.y, 0.9F);
    const SceneCharacterControllerDescription& plain = scene[1].Part<ScenePhysicsDescription>().characterController;
    EXPECT_FLOAT_EQ(plain.radius, 0.5F);
    EXPECT_FLOAT_EQ(plain.height, 2.0F);
    EXPECT_FLOAT_EQ(plain.slopeLimit, 45.0F);
    EXPECT_FLOAT_EQ(plain.stepOffset, 0.3F);
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  charactercontroller\n  charactercontroller\n", "line 3: \"A\" has a character controller already"},
        {"gameobject A\n  charactercontroller radius\n", "line 2: the character controller setting radius has a malformed value"},
        {"gameobject A\n  charactercontroller center 1 2\n", "line 2: the character controller setting center has a malformed value"},
        {"gameobject A\n  charactercontroller trigger\n", "line 2: unknown character controller setting \"trigger\""},
    };
    for (const auto& c : cases)
    {
        scene.clear();
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(PhysicsDescription, ParsesWheelsOnABody)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("gameobject Cart\n  rigidbody\n  wheelcollider radius 0.4 suspension 0.3 spring 35000 4500 center 1 -0.25 2\n"
                                      "  wheelcollider\n",
                                      scene, error))
        << error;
    ASSERT_EQ(scene.size(), 1u);
    const std::vector<SceneWheelDescription>& wheels = scene[0].Part<ScenePhysicsDescription>().wheels;
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_FLOAT_EQ(wheels[0].radius, 0.4F);
    EXPECT_FLOAT_EQ(wheels[0].suspensionDistance, 0.3F);
    EXPECT_FLOAT_EQ(wheels[0].spring, 35000.0F);
    EXPECT_FLOAT_EQ(wheels[0].damper, 4500.0F);
    EXPECT_FLOAT_EQ(wheels[0].center.z, 2.0F);
    EXPECT_FLOAT_EQ(wheels[1].radius, 1.0F);
    EXPECT_FLOAT_EQ(wheels[1].suspensionDistance, 0.1F);
    EXPECT_TRUE(scene[0].Part<ScenePhysicsDescription>().colliders.empty());
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  wheelcollider\n", "line 2: the wheel of \"A\" needs a rigidbody line before it"},
        {"gameobject A\n  rigidbody\n  wheelcollider radius 0\n", "line 3: wheelcollider setting \"radius\" is unknown or has a malformed value"},
        {"gameobject A\n  rigidbody\n  wheelcollider spring 1\n", "line 3: wheelcollider setting \"spring\" is unknown or has a malformed value"},
        {"gameobject A\n  rigidbody\n  wheelcollider suspension -1\n", "line 3: wheelcollider setting \"suspension\" is unknown or has a malformed value"},
        {"gameobject A\n  rigidbody\n  wheelcollider trigger\n", "line 3: wheelcollider setting \"trigger\" is unknown or has a malformed value"},
    };
    for (const auto& c : cases)
    {
        scene.clear();
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}
