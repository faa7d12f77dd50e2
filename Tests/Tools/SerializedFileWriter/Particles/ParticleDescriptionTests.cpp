// The particle lines of scene descriptions: curves and gradients of words, refused lines, a written level
// whose particle systems read back through the player's reader with every setting, module, curve,
// gradient and reference asked for, and the older particle components written with object and set
// lines, read back field by field.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemGradients.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Particles/ParticleDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Objects/StoredFields.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kMeshModule, &kShadersModule, &kRenderersModule, &kParticleSystemsModule}, EngineTestEnvironment::kWithMessageHandlers,
    [] { InitializeStdConverters(); }));

const char kShader[] = "Shader \"Test/Glow\" { SubShader { Pass { Blend One One } } }\n";

// A description written into a data folder's level0 (with Glow.shader beside it) and read back whole by
// the player's persistent manager.
class WrittenLevel
{
public:
    WrittenLevel() : m_Folder("particle-description") {}

    ::testing::AssertionResult Write(const std::string& text)
    {
        std::ofstream(m_Folder.Path("Glow.shader")) << kShader;
        std::vector<WrittenObject> written;
        std::string error;
        if (!WriteLevel({.text = text, .dataFolder = m_Folder.Path("Data"), .descriptionFolder = m_Folder.Folder(), .written = &written}, error))
            return ::testing::AssertionFailure() << error;
        m_Level = std::make_unique<ReadBackLevel>(m_Folder.Path("Data"));
        for (const WrittenObject& object : written)
            if (Object* loaded = m_Level->Load(object.localID))
                m_Loaded.push_back(loaded->GetInstanceID());
        return ::testing::AssertionSuccess();
    }

    Nerin::GameObject* GameObject(const std::string& name) const
    {
        for (int id : m_Loaded)
            if (Object* object = Object::IDToPointerNoThreadCheck(id); object != nullptr && object->IsDerivedFrom(ClassID(GameObject)) &&
                                                                       name == object->GetName())
                return static_cast<Nerin::GameObject*>(object);
        return nullptr;
    }
    template<class T>
    T* Component(const std::string& name) const
    {
        Nerin::GameObject* go = GameObject(name);
        return go == nullptr ? nullptr : go->QueryComponent<T>();
    }

private:
    TestFolder m_Folder;
    std::unique_ptr<ReadBackLevel> m_Level;
    std::vector<int> m_Loaded;
};

typedef std::vector<std::pair<float, float>> Keys;

Keys KeysOf(const std::vector<SceneParticleCurve::Key>& keys)
{
    Keys out;
    for (const SceneParticleCurve::Key& key : keys)
        out.emplace_back(key.time, key.value);
    return out;
}
} // namespace

TEST(ParticleDescription, CurvesAndGradientsOfWords)
{
    const struct
    {
        const char* text;
        Keys max;
        Keys min;
        bool random;
    } curves[] = {
        {"2", {{0, 2}}, {}, false},
        {"-0.5", {{0, -0.5F}}, {}, false},
        {"0:1", {{0, 0}, {1, 1}}, {}, false},
        {"0:1:0", {{0, 0}, {0.5F, 1}, {1, 0}}, {}, false},
        {"1@0:3@0.25:2@1", {{0, 1}, {0.25F, 3}, {1, 2}}, {}, false},
        {"2@0.5:4@0.75", {{0.5F, 2}, {0.75F, 4}}, {}, false},
        {"1~3", {{0, 3}}, {{0, 1}}, true},
        {"0:1~2", {{0, 2}}, {{0, 0}, {1, 1}}, true},
    };
    for (const auto& c : curves)
    {
        SceneParticleCurve curve;
        std::string reason;
        ASSERT_TRUE(ParseSceneParticleCurve(c.text, curve, reason)) << c.text << ": " << reason;
        EXPECT_EQ(KeysOf(curve.max), c.max) << c.text;
        EXPECT_EQ(KeysOf(curve.min), c.min) << c.text;
        EXPECT_EQ(curve.random, c.random) << c.text;
    }
    for (const char* text : {"", "x", "1:", ":1", "1~", "1~2~3", "1@0.5", "0@0:1", "0@0.5:1@0.25", "0@0:1@1.5", "0@-0.1:1@1",
                             "1:2:3:4:5:6:7:8:9", "inf", "nan", "1e39", "1,0,0"})
    {
        SceneParticleCurve curve;
        std::string reason;
        EXPECT_FALSE(ParseSceneParticleCurve(text, curve, reason)) << text;
        EXPECT_EQ(reason.rfind(std::string("\"") + text + "\" is not a curve: a number, numbers joined by :", 0), 0u) << reason;
    }

    SceneParticleGradient gradient;
    std::string reason;
    ASSERT_TRUE(ParseSceneParticleGradient("1,0.5,0@0:0,0,1,0.25@1~0.5,0.5,0.5,0", gradient, reason)) << reason;
    EXPECT_TRUE(gradient.random);
    ASSERT_EQ(gradient.min.size(), 2u);
    EXPECT_FLOAT_EQ(gradient.min[0].rgba[1], 0.5F);
    EXPECT_FLOAT_EQ(gradient.min[0].rgba[3], 1.0F) << "alpha defaults to 1";
    EXPECT_FLOAT_EQ(gradient.min[1].time, 1.0F);
    EXPECT_FLOAT_EQ(gradient.min[1].rgba[3], 0.25F);
    ASSERT_EQ(gradient.max.size(), 1u);
    EXPECT_FLOAT_EQ(gradient.max[0].rgba[3], 0.0F);
    for (const char* text : {"", "1,0", "1,0,0,0,0", "2,0,0", "1,0,-0.5", "1,0,0~", "red", "1,0,0:0,0,1@0.5", "1;0;0"})
    {
        EXPECT_FALSE(ParseSceneParticleGradient(text, gradient, reason)) << text;
        EXPECT_EQ(reason.rfind(std::string("\"") + text + "\" is not a colour or gradient: a colour r,g,b[,a]", 0), 0u) << reason;
    }
}

TEST(ParticleDescription, RefusesMalformedLines)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject P\n  particlesystem duration\n", "line 2: the particle system setting duration needs one finite number"},
        {"gameobject P\n  particlesystem rate 1:x\n", "line 2: the particle system setting rate: \"1:x\" is not a curve: "},
        {"gameobject P\n  particlesystem lifetime\n", "line 2: the particle system setting lifetime: a curve is missing: "},
        {"gameobject P\n  particlesystem loop 2\n", "line 2: the particle system setting loop is 0 or 1"},
        {"gameobject P\n  particlesystem shape 10\n", "line 2: shape is a type from 0 to 9 (or its name) or off"},
        {"gameobject P\n  particlesystem emitby space\n", "line 2: emitby is time or distance"},
        {"gameobject P\n  particlesystem glow 1\n", "line 2: unknown particle system setting \"glow\""},
        {"gameobject P\n  particlesystem\n  particlesystem\n", "line 3: a game object has one particle system"},
        {"gameobject P\n  particleburst 0 1\n", "line 2: particleburst needs a particlesystem first"},
        {"gameobject P\n  particlesystem\n  particleburst -1 1\n", "line 3: particleburst needs a time of at least 0 and a count from 0 to 65535"},
        {"gameobject P\n  particlesystem\n  particleburst 0 1\n  particleburst 0 1\n  particleburst 0 1\n  particleburst 0 1\n  particleburst 0 1\n",
         "line 7: a particle system has at most 4 bursts"},
        {"gameobject P\n  particlesystem\n  subemitter spawn Q\n", "line 3: subemitter takes birth, collision or death and a game object"},
        {"gameobject P\n  particlesystem\n  subemitter death P\n  subemitter death P\n  subemitter death P\n",
         "line 5: a particle system has two death sub-emitters at most"},
        {"gameobject P\n  particlesystem\n  subemitter birth Q\n", "line 3: the sub-emitter \"Q\" is not a game object of the description"},
        {"gameobject P\n  particlesystem startcolor 1 1 1.5 1\n", "line 2: startcolor needs four numbers from 0 to 1, or one colour or gradient"},
        {"gameobject P\n  particlesystem startcolor 1 1 1\n", "line 2: startcolor needs four numbers from 0 to 1, or one colour or gradient"},
        {"gameobject P\n  particlesystem startcolor 1,1\n", "line 2: startcolor: \"1,1\" is not a colour or gradient: "},
        {"gameobject P\n  particlerenderer mode 1\n", "line 2: particlerenderer needs a particlesystem first"},
        {"gameobject P\n  particlemodule wind 1\n", "line 2: particlemodule needs a particlesystem first"},
        {"gameobject P\n  particlesystem\n  particlemodule drag 1\n",
         "line 3: particlemodule takes velocity, force, limit, limitaxes, rotation, rotationbyspeed, size, sizebyspeed, color, colorbyspeed or wind"},
        {"gameobject P\n  particlesystem\n  particlemodule velocity 1 2\n", "line 3: particlemodule velocity <x> <y> <z> [world] needs 3 values"},
        {"gameobject P\n  particlesystem\n  particlemodule force 1 2:x 3\n", "line 3: particlemodule force <x> <y> <z> [world] [perframe]: \"2:x\" is not a curve: "},
        {"gameobject P\n  particlesystem\n  particlemodule limit 3 0:1\n",
         "line 3: particlemodule limit <speed> <dampen>: \"0:1\" is not a number (dampen, low, high and multiplier are numbers)"},
        {"gameobject P\n  particlesystem\n  particlemodule rotation 1 2\n", "line 3: particlemodule rotation <speed>: \"2\" is not one of its words"},
        {"gameobject P\n  particlesystem\n  particlemodule velocity 1 2 3 perframe\n",
         "line 3: particlemodule velocity <x> <y> <z> [world]: \"perframe\" is not one of its words"},
        {"gameobject P\n  particlesystem\n  particlemodule color 1:0\n", "line 3: particlemodule color <colour>: \"1:0\" is not a colour or gradient: "},
        {"gameobject P\n  particlesystem\n  particlemodule limit 3 1.5\n", "line 3: the limit's dampen is from 0 to 1"},
        {"gameobject P\n  particlesystem\n  particlemodule limit 3 1\n  particlemodule limitaxes 1 1 1 1\n",
         "line 4: the particle system has its limit module already"},
        {"gameobject P\n  particlesystem\n  particleshape ring\n", "line 3: particleshape needs a type from 0 to 9 (or its name) or off"},
        {"gameobject P\n  particlesystem\n  particleshape cone angle 95\n", "line 3: the shape's angle is a number of at least 0 and at most 90"},
        {"gameobject P\n  particlesystem\n  particleshape box box 1 2\n", "line 3: the shape's box needs three sizes of at least 0"},
        {"gameobject P\n  particlesystem\n  particleshape mesh placement faces\n", "line 3: the shape's placement is vertices, edges or triangles"},
        {"gameobject P\n  particlesystem\n  particleshape mesh mesh Q\n",
         "line 3: the shape's mesh object \"Q\" is not a game object of the description"},
        {"gameobject P\n  particlesystem\n  particleshape off\n  particleshape off\n", "line 4: a particle system has one particleshape line"},
        {"gameobject P\n  particlesystem\n  particlecollision ground\n", "line 3: particlecollision needs planes or world"},
        {"gameobject P\n  particlesystem\n  particlecollision world plane P\n", "line 3: plane lines are for planes collision"},
        {"gameobject P\n  particlesystem\n  particlecollision planes bounce 3\n", "line 3: the collision's bounce is a number from 0 to 2"},
        {"gameobject P\n  particlesystem\n  particlecollision planes radius 0\n", "line 3: the collision's radius is a number of at least 0.01"},
        {"gameobject P\n  particlesystem\n  particlecollision world voxelsize 0\n", "line 3: the collision's voxelsize is a number above 0"},
        {"gameobject P\n  particlesystem\n  particlecollision world layers -1\n",
         "line 3: the collision's layers is a layer mask, a whole number from 0 to 0xFFFFFFFF"},
        {"gameobject P\n  particlesystem\n  particlecollision world quality 3\n", "line 3: the collision's quality is 0, 1 or 2"},
        {"gameobject P\n  particlesystem\n  particlecollision planes plane P plane P plane P plane P plane P plane P plane P\n",
         "line 3: a particle system collides with 6 planes at most"},
        {"gameobject P\n  particlesystem\n  particlecollision planes plane Q\n",
         "line 3: the collision plane \"Q\" is not a game object of the description"},
        {"gameobject P\n  particlesystem\n  particlesheet 0 2\n", "line 3: particlesheet needs its tiles across and down, whole numbers from 1 to 65535"},
        {"gameobject P\n  particlesystem\n  particlesheet 2 2 row 2\n", "line 3: the sheet's row is random or a row from 0 to 1"},
        {"gameobject P\n  particlesystem\n  particlesheet 2 2 frames 0:2\n", "line 3: the sheet's frames run from 0 (its first frame) to 1 (its end)"},
        {"gameobject P\n  particlesystem\n  particlesheet 2 2 cycles 1.5\n", "line 3: the sheet's cycles is a whole number from 1 to 65535"},
        {"gameobject P\n  particlesystem\n  particlerenderer mode 5\n",
         "line 3: the particle renderer's mode is billboard, stretched, horizontal, vertical or mesh (0 to 4)"},
        {"gameobject P\n  particlesystem\n  particlerenderer sortmode back\n",
         "line 3: the particle renderer's sortmode is none, distance, youngest or oldest (0 to 3)"},
        {"gameobject P\n  particlesystem\n  particlerenderer normaldirection 2\n", "line 3: the particle renderer's normaldirection is a number from 0 to 1"},
        {"gameobject P\n  particlesystem\n  particlerenderer lengthscale\n", "line 3: the particle renderer setting lengthscale needs one finite number"},
        {"gameobject P\n  particlesystem\n  particlerenderer sort 1\n", "line 3: unknown particle renderer setting \"sort\""},
        {"gameobject P\n  particlesystem\n  particlerenderer material Glow\n", "line 3: the material \"Glow\" is not a material of the description"},
        {"gameobject P\n  particlesystem\n  particlerenderer mesh P mesh P mesh P mesh P mesh P\n", "line 3: a particle renderer takes 4 meshes at most"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
    }

    // What a description names must be what it says when it is written.
    const struct
    {
        const char* text;
        const char* error;
    } written[] = {
        {"gameobject A\n  particlesystem\n  subemitter death B\ngameobject B\n", "the sub-emitter \"B\" of \"A\" has no particle system"},
        {"gameobject A\n  particlesystem\n  particleshape mesh mesh B\ngameobject B\n", "the mesh object \"B\" of \"A\" has no mesh filter with a mesh"},
        {"gameobject A\n  particlesystem\n  particlerenderer mode mesh mesh A\n", "the mesh object \"A\" of \"A\" has no mesh filter with a mesh"},
    };
    for (const auto& c : written)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        ASSERT_TRUE(ParseSceneDescription(c.text, scene, error)) << error;
        DataFolderBuilder builder;
        std::vector<Object*> made;
        EXPECT_FALSE(WriteSceneDescription(scene, builder.AddFile("level0"), made, error)) << c.text;
        EXPECT_EQ(error, c.error);
        std::vector<int> ids;
        for (Object* object : made)
            ids.push_back(object->GetInstanceID());
        DestroyMadeObjects(ids);
    }
}

namespace
{
// Every particle line with every option; sub-emitters and planes name game objects described before and
// after them.
const char kEveryOption[] =
    "gameobject Floor\n"
    "  meshfilter plane\n"
    "gameobject Ball\n"
    "  meshfilter sphere\n"
    "gameobject Smoke\n"
    "  particlesystem duration 4 delay 0.5 speed 1.5 lifetime 1~3 startspeed 0:2 startsize 0.5@0:1@0.25:0.75@1 startrotation 0 "
    "rate 2:8 emitby distance inheritvelocity 0.5 gravity -0.1 maxparticles 64 seed 7 loop 0 prewarm 1 playonawake 0 world 1 "
    "startcolor 1,0,0:0,0,1,0.5\n"
    "  particleburst 0 5\n"
    "  particleburst 2 3\n"
    "  subemitter birth Puff\n"
    "  subemitter collision Puff\n"
    "  subemitter death Sparks\n"
    "  subemitter death Puff\n"
    "  particlemodule velocity 0 1:0 0.5 world\n"
    "  particlemodule force 0:1~0:-1 -2 0 world perframe\n"
    "  particlemodule limitaxes 3:1 2 -1:0.5 0.25 world\n"
    "  particlemodule rotation 0:3\n"
    "  particlemodule rotationbyspeed 2 1 4\n"
    "  particlemodule size 0.5:1.5\n"
    "  particlemodule sizebyspeed 1:0.5 0 2\n"
    "  particlemodule color 1,1,1,1:1,0.5,0,0\n"
    "  particlemodule colorbyspeed 1,0,0~0,1,0 0.5 3\n"
    "  particlemodule wind 1.5\n"
    "  particleshape box radius 0.25 angle 30 length 2 box 1 2 3 placement triangles mesh Ball randomdirection 1\n"
    "  particlecollision planes plane Floor plane Ball dampen 0.25 bounce 0.5 lifetimeloss 0.1 minkillspeed 0.2 radius 0.05 messages 1\n"
    "  particlesheet 4 3 frames 0:0.5 cycles 2 row 2\n"
    "  particlerenderer mode mesh sortmode youngest material Glow mesh Ball mesh Floor lengthscale 3 velocityscale 0.25 "
    "cameravelocityscale 0.5 maxparticlesize 0.2 sortingfudge 1.5 normaldirection 0.75\n"
    "gameobject Sparks\n"
    "  particlesystem startcolor 1 0.5 0 0.25 shape off rate 0\n"
    "  particlemodule limit 3:1 0.5\n"
    "  particlecollision world layers 0x5 quality 2 voxelsize 0.25\n"
    "  particlesheet 2 2 row random\n"
    "gameobject Puff\n"
    "  particlesystem startcolor 1,0,0~0,0,1 lifetime 2 startspeed 1~4\n"
    "  particleshape conevolume\n"
    "  particlecollision world\n"
    "material Glow\n"
    "  shader Glow.shader\n";

ColorRGBA32 Rgba(int r, int g, int b, int a)
{
    return ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
}
} // namespace

TEST(ParticleDescription, WrittenSystemsReadBackWithEverySettingAsked)
{
    WrittenLevel level;
    ASSERT_TRUE(level.Write(kEveryOption));
    ParticleSystem* smoke = level.Component<ParticleSystem>("Smoke");
    ParticleSystem* sparks = level.Component<ParticleSystem>("Sparks");
    ParticleSystem* puff = level.Component<ParticleSystem>("Puff");
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(sparks, nullptr);
    ASSERT_NE(puff, nullptr);

    // The curves, at normalised time t for the random r.
    const struct
    {
        const char* what;
        ParticleSystem* system;
        std::function<const MinMaxCurve&(ParticleSystem&)> curve;
        int state;
        std::vector<std::array<float, 3>> samples;
    } curves[] = {
        {"lifetime 1~3", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetInitialModule().GetLifeTimeCurve(); }, kMMCTwoConstants,
         {{0.5F, 1, 3}, {0.5F, 0, 1}, {0, 0.5F, 2}}},
        {"startspeed 0:2", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetInitialModule().GetSpeedCurve(); }, kMMCCurve,
         {{0, 1, 0}, {0.5F, 1, 1}, {1, 0, 2}}},
        {"startsize", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetInitialModule().GetSizeCurve(); }, kMMCCurve,
         {{0, 1, 0.5F}, {0.25F, 1, 1}, {0.625F, 1, 0.875F}, {1, 1, 0.75F}}},
        {"startrotation 0", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetInitialModule().GetRotationCurve(); }, kMMCScalar,
         {{0.5F, 0.5F, 0}}},
        {"rate 2:8", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetEmissionModule().GetEmissionData().rate; }, kMMCCurve,
         {{0.5F, 1, 5}}},
        {"velocity x 0", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetVelocityModule().x; }, kMMCScalar, {{0.5F, 1, 0}}},
        {"velocity y 1:0", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetVelocityModule().y; }, kMMCCurve, {{0.25F, 1, 0.75F}}},
        {"velocity z 0.5", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetVelocityModule().z; }, kMMCScalar, {{0, 0, 0.5F}}},
        {"force x 0:1~0:-1", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetForceModule().x; }, kMMCTwoCurves,
         {{1, 1, -1}, {1, 0, 1}, {0.5F, 0.5F, 0}}},
        {"force y -2", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetForceModule().y; }, kMMCScalar, {{0, 0, -2}}},
        {"limitaxes x 3:1", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetClampVelocityModule().x; }, kMMCCurve, {{0.5F, 1, 2}}},
        {"limitaxes y 2", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetClampVelocityModule().y; }, kMMCScalar, {{0.5F, 1, 2}}},
        {"limitaxes z -1:0.5", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetClampVelocityModule().z; }, kMMCCurve,
         {{0, 1, -1}, {1, 1, 0.5F}}},
        {"rotation 0:3", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetRotationModule().curve; }, kMMCCurve, {{1, 1, 3}}},
        {"rotationbyspeed 2", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetRotationBySpeedModule().curve; }, kMMCScalar,
         {{0, 0, 2}}},
        {"size 0.5:1.5", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetSizeModule().curve; }, kMMCCurve, {{0.5F, 1, 1}}},
        {"sizebyspeed 1:0.5", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetSizeBySpeedModule().curve; }, kMMCCurve,
         {{1, 1, 0.5F}}},
        {"frames 0:0.5", smoke, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetUVModule().frameOverTime; }, kMMCCurve, {{1, 1, 0.5F}}},
        {"limit 3:1", sparks, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetClampVelocityModule().magnitude; }, kMMCCurve,
         {{0.5F, 1, 2}}},
        {"rate 0", sparks, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetEmissionModule().GetEmissionData().rate; }, kMMCScalar,
         {{0, 0, 0}}},
        {"default frames", sparks, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetUVModule().frameOverTime; }, kMMCCurve,
         {{0.5F, 1, 0.5F}}},
        {"startspeed 1~4", puff, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetInitialModule().GetSpeedCurve(); }, kMMCTwoConstants,
         {{0, 1, 4}, {0, 0, 1}}},
        {"default startsize", puff, [](ParticleSystem& s) -> const MinMaxCurve& { return s.GetInitialModule().GetSizeCurve(); }, kMMCScalar,
         {{0, 0, 1}}},
    };
    for (const auto& c : curves)
    {
        const MinMaxCurve& curve = c.curve(*c.system);
        EXPECT_EQ(curve.minMaxState, c.state) << c.what;
        for (const auto& [t, r, value] : c.samples)
            EXPECT_NEAR(Evaluate(curve, t, r), value, 1e-5F) << c.what << " at " << t << ", " << r;
    }
    // The scalar of a curve is its largest value, which what reads the scalar alone takes.
    EXPECT_FLOAT_EQ(smoke->GetStartLifeTime(), 3.0F);
    EXPECT_FLOAT_EQ(puff->GetStartSpeed(), 4.0F);

    // The colours, at normalised time t for the random byte b.
    const struct
    {
        const char* what;
        ParticleSystem* system;
        std::function<const MinMaxGradient&(ParticleSystem&)> gradient;
        int state;
        std::vector<std::tuple<float, uint32_t, ColorRGBA32>> samples;
    } gradients[] = {
        {"startcolor gradient", smoke, [](ParticleSystem& s) -> const MinMaxGradient& { return s.GetInitialModule().GetColor(); }, kMMGGradient,
         {{0, 0, Rgba(255, 0, 0, 255)}, {1, 0, Rgba(0, 0, 255, 128)}}},
        {"color", smoke, [](ParticleSystem& s) -> const MinMaxGradient& { return s.GetColorModule().gradient; }, kMMGGradient,
         {{0, 0, Rgba(255, 255, 255, 255)}, {1, 0, Rgba(255, 128, 0, 0)}}},
        {"colorbyspeed", smoke, [](ParticleSystem& s) -> const MinMaxGradient& { return s.GetColorBySpeedModule().gradient; },
         kMMGRandomBetweenTwoColors, {{0.5F, 0, Rgba(255, 0, 0, 255)}}},
        {"startcolor numbers", sparks, [](ParticleSystem& s) -> const MinMaxGradient& { return s.GetInitialModule().GetColor(); }, kMMGColor,
         {{0.5F, 0, Rgba(255, 128, 0, 64)}}},
        {"startcolor two colours", puff, [](ParticleSystem& s) -> const MinMaxGradient& { return s.GetInitialModule().GetColor(); },
         kMMGRandomBetweenTwoColors, {{0, 0, Rgba(255, 0, 0, 255)}}},
    };
    for (const auto& c : gradients)
    {
        const MinMaxGradient& gradient = c.gradient(*c.system);
        EXPECT_EQ(gradient.minMaxState, c.state) << c.what;
        for (const auto& [t, b, color] : c.samples)
            EXPECT_EQ(Evaluate(gradient, t, b), color) << c.what << " at " << t;
    }
    EXPECT_EQ(smoke->GetColorBySpeedModule().gradient.maxColor, Rgba(0, 255, 0, 255));
    EXPECT_EQ(puff->GetInitialModule().GetColor().maxColor, Rgba(0, 0, 255, 255));

    // The settings.
    EXPECT_FLOAT_EQ(smoke->GetLengthInSec(), 4.0F);
    EXPECT_FLOAT_EQ(smoke->GetStartDelay(), 0.5F);
    EXPECT_FLOAT_EQ(smoke->GetPlaybackSpeed(), 1.5F);
    EXPECT_FALSE(smoke->GetLoop());
    EXPECT_TRUE(smoke->GetPrewarm());
    EXPECT_FALSE(smoke->GetPlayOnAwake());
    EXPECT_EQ(smoke->GetSimulationSpace(), 1);
    EXPECT_EQ(smoke->GetRandomSeed(), 7u);
    EXPECT_FLOAT_EQ(smoke->GetGravityModifier(), -0.1F);
    EXPECT_FLOAT_EQ(smoke->GetInitialModule().GetInheritVelocity(), 0.5F);
    EXPECT_EQ(smoke->GetInitialModule().GetMaxNumParticles(), 64);
    const ParticleSystemEmissionData& emission = smoke->GetEmissionModule().GetEmissionData();
    EXPECT_EQ(emission.type, 1);
    EXPECT_EQ(emission.burstCount, 2);
    EXPECT_FLOAT_EQ(emission.burstTime[1], 2.0F);
    EXPECT_EQ(emission.burstParticleCount[0], 5);
    EXPECT_EQ(emission.burstParticleCount[1], 3);
    EXPECT_TRUE(smoke->GetVelocityModule().GetEnabled());
    EXPECT_TRUE(smoke->GetVelocityModule().inWorldSpace);
    EXPECT_TRUE(smoke->GetForceModule().inWorldSpace);
    EXPECT_TRUE(smoke->GetForceModule().randomizePerFrame);
    const ClampVelocityModule& limitAxes = smoke->GetClampVelocityModule();
    EXPECT_TRUE(limitAxes.separateAxis);
    EXPECT_TRUE(limitAxes.inWorldSpace);
    EXPECT_FLOAT_EQ(limitAxes.dampen, 0.25F);
    EXPECT_FALSE(sparks->GetClampVelocityModule().separateAxis);
    EXPECT_FLOAT_EQ(sparks->GetClampVelocityModule().dampen, 0.5F);
    EXPECT_EQ(smoke->GetRotationBySpeedModule().range, Vector2f(1.0F, 4.0F));
    EXPECT_EQ(smoke->GetSizeBySpeedModule().range, Vector2f(0.0F, 2.0F));
    EXPECT_EQ(smoke->GetColorBySpeedModule().range, Vector2f(0.5F, 3.0F));
    EXPECT_FLOAT_EQ(smoke->GetExternalForcesModule().multiplier, 1.5F);
    for (const ParticleSystemModule* module :
         {static_cast<ParticleSystemModule*>(&smoke->GetRotationModule()), static_cast<ParticleSystemModule*>(&smoke->GetSizeModule()),
          static_cast<ParticleSystemModule*>(&smoke->GetColorModule()), static_cast<ParticleSystemModule*>(&smoke->GetColorBySpeedModule()),
          static_cast<ParticleSystemModule*>(&smoke->GetSizeBySpeedModule()), static_cast<ParticleSystemModule*>(&smoke->GetExternalForcesModule()),
          static_cast<ParticleSystemModule*>(&smoke->GetCollisionModule()), static_cast<ParticleSystemModule*>(&smoke->GetUVModule()),
          static_cast<ParticleSystemModule*>(&smoke->GetSubModule())})
        EXPECT_TRUE(module->GetEnabled());
    for (const ParticleSystemModule* module :
         {static_cast<ParticleSystemModule*>(&puff->GetVelocityModule()), static_cast<ParticleSystemModule*>(&puff->GetColorModule()),
          static_cast<ParticleSystemModule*>(&puff->GetUVModule()), static_cast<ParticleSystemModule*>(&puff->GetSubModule())})
        EXPECT_FALSE(module->GetEnabled());

    const ShapeModule& shape = smoke->GetShapeModule();
    EXPECT_TRUE(shape.GetEnabled());
    EXPECT_EQ(shape.type, 5);
    EXPECT_FLOAT_EQ(shape.radius, 0.25F);
    EXPECT_FLOAT_EQ(shape.angle, 30.0F);
    EXPECT_FLOAT_EQ(shape.length, 2.0F);
    EXPECT_FLOAT_EQ(shape.boxX, 1.0F);
    EXPECT_FLOAT_EQ(shape.boxY, 2.0F);
    EXPECT_FLOAT_EQ(shape.boxZ, 3.0F);
    EXPECT_EQ(shape.placementMode, 2);
    EXPECT_TRUE(shape.randomDirection);
    EXPECT_FALSE(sparks->GetShapeModule().GetEnabled());
    EXPECT_EQ(puff->GetShapeModule().type, 8);

    const CollisionModule& planes = smoke->GetCollisionModule();
    EXPECT_EQ(planes.type, 0);
    EXPECT_FLOAT_EQ(planes.dampen, 0.25F);
    EXPECT_FLOAT_EQ(planes.bounce, 0.5F);
    EXPECT_FLOAT_EQ(planes.energyLossOnCollision, 0.1F);
    EXPECT_FLOAT_EQ(planes.minKillSpeed, 0.2F);
    EXPECT_FLOAT_EQ(planes.particleRadius, 0.05F);
    EXPECT_TRUE(planes.collisionMessages);
    const CollisionModule& world = sparks->GetCollisionModule();
    EXPECT_TRUE(world.GetEnabled());
    EXPECT_EQ(world.type, 1);
    EXPECT_EQ(world.collidesWith.m_Bits, 5u);
    EXPECT_EQ(world.quality, 2);
    EXPECT_FLOAT_EQ(world.voxelSize, 0.25F);
    EXPECT_FALSE(world.collisionMessages);
    // A collision line's defaults are the module's.
    const CollisionModule& defaults = puff->GetCollisionModule();
    EXPECT_EQ(defaults.type, 1);
    EXPECT_FLOAT_EQ(defaults.dampen, 0.0F);
    EXPECT_FLOAT_EQ(defaults.bounce, 1.0F);
    EXPECT_FLOAT_EQ(defaults.particleRadius, 0.01F);
    EXPECT_EQ(defaults.collidesWith.m_Bits, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(defaults.voxelSize, 0.5F);

    const UVModule& sheet = smoke->GetUVModule();
    EXPECT_EQ(sheet.tilesX, 4);
    EXPECT_EQ(sheet.tilesY, 3);
    EXPECT_FLOAT_EQ(sheet.cycles, 2.0F);
    EXPECT_EQ(sheet.animationType, 1);
    EXPECT_EQ(sheet.rowIndex, 2);
    EXPECT_FALSE(sheet.randomRow);
    EXPECT_EQ(sparks->GetUVModule().animationType, 1);
    EXPECT_TRUE(sparks->GetUVModule().randomRow);

    ParticleSystemRenderer* renderer = smoke->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    const ParticleSystemRendererData& drawing = renderer->GetData();
    EXPECT_EQ(drawing.renderMode, 4);
    EXPECT_EQ(drawing.sortMode, 2);
    EXPECT_FLOAT_EQ(drawing.lengthScale, 3.0F);
    EXPECT_FLOAT_EQ(drawing.velocityScale, 0.25F);
    EXPECT_FLOAT_EQ(drawing.cameraVelocityScale, 0.5F);
    EXPECT_FLOAT_EQ(drawing.maxParticleSize, 0.2F);
    EXPECT_FLOAT_EQ(drawing.sortingFudge, 1.5F);
    EXPECT_FLOAT_EQ(drawing.normalDirection, 0.75F);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    Nerin::Material* glow = renderer->GetMaterial(0);
    ASSERT_NE(glow, nullptr);
    EXPECT_STREQ(glow->GetName(), "Glow");
    EXPECT_EQ(sparks->QueryComponent<ParticleSystemRenderer>()->GetData().renderMode, 0);

    // The references.
    MeshFilter* ballFilter = level.Component<MeshFilter>("Ball");
    MeshFilter* floorFilter = level.Component<MeshFilter>("Floor");
    ASSERT_NE(ballFilter, nullptr);
    ASSERT_NE(floorFilter, nullptr);
    const SubModule& sub = smoke->GetSubModule();
    EXPECT_EQ(static_cast<ParticleSystem*>(sub.subEmitterBirth[0]), puff);
    EXPECT_EQ(sub.subEmitterBirth[1].GetInstanceID(), 0);
    EXPECT_EQ(static_cast<ParticleSystem*>(sub.subEmitterCollision[0]), puff);
    EXPECT_EQ(static_cast<ParticleSystem*>(sub.subEmitterDeath[0]), sparks);
    EXPECT_EQ(static_cast<ParticleSystem*>(sub.subEmitterDeath[1]), puff);
    EXPECT_EQ(static_cast<Transform*>(planes.planes[0]), &level.GameObject("Floor")->GetComponent<Transform>());
    EXPECT_EQ(static_cast<Transform*>(planes.planes[1]), &level.GameObject("Ball")->GetComponent<Transform>());
    EXPECT_EQ(planes.planes[2].GetInstanceID(), 0);
    EXPECT_EQ(shape.mesh, ballFilter->GetSharedMesh());
    EXPECT_EQ(renderer->GetMeshSlot(0), ballFilter->GetSharedMesh());
    EXPECT_EQ(renderer->GetMeshSlot(1), floorFilter->GetSharedMesh());
    EXPECT_EQ(renderer->GetMeshSlot(2).GetInstanceID(), 0);

    // The stored layout's own names for a few of them.
    const struct
    {
        Object* object;
        const char* path;
        const char* value;
    } stored[] = {
        {smoke, "InitialModule.startLifetime.minMaxState", "3"},
        {smoke, "InitialModule.startLifetime.scalar", "3"},
        {smoke, "InitialModule.inheritVelocity", "0.5"},
        {smoke, "EmissionModule.m_Type", "1"},
        {smoke, "ShapeModule.placementMode", "2"},
        {smoke, "ForceModule.randomizePerFrame", "1"},
        {smoke, "ClampVelocityModule.inWorldSpace", "1"},
        {smoke, "ColorModule.gradient.maxGradient.atime1", "65535"},
        {smoke, "UVModule.animationType", "1"},
        {smoke, "CollisionModule.energyLossOnCollision", "0.100000001"},
        {sparks, "CollisionModule.collidesWith.m_Bits", "5"},
        {renderer, "m_SortMode", "2"},
        {renderer, "m_NormalDirection", "0.75"},
    };
    for (const auto& s : stored)
    {
        std::string value, reason;
        EXPECT_TRUE(GetStoredField(*s.object, s.path, value, reason)) << reason;
        EXPECT_EQ(value, s.value) << s.path;
    }
}

// The older particle components have no keywords of their own: object lines make them and set lines
// reach every stored field, the field names as the components store them.
TEST(ParticleDescription, LegacyParticleComponentsAreWrittenWithObjectAndSetLines)
{
    const struct
    {
        const char* className;
        const char* path;
        const char* value;
        const char* readBack;
    } fields[] = {
        {"EllipsoidParticleEmitter", "m_Enabled", "0", "0"},
        {"EllipsoidParticleEmitter", "m_Emit", "0", "0"},
        {"EllipsoidParticleEmitter", "minSize", "0.25", "0.25"},
        {"EllipsoidParticleEmitter", "maxSize", "0.5", "0.5"},
        {"EllipsoidParticleEmitter", "minEnergy", "1.5", "1.5"},
        {"EllipsoidParticleEmitter", "maxEnergy", "2.5", "2.5"},
        {"EllipsoidParticleEmitter", "minEmission", "20", "20"},
        {"EllipsoidParticleEmitter", "maxEmission", "30", "30"},
        {"EllipsoidParticleEmitter", "worldVelocity", "0 1 0", "0 1 0"},
        {"EllipsoidParticleEmitter", "localVelocity", "1 0 0", "1 0 0"},
        {"EllipsoidParticleEmitter", "rndVelocity", "0.5 0.5 0.5", "0.5 0.5 0.5"},
        {"EllipsoidParticleEmitter", "emitterVelocityScale", "0.125", "0.125"},
        {"EllipsoidParticleEmitter", "tangentVelocity", "0 0 2", "0 0 2"},
        {"EllipsoidParticleEmitter", "angularVelocity", "45", "45"},
        {"EllipsoidParticleEmitter", "rndAngularVelocity", "90", "90"},
        {"EllipsoidParticleEmitter", "rndRotation", "1", "1"},
        {"EllipsoidParticleEmitter", "Simulate in Worldspace?", "0", "0"},
        {"EllipsoidParticleEmitter", "m_OneShot", "1", "1"},
        {"EllipsoidParticleEmitter", "m_Ellipsoid", "2 0.5 1", "2 0.5 1"},
        {"EllipsoidParticleEmitter", "m_MinEmitterRange", "0.75", "0.75"},
        {"ParticleAnimator", "Does Animate Color?", "0", "0"},
        {"ParticleAnimator", "colorAnimation[0]", "255 0 0 255", "4278190335"},
        {"ParticleAnimator", "colorAnimation[4]", "0 0 255 10", "184483840"},
        {"ParticleAnimator", "worldRotationAxis", "0 1 0", "0 1 0"},
        {"ParticleAnimator", "localRotationAxis", "0 0 0.5", "0 0 0.5"},
        {"ParticleAnimator", "sizeGrow", "0.5", "0.5"},
        {"ParticleAnimator", "rndForce", "1 1 1", "1 1 1"},
        {"ParticleAnimator", "force", "0 -9.5 0", "0 -9.5 0"},
        {"ParticleAnimator", "damping", "0.75", "0.75"},
        {"ParticleAnimator", "stopSimulation", "1", "1"},
        {"ParticleAnimator", "autodestruct", "1", "1"},
        {"ParticleRenderer", "m_CameraVelocityScale", "0.5", "0.5"},
        {"ParticleRenderer", "m_StretchParticles", "3", "3"},
        {"ParticleRenderer", "m_LengthScale", "4", "4"},
        {"ParticleRenderer", "m_VelocityScale", "0.25", "0.25"},
        {"ParticleRenderer", "m_MaxParticleSize", "0.125", "0.125"},
        {"ParticleRenderer", "UV Animation.x Tile", "4", "4"},
        {"ParticleRenderer", "UV Animation.y Tile", "2", "2"},
        {"ParticleRenderer", "UV Animation.cycles", "3", "3"},
        {"WorldParticleCollider", "m_BounceFactor", "0.25", "0.25"},
        {"WorldParticleCollider", "m_CollisionEnergyLoss", "0.5", "0.5"},
        {"WorldParticleCollider", "m_CollidesWith.m_Bits", "6", "6"},
        {"WorldParticleCollider", "m_SendCollisionMessage", "1", "1"},
        {"WorldParticleCollider", "m_MinKillVelocity", "0.1", "0.100000001"},
        {"MeshParticleEmitter", "m_InterpolateTriangles", "1", "1"},
        {"MeshParticleEmitter", "m_Systematic", "1", "1"},
        {"MeshParticleEmitter", "m_MinNormalVelocity", "0.5", "0.5"},
        {"MeshParticleEmitter", "m_MaxNormalVelocity", "1.5", "1.5"},
        {"MeshParticleEmitter", "minSize", "0.2", "0.200000003"},
    };
    std::string text = "gameobject Fountain\n";
    std::string current;
    for (const auto& f : fields)
    {
        if (current != f.className)
        {
            if (std::string(f.className) == "MeshParticleEmitter")
                text += "gameobject Shower\n  meshfilter sphere\n";
            text += std::string("  object ") + f.className + "\n";
            if (std::string(f.className) == "ParticleRenderer")
                text += "  set m_Materials[0] Glow\n";
            if (std::string(f.className) == "MeshParticleEmitter")
                text += "  set m_Mesh Sphere\n";
            current = f.className;
        }
        text += std::string("  set \"") + f.path + "\" " + f.value + "\n";
    }
    text += "material Glow\n  shader Glow.shader\n";

    WrittenLevel level;
    ASSERT_TRUE(level.Write(text)) << text;
    const std::map<std::string, Object*> objects = {
        {"EllipsoidParticleEmitter", level.Component<EllipsoidParticleEmitter>("Fountain")},
        {"ParticleAnimator", level.Component<ParticleAnimator>("Fountain")},
        {"ParticleRenderer", level.Component<ParticleRenderer>("Fountain")},
        {"WorldParticleCollider", level.Component<WorldParticleCollider>("Fountain")},
        {"MeshParticleEmitter", level.Component<MeshParticleEmitter>("Shower")},
    };
    for (const auto& [className, object] : objects)
        ASSERT_NE(object, nullptr) << className;
    for (const auto& f : fields)
    {
        std::string value, reason;
        EXPECT_TRUE(GetStoredField(*objects.at(f.className), f.path, value, reason)) << reason;
        EXPECT_EQ(value, f.readBack) << f.className << "." << f.path;
    }
    // The members the reader filled.
    auto* ellipsoid = static_cast<EllipsoidParticleEmitter*>(objects.at("EllipsoidParticleEmitter"));
    EXPECT_EQ(ellipsoid->m_Ellipsoid, Vector3f(2.0F, 0.5F, 1.0F));
    EXPECT_FALSE(ellipsoid->m_UseWorldSpace);
    auto* animator = static_cast<ParticleAnimator*>(objects.at("ParticleAnimator"));
    EXPECT_EQ(animator->m_ColorAnimation[0], Rgba(255, 0, 0, 255));
    EXPECT_EQ(animator->m_ColorAnimation[4], Rgba(0, 0, 255, 10));
    EXPECT_EQ(animator->m_Force, Vector3f(0.0F, -9.5F, 0.0F));
    auto* renderer = static_cast<ParticleRenderer*>(objects.at("ParticleRenderer"));
    Nerin::Material* glow = renderer->GetMaterial(0);
    ASSERT_NE(glow, nullptr);
    EXPECT_STREQ(glow->GetName(), "Glow");
    EXPECT_EQ(static_cast<WorldParticleCollider*>(objects.at("WorldParticleCollider"))->m_CollidesWith, 6u);
    auto* mesh = static_cast<MeshParticleEmitter*>(objects.at("MeshParticleEmitter"));
    EXPECT_EQ(mesh->GetMesh(), level.Component<MeshFilter>("Shower")->GetSharedMesh());
}

// The words of the renderer's modes, the shape types, their placements and the emission's kind store the
// numbers the player reads (the values below are the player's, written out by hand); a number in their
// place is taken as it stands.
TEST(ParticleDescription, ChoiceWordsStoreThePlayersNumbers)
{
    const struct
    {
        const char* line;
        const char* path;
        const char* value;
    } cases[] = {
        {"particlerenderer mode billboard", "m_RenderMode", "0"},
        {"particlerenderer mode stretched", "m_RenderMode", "1"},
        {"particlerenderer mode horizontal", "m_RenderMode", "2"},
        {"particlerenderer mode vertical", "m_RenderMode", "3"},
        {"particlerenderer mode mesh", "m_RenderMode", "4"},
        {"particlerenderer mode 3", "m_RenderMode", "3"},
        {"particlerenderer sortmode none", "m_SortMode", "0"},
        {"particlerenderer sortmode distance", "m_SortMode", "1"},
        {"particlerenderer sortmode youngest", "m_SortMode", "2"},
        {"particlerenderer sortmode oldest", "m_SortMode", "3"},
        {"particleshape sphere", "ShapeModule.type", "0"},
        {"particleshape sphereshell", "ShapeModule.type", "1"},
        {"particleshape hemisphere", "ShapeModule.type", "2"},
        {"particleshape hemisphereshell", "ShapeModule.type", "3"},
        {"particleshape cone", "ShapeModule.type", "4"},
        {"particleshape box", "ShapeModule.type", "5"},
        {"particleshape mesh", "ShapeModule.type", "6"},
        {"particleshape coneedge", "ShapeModule.type", "7"},
        {"particleshape conevolume", "ShapeModule.type", "8"},
        {"particleshape conevolumeshell", "ShapeModule.type", "9"},
        {"particleshape 7", "ShapeModule.type", "7"},
        {"particleshape sphere", "ShapeModule.enabled", "1"},
        {"particleshape off", "ShapeModule.enabled", "0"},
        {"particleshape mesh placement vertices", "ShapeModule.placementMode", "0"},
        {"particleshape mesh placement edges", "ShapeModule.placementMode", "1"},
        {"particleshape mesh placement triangles", "ShapeModule.placementMode", "2"},
        {"particlecollision planes", "CollisionModule.type", "0"},
        {"particlecollision world", "CollisionModule.type", "1"},
        {"particlesheet 2 2", "UVModule.animationType", "0"},
        {"particlesheet 2 2 row 1", "UVModule.animationType", "1"},
    };
    std::string text = "material Glow\n  shader Glow.shader\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "gameobject P" + std::to_string(i) + "\n  particlesystem\n  " + cases[i].line + "\n";
    text += "gameobject Time\n  particlesystem emitby time\ngameobject Distance\n  particlesystem emitby distance\n";
    WrittenLevel level;
    ASSERT_TRUE(level.Write(text)) << text;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string name = "P" + std::to_string(i);
        Object* object = std::string(cases[i].path).rfind("m_", 0) == 0 ? static_cast<Object*>(level.Component<ParticleSystemRenderer>(name))
                                                                        : static_cast<Object*>(level.Component<ParticleSystem>(name));
        ASSERT_NE(object, nullptr) << cases[i].line;
        std::string value, reason;
        EXPECT_TRUE(GetStoredField(*object, cases[i].path, value, reason)) << reason;
        EXPECT_EQ(value, cases[i].value) << cases[i].line;
    }
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"Time", "0"}, {"Distance", "1"}})
    {
        std::string read, reason;
        EXPECT_TRUE(GetStoredField(*level.Component<ParticleSystem>(name), "EmissionModule.m_Type", read, reason)) << reason;
        EXPECT_EQ(read, value) << name;
    }
}
