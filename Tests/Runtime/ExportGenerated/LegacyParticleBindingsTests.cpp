// The older particle components and the trail and line renderers from C#: the record sizes, the
// clamping setters, particle arrays in and out with their limits, scripted emission, the colour-key and
// frame array checks, and the line renderer's colours and points.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/LineRenderersModule.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// The particle module (with the terrain module it needs) is added by the particle system's binding tests.
const bool s_LineRenderersModule = AddBindingsTestModule(&kLineRenderersModule);
class LegacyParticleBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = CreateGameObject("legacy", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer", nullptr);
        emitter = m_Object->QueryComponent<EllipsoidParticleEmitter>();
        animator = m_Object->QueryComponent<ParticleAnimator>();
        renderer = m_Object->QueryComponent<ParticleRenderer>();
    }
    void TearDown() override { DestroyObjectHighLevel(m_Object); }
    void* Wrapper(Object& object) { return ObjectToScriptingObjectImpl(&object); }

    Nerin::GameObject* m_Object = nullptr;
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator* animator = nullptr;
    ParticleRenderer* renderer = nullptr;
};
} // namespace

TEST_F(LegacyParticleBindings, RecordsAre60BytesBesideRectAndColor)
{
    EXPECT_EQ(CallScriptString("LegacyParticleScripts", "Sizes"), "60 16 16");
}

TEST_F(LegacyParticleBindings, SomeSettersClampAtZero)
{
    EXPECT_EQ(CallScriptString("LegacyParticleScripts", "EmitterSetters", {Wrapper(*emitter)}),
              "minEnergy=0 maxSize=0 angular=-2 scale=-0.5 world=2 worldSpace=False");
    EXPECT_EQ(emitter->m_WorldVelocity, Vector3f(1, 2, 3));
}

TEST_F(LegacyParticleBindings, ParticleArraysKeepTheLivingAndTheLimit)
{
    LogCapture log;
    EXPECT_EQ(CallScriptString("LegacyParticleScripts", "Particles", {Wrapper(*emitter)}),
              "kept=2 length=2 x1=2 start=2 rotation=90 g=0 none=0 many=16250 cleared=0");
    EXPECT_EQ(log.Count("You are assigning more than 16250 particles"), 2);
}

TEST_F(LegacyParticleBindings, EmitConvertsTheColourAndRefusesAFullEmitter)
{
    const std::string report = CallScriptString("LegacyParticleScripts", "Emit", {Wrapper(*emitter)});
    EXPECT_EQ(report, "count=8 r=1 g=0 b=128 rotation=90");
    EXPECT_EQ(emitter->GetParticles()[0].color, ColorRGBA32(255, 0, 128, 255));
}

TEST_F(LegacyParticleBindings, ColourKeysMustBeFive)
{
    EXPECT_EQ(CallScriptString("LegacyParticleScripts", "Animator", {Wrapper(*animator)}),
              "four=NerinException: Array needs to contain exactly 5 Colors for colorAnimation.; null=NullReferenceException keys=5 a0=10 b2=128 "
              "autodestruct=True damping=3");
    EXPECT_EQ(animator->m_ColorAnimation[2], ColorRGBA32(255, 0, 128, 255));
    EXPECT_EQ(animator->GetAutodestructMode(), 1);

    Nerin::GameObject* other = CreateGameObject("gone", "Transform", "ParticleAnimator", nullptr);
    void* goneWrapper = Wrapper(*other->QueryComponent<ParticleAnimator>());
    DestroyObjectHighLevel(other);
    EXPECT_EQ(CallScriptString("LegacyParticleScripts", "NullColorsOnDestroyed", {goneWrapper}), "NullReferenceException");
}

TEST_F(LegacyParticleBindings, RendererTilesAndModes)
{
    EXPECT_EQ(CallScriptString("LegacyParticleScripts", "Renderer", {Wrapper(*renderer)}),
              "x0=1 tiles=8 y0=0.5 cycles=0 mode=9 own=1:0.75 null=NullReferenceException");
    EXPECT_EQ(renderer->m_StretchParticles, 9);
}

TEST_F(LegacyParticleBindings, LineColoursWidthsAndPoints)
{
    Nerin::GameObject* go = CreateGameObject("line", "Transform", "LineRenderer", nullptr);
    Nerin::GameObject* trailObject = CreateGameObject("trail", "Transform", "TrailRenderer", nullptr);
    LineRenderer& line = *go->QueryComponent<LineRenderer>();
    TrailRenderer& trail = *trailObject->QueryComponent<TrailRenderer>();
    LogCapture log;
    EXPECT_EQ(CallScriptString("LegacyParticleScripts", "Lines", {Wrapper(line), Wrapper(trail)}), "local=True time=2.5 autodestruct=True");
    EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index out of bounds!"));
    EXPECT_EQ(line.GetParameters().m_StartColor, ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(line.GetParameters().m_EndColor, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(line.GetParameters().startWidth, 0.25F);
    EXPECT_EQ(line.GetVertexCount(), 3);
    EXPECT_EQ(line.GetPositions()[1], Vector3f(4, 5, 6));
    DestroyObjectHighLevel(go);
    DestroyObjectHighLevel(trailObject);
}
