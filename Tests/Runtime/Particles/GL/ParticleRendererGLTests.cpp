// The older particle renderer on llvmpipe: an emitter's particles of known positions, velocities, sizes,
// rotations and colours drawn in each of the six shapes with an additive vertex-colour material cover
// the pixels numpy's rasterisation of the shapes' projected quads covers, with the sums of their colours
// (pixels within a pixel of an edge are not compared).

#include "Tests/Runtime/Particles/GL/ParticleGLScene.h"

#include <sstream>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"

namespace
{

using LegacyParticleRendererGLTest = ParticleGLScene;

void AppendMatrix(std::ostringstream& out, const char* name, const Matrix4x4f& m)
{
    out << name;
    for (int i = 0; i < 16; ++i)
        out << ' ' << m.GetPtr()[i];
    out << '\n';
}
} // namespace

TEST_F(LegacyParticleRendererGLTest, TheSixShapesCoverTheirProjectedQuadsWithTheSumOfTheirColours)
{
    Nerin::Material& material = MakeMaterial(kAdditiveShader);
    Nerin::GameObject& go = MakeGameObject("Particles", "EllipsoidParticleEmitter");
    ASSERT_NE(AddComponent(go, "ParticleRenderer", nullptr), nullptr);
    ParticleEmitter& emitter = *go.QueryComponent<EllipsoidParticleEmitter>();
    ParticleRenderer& renderer = *go.QueryComponent<ParticleRenderer>();
    struct Placed
    {
        Vector3f position, velocity;
        float size, rotationDegrees;
        ColorRGBA32 color;
    };
    const Placed placed[] = {
        {{-1.6F, 0.2F, 0.0F}, {0.0F, 2.0F, 0.0F}, 1.4F, 0.0F, ColorRGBA32(120, 0, 0, 100)},
        {{-0.9F, 0.5F, 0.5F}, {1.5F, 0.5F, 0.0F}, 1.6F, 35.0F, ColorRGBA32(0, 110, 0, 100)},
        {{0.2F, 1.3F, -0.5F}, {-1.0F, 1.0F, 0.5F}, 1.2F, -60.0F, ColorRGBA32(0, 0, 130, 100)},
        {{0.7F, 0.9F, 0.3F}, {0.5F, -1.5F, 0.0F}, 1.8F, 130.0F, ColorRGBA32(90, 90, 0, 100)},
        {{1.8F, -0.3F, 1.0F}, {0.0F, 0.0F, 0.0F}, 1.0F, 15.0F, ColorRGBA32(60, 0, 160, 100)},
    };
    for (const Placed& p : placed)
        emitter.Emit(p.position, p.velocity, p.size, 1.0F, p.color, p.rotationDegrees, 0.0F);
    ASSERT_EQ(emitter.GetParticleCount(), 5);
    renderer.m_LengthScale = 1.5F;
    renderer.m_VelocityScale = 0.2F;

    const Vector3f forward = RotateVectorByQuat(camera->QueryComponent<Transform>()->GetRotation(), Vector3f(0.0F, 0.0F, 1.0F));
    for (int mode = 0; mode <= 5; ++mode)
    {
        SCOPED_TRACE("shape " + std::to_string(mode));
        renderer.m_StretchParticles = mode;
        // The flat and upright squares are compared unturned, and placed well below the eye, which sees
        // the flat ones from above.
        if (mode == 4)
            for (Particle& p : emitter.GetParticles())
            {
                p.rotation = 0.0F;
                p.position.y -= 2.0F;
            }
        DrawAlone(renderer, material);
        ASSERT_FALSE(HasFatalFailure());

        std::ostringstream input;
        input.precision(9);
        const Vector3f cameraVelocity = camera->GetVelocity();
        input << "case " << mode << ' ' << camera->CalculateFarPlaneWorldSpaceLength() << ' ' << camera->GetFar() << ' '
              << renderer.m_MaxParticleSize << ' ' << renderer.m_LengthScale << ' ' << renderer.m_VelocityScale << ' '
              << renderer.m_CameraVelocityScale << ' ' << (emitter.GetUseWorldSpace() ? 1 : 0) << ' ' << cameraVelocity.x << ' '
              << cameraVelocity.y << ' ' << cameraVelocity.z << ' ' << forward.x << ' ' << forward.y << ' ' << forward.z << ' '
              << emitter.GetParticleCount() << '\n';
        AppendMatrix(input, "view", view);
        AppendMatrix(input, "local", go.QueryComponent<Transform>()->GetLocalToWorldMatrixNoScale());
        for (const Particle& p : emitter.GetParticles())
            input << p.position.x << ' ' << p.position.y << ' ' << p.position.z << ' ' << p.velocity.x << ' ' << p.velocity.y << ' '
                  << p.velocity.z << ' ' << p.size << ' ' << p.rotation << ' ' << int(p.color.r) << ' ' << int(p.color.g) << ' '
                  << int(p.color.b) << ' ' << int(p.color.a) << '\n';
        ExpectTargetAsRasterised(RunScript(RasterScript(), "legacy", ProjectionLine() + "additive\n" + input.str()), mode == 4 ? 40 : 120);
    }
}
