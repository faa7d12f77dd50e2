// The particle lines of scene descriptions: parsed settings, refused lines, and a written level whose
// particle systems load with their settings, bursts, sub-emitter, modules and renderer.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/ParticleDescription.h"
#include "Tools/SerializedFileWriter/SceneDescription.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace PersistentTest;

namespace
{
    // The renderer and particle classes join the registry before the test environment builds it.
    const bool s_ParticleClassesAdded = (AddRendererClassesToRegistry(), kParticleSystemsModule.addClasses(), true);

    const char* const kParticles =
        "gameobject Puff\n"
        "  particlesystem loop 0 duration 1 lifetime 0.5 startspeed 3 rate 0 shape 0 radius 0.25 playonawake 0\n"
        "  particleburst 0 12\n"
        "gameobject Smoke\n"
        "  position 0 1 0\n"
        "  particlesystem duration 4 lifetime 2.5 startspeed 1.5 startsize 0.5 gravity -0.1 rate 8 maxparticles 64 seed 7 prewarm 1 shape 4 angle 15 "
        "startcolor 1 0.5 0 0.25\n"
        "  particleburst 0 5\n"
        "  particleburst 2 3\n"
        "  subemitter birth Puff\n"
        "  particlemodule limitaxes 3:1 2 -1:0.5 0.25\n"
        "  particlemodule force 0 -2:0 0.5\n"
        "  particlemodule wind 1.5\n"
        "  particlerenderer mode 1 lengthscale 3 velocityscale 0.25 maxparticlesize 0.2\n";
}

TEST(ParticleDescription, ParsesSettingsBurstsAndSubEmitters)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(kParticles, scene, error)) << error;
    ASSERT_EQ(scene.size(), 2u);
    const SceneParticleSystemDescription& smoke = scene[1].Part<SceneParticleSystemDescription>();
    EXPECT_TRUE(smoke.hasParticleSystem);
    EXPECT_FLOAT_EQ(smoke.duration, 4.0F);
    EXPECT_FLOAT_EQ(smoke.gravity, -0.1F);
    EXPECT_EQ(smoke.maxParticles, 64);
    EXPECT_EQ(smoke.seed, 7);
    EXPECT_TRUE(smoke.prewarm);
    EXPECT_EQ(smoke.shape, 4);
    ASSERT_EQ(smoke.bursts.size(), 2u);
    EXPECT_EQ(smoke.bursts[1], std::make_pair(2.0F, 3));
    ASSERT_EQ(smoke.subEmitters.size(), 1u);
    EXPECT_EQ(smoke.subEmitters[0], std::make_pair(0, std::string("Puff")));
    EXPECT_FLOAT_EQ(smoke.startColor[1], 0.5F);
    ASSERT_EQ(smoke.modules.size(), 3u);
    EXPECT_EQ(smoke.modules[0].module, "limitaxes");
    ASSERT_EQ(smoke.modules[0].values.size(), 4u);
    EXPECT_TRUE(smoke.modules[0].values[0].overLife);
    EXPECT_FLOAT_EQ(smoke.modules[0].values[0].end, 1.0F);
    EXPECT_FALSE(smoke.modules[0].values[1].overLife);
    EXPECT_FLOAT_EQ(smoke.modules[0].values[3].start, 0.25F);
    EXPECT_EQ(smoke.renderMode, 1);
    EXPECT_FLOAT_EQ(smoke.lengthScale, 3.0F);
    EXPECT_FLOAT_EQ(smoke.velocityScale, 0.25F);
    EXPECT_FLOAT_EQ(smoke.maxParticleSize, 0.2F);
    EXPECT_EQ(scene[0].Part<SceneParticleSystemDescription>().renderMode, 0);
    EXPECT_FALSE(scene[0].Part<SceneParticleSystemDescription>().loop);
    EXPECT_FALSE(scene[0].Part<SceneParticleSystemDescription>().playOnAwake);
}

TEST(ParticleDescription, RefusesMalformedLines)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject P\n  particlesystem rate\n", "line 2: the particle system setting rate needs one finite number"},
        {"gameobject P\n  particlesystem loop 2\n", "line 2: the particle system setting loop is 0 or 1"},
        {"gameobject P\n  particlesystem shape 10\n", "line 2: shape is a type from 0 to 9 or off"},
        {"gameobject P\n  particlesystem glow 1\n", "line 2: unknown particle system setting \"glow\""},
        {"gameobject P\n  particlesystem\n  particlesystem\n", "line 3: a game object has one particle system"},
        {"gameobject P\n  particleburst 0 1\n", "line 2: particleburst needs a particlesystem first"},
        {"gameobject P\n  particlesystem\n  particleburst -1 1\n", "line 3: particleburst needs a time of at least 0 and a count from 0 to 65535"},
        {"gameobject P\n  particlesystem\n  particleburst 0 1\n  particleburst 0 1\n  particleburst 0 1\n  particleburst 0 1\n  particleburst 0 1\n",
         "line 7: a particle system has at most 4 bursts"},
        {"gameobject P\n  particlesystem\n  subemitter spawn Q\n", "line 3: subemitter takes birth, collision or death and a game object"},
        {"gameobject P\n  particlesystem\n  subemitter death A\n  subemitter death B\n  subemitter death C\n",
         "line 5: a particle system has two death sub-emitters at most"},
        {"gameobject P\n  particlesystem startcolor 1 1 1.5 1\n", "line 2: startcolor needs four numbers from 0 to 1"},
        {"gameobject P\n  particlesystem startcolor 1 1 1\n", "line 2: startcolor needs four numbers from 0 to 1"},
        {"gameobject P\n  particlerenderer mode 1\n", "line 2: particlerenderer needs a particlesystem first"},
        {"gameobject P\n  particlemodule wind 1\n", "line 2: particlemodule needs a particlesystem first"},
        {"gameobject P\n  particlesystem\n  particlemodule drag 1\n",
         "line 3: particlemodule takes velocity, force, limit, limitaxes, rotation, rotationbyspeed, sizebyspeed or wind"},
        {"gameobject P\n  particlesystem\n  particlemodule velocity 1 2\n",
         "line 3: particlemodule velocity <x> <y> <z> needs numbers or <start>:<end> lines"},
        {"gameobject P\n  particlesystem\n  particlemodule force 1 2:x 3\n",
         "line 3: particlemodule force <x> <y> <z> needs numbers or <start>:<end> lines"},
        {"gameobject P\n  particlesystem\n  particlemodule limit 3 0:1\n",
         "line 3: particlemodule limit <speed> <dampen> needs numbers or <start>:<end> lines (dampen, low, high and multiplier numbers)"},
        {"gameobject P\n  particlesystem\n  particlemodule rotation 1 2\n", "line 3: particlemodule rotation <speed> takes nothing more"},
        {"gameobject P\n  particlesystem\n  particlemodule limit 3 1.5\n", "line 3: the limit's dampen is from 0 to 1"},
        {"gameobject P\n  particlesystem\n  particlemodule limit 3 1\n  particlemodule limitaxes 1 1 1 1\n",
         "line 4: the particle system has its limit module already"},
        {"gameobject P\n  particlesystem\n  particlerenderer mode 6\n", "line 3: the particle renderer's mode is a render mode from 0 to 5"},
        {"gameobject P\n  particlesystem\n  particlerenderer lengthscale\n", "line 3: the particle renderer setting lengthscale needs one finite number"},
        {"gameobject P\n  particlesystem\n  particlerenderer sort 1\n", "line 3: unknown particle renderer setting \"sort\""},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    // A sub-emitter must be a particle system made before the system naming it.
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("gameobject A\n  particlesystem\n  subemitter death B\ngameobject B\n  particlesystem\n", scene, error));
    DataFolderBuilder builder;
    std::vector<Object*> made;
    EXPECT_FALSE(WriteSceneDescription(scene, builder.AddFile("level0"), made, error));
    EXPECT_EQ(error, "the sub-emitter \"B\" of \"A\" is no particle system made before it");
    // The renderer's material must be one the description made.
    scene.clear();
    ASSERT_TRUE(ParseSceneDescription("gameobject C\n  particlesystem\n  particlerenderer material Glow\n", scene, error));
    EXPECT_FALSE(WriteSceneDescription(scene, builder.AddFile("level1"), made, error));
    EXPECT_EQ(error, "the material \"Glow\" of \"C\" has not been made");
    for (Object* object : made)
        if (Object* o = Object::IDToPointerNoThreadCheck(object->GetInstanceID()))
            DestroyObjectHighLevel(o, true);
}

TEST(ParticleDescription, WrittenParticleSystemsLoadWithTheirSettings)
{
    TempFolder folder;
    {
        std::string error;
        ASSERT_TRUE(WriteLevel({.text = kParticles, .dataFolder = folder.Path("Data")}, error)) << error;
    }

    ReadBackLevel level(folder.Path("Data"));
    PersistentManager* manager = &level.Manager();
    {
        // Puff: game object 1, transform 2, particle system 3, renderer 4; Smoke: 5, 6, 7, 8.
        auto* puff = dynamic_instanceID_cast<ParticleSystem*>(manager->GetInstanceIDFromPathAndFileID("level0", 3));
        auto* smoke = dynamic_instanceID_cast<ParticleSystem*>(manager->GetInstanceIDFromPathAndFileID("level0", 7));
        ASSERT_NE(puff, nullptr);
        ASSERT_NE(smoke, nullptr);
        EXPECT_STREQ("Smoke", smoke->GetGameObject().GetName());
        EXPECT_NE(smoke->QueryComponent<ParticleSystemRenderer>(), nullptr);
        EXPECT_FLOAT_EQ(smoke->GetLengthInSec(), 4.0F);
        EXPECT_TRUE(smoke->GetPrewarm());
        EXPECT_EQ(smoke->GetRandomSeed(), 7u);
        EXPECT_FLOAT_EQ(smoke->GetStartLifeTime(), 2.5F);
        EXPECT_FLOAT_EQ(smoke->GetEmissionRate(), 8.0F);
        EXPECT_FLOAT_EQ(smoke->GetGravityModifier(), -0.1F);
        EXPECT_EQ(smoke->GetInitialModule().GetMaxNumParticles(), 64);
        EXPECT_EQ(smoke->GetShapeModule().type, 4);
        EXPECT_FLOAT_EQ(smoke->GetShapeModule().angle, 15.0F);
        const ParticleSystemEmissionData& emission = smoke->GetEmissionModule().GetEmissionData();
        EXPECT_EQ(emission.burstCount, 2);
        EXPECT_EQ(emission.burstParticleCount[1], 3);
        EXPECT_TRUE(smoke->GetSubModule().GetEnabled());
        EXPECT_EQ(static_cast<ParticleSystem*>(smoke->GetSubModule().subEmitterBirth[0]), puff);
        EXPECT_EQ(smoke->GetInitialModule().GetColor().maxColor, ColorRGBA32(255, 128, 0, 64));
        // The modules of the description, a line over the life a curve from its start to its end.
        const ClampVelocityModule& limit = smoke->GetClampVelocityModule();
        EXPECT_TRUE(limit.GetEnabled());
        EXPECT_TRUE(limit.separateAxis);
        EXPECT_FLOAT_EQ(limit.dampen, 0.25F);
        EXPECT_EQ(limit.x.minMaxState, kMMCCurve);
        EXPECT_NEAR(Evaluate(limit.x, 0.0F, 1.0F), 3.0F, 1e-6F);
        EXPECT_NEAR(Evaluate(limit.x, 0.5F, 1.0F), 2.0F, 1e-6F);
        EXPECT_NEAR(Evaluate(limit.z, 1.0F, 1.0F), 0.5F, 1e-6F);
        EXPECT_EQ(limit.y.minMaxState, kMMCScalar);
        EXPECT_FLOAT_EQ(limit.y.scalar, 2.0F);
        const ForceModule& force = smoke->GetForceModule();
        EXPECT_TRUE(force.GetEnabled());
        EXPECT_NEAR(Evaluate(force.y, 0.25F, 1.0F), -1.5F, 1e-6F);
        EXPECT_FLOAT_EQ(force.z.scalar, 0.5F);
        EXPECT_TRUE(smoke->GetExternalForcesModule().GetEnabled());
        EXPECT_FLOAT_EQ(smoke->GetExternalForcesModule().multiplier, 1.5F);
        EXPECT_FALSE(smoke->GetVelocityModule().GetEnabled());
        EXPECT_FALSE(puff->GetClampVelocityModule().GetEnabled());
        const ParticleSystemRendererData& drawing = smoke->QueryComponent<ParticleSystemRenderer>()->GetData();
        EXPECT_EQ(drawing.renderMode, 1);
        EXPECT_FLOAT_EQ(drawing.lengthScale, 3.0F);
        EXPECT_FLOAT_EQ(drawing.velocityScale, 0.25F);
        EXPECT_FLOAT_EQ(drawing.maxParticleSize, 0.2F);
        EXPECT_FALSE(puff->GetLoop());
        EXPECT_FALSE(puff->GetPlayOnAwake());
        EXPECT_EQ(puff->GetShapeModule().type, 0);
        EXPECT_FALSE(puff->GetSubModule().GetEnabled());
        DestroyObjectHighLevel(&puff->GetGameObject(), true);
        DestroyObjectHighLevel(&smoke->GetGameObject(), true);
    }
}
