// Particle-system renderers drawing on llvmpipe: particles of known positions, sizes, rotations and
// colours in each billboard mode, drawn with an additive vertex-colour material through the device's
// dynamic buffer, cover the pixels numpy's rasterisation of their projected quads covers, with the sums
// of their colours (pixels within a pixel of an edge are not compared); and a texture sheet of 4 x 4
// coloured tiles shows on each particle the tile its age selects.

#include "Tests/Runtime/Particles/GL/ParticleGLScene.h"

#include <cstring>
#include <sstream>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const char* const kSheetShader = "Shader \"Sheet\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                 "SubShader { Pass { Cull Off ZWrite Off ZTest Always Lighting Off SetTexture [_MainTex] { combine texture } } } }";

struct Placed
{
    Vector3f position;
    Vector3f velocity;
    float rotation;
    float size;
    ColorRGBA32 color;
    float age; // share of the lifetime gone
};

class ParticleSystemGLTest : public ParticleGLScene
{
protected:
    ParticleSystem& MakeSystem(const Vector3f& position, const std::vector<Placed>& placed)
    {
        Nerin::GameObject& go = MakeGameObject("Particles", "ParticleSystem");
        go.QueryComponent<Transform>()->SetPosition(position);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        for (const Placed& p : placed)
        {
            ParticleSystemParticle record = {};
            record.position = p.position;
            record.velocity = p.velocity;
            record.axisOfRotation = Vector3f(0.0F, 1.0F, 0.0F);
            record.rotation = p.rotation;
            record.size = p.size;
            record.color = p.color;
            record.startLifetime = 4.0F;
            record.lifetime = 4.0F - 4.0F * p.age;
            ps.GetParticles().AddParticle(record);
        }
        return ps;
    }

    // The cases of the numpy billboard reference for the system's particles as they are now.
    std::string ModelInput(ParticleSystem& ps, bool useSheet, int tiles)
    {
        const ParticleSystemRendererData& data = ps.QueryComponent<ParticleSystemRenderer>()->GetData();
        const ParticleSystemParticles& particles = ps.GetParticles();
        const Vector3f cameraVelocity = camera->GetVelocity();
        std::ostringstream out;
        out.precision(9);
        out << "case " << data.renderMode << " 0 " << camera->CalculateFarPlaneWorldSpaceLength() << ' ' << camera->GetFar() << ' '
            << cameraVelocity.x << ' ' << cameraVelocity.y << ' ' << cameraVelocity.z << ' ' << data.maxParticleSize << ' '
            << data.cameraVelocityScale << ' ' << data.velocityScale << ' ' << data.lengthScale << ' ' << data.normalDirection << ' '
            << tiles << ' ' << tiles << ' ' << (useSheet ? 1 : 0) << ' ' << particles.array_size() << "\nview";
        for (int i = 0; i < 16; ++i)
            out << ' ' << view.GetPtr()[i];
        const Matrix4x4f local = ps.QueryComponent<Transform>()->GetLocalToWorldMatrixNoScale();
        out << "\nlocal";
        for (int i = 0; i < 16; ++i)
            out << ' ' << local.GetPtr()[i];
        out << '\n';
        for (size_t i = 0; i < particles.array_size(); ++i)
        {
            const Vector3f& p = particles.position[i];
            const Vector3f& v = particles.velocity[i];
            const ColorRGBA32 c = particles.color[i];
            const float age = (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
            out << p.x << ' ' << p.y << ' ' << p.z << ' ' << v.x << ' ' << v.y << ' ' << v.z << " 0 0 0 " << particles.rotation[i] << ' '
                << particles.size[i] << ' ' << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b) << ' ' << int(c.a) << ' ' << age << '\n';
        }
        return out.str();
    }
};
} // namespace

TEST_F(ParticleSystemGLTest, BillboardsCoverTheirProjectedQuadsWithTheSumOfTheirColours)
{
    Nerin::Material& material = MakeMaterial(kAdditiveShader);
    // Overlapping particles around the world origin, seen from 6 units away, in the system's local space.
    const std::vector<Placed> placed = {
        {{-1.6F, 0.2F, 0.0F}, {0.0F, 2.0F, 0.0F}, 0.0F, 1.4F, ColorRGBA32(120, 0, 0, 100), 0.1F},
        {{-0.9F, 0.5F, 0.5F}, {1.5F, 0.5F, 0.0F}, 0.6F, 1.6F, ColorRGBA32(0, 110, 0, 100), 0.3F},
        {{0.2F, 1.3F, -0.5F}, {-1.0F, 1.0F, 0.5F}, -1.1F, 1.2F, ColorRGBA32(0, 0, 130, 100), 0.5F},
        {{0.7F, 0.9F, 0.3F}, {0.5F, -1.5F, 0.0F}, 2.3F, 1.8F, ColorRGBA32(90, 90, 0, 100), 0.7F},
        {{1.8F, -0.3F, 1.0F}, {0.0F, 0.0F, 0.0F}, 0.3F, 1.0F, ColorRGBA32(60, 0, 160, 100), 0.9F},
    };
    ParticleSystem& ps = MakeSystem(Vector3f(0.3F, 0.2F, 0.0F), placed);
    ParticleSystemRenderer& renderer = *ps.QueryComponent<ParticleSystemRenderer>();
    for (int mode = kParticleSystemRenderBillboard; mode <= kParticleSystemRenderVerticalBillboard; ++mode)
    {
        SCOPED_TRACE("render mode " + std::to_string(mode));
        // Horizontal billboards lie flat: they are placed well below the eye, which sees them from above.
        const bool flat = mode == kParticleSystemRenderHorizontalBillboard;
        ps.QueryComponent<Transform>()->SetPosition(Vector3f(0.3F, flat ? -1.8F : 0.2F, 0.0F));
        renderer.GetData().renderMode = mode;
        renderer.GetData().lengthScale = 1.5F;
        renderer.GetData().velocityScale = 0.2F;
        DrawAlone(renderer, material);
        ASSERT_FALSE(HasFatalFailure());
        ExpectTargetAsRasterised(RunScript(RasterScript(), "", ProjectionLine() + "additive\n" + ModelInput(ps, false, 1)), flat ? 20 : 150);
    }
}

TEST_F(ParticleSystemGLTest, EachParticleShowsTheSheetTileItsAgeSelects)
{
    // One texel per tile: tile (column c, row r from the top) is texel (c, 3 - r), bottom row first.
    std::vector<uint8_t> texels(4 * 4 * 4);
    auto tileColor = [](int tile) { return ColorRGBA32(uint8_t(15 + 16 * tile), uint8_t(255 - 16 * tile), uint8_t((tile * 77) % 256), 255); };
    for (int tile = 0; tile < 16; ++tile)
    {
        const int texel = (3 - tile / 4) * 4 + tile % 4;
        const ColorRGBA32 c = tileColor(tile);
        const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
        std::memcpy(&texels[4 * size_t(texel)], bytes, 4);
    }
    Nerin::Material& material = MakeMaterial(kSheetShader);
    material.SetTexture(Tintcraft::FastPropertyName("_MainTex"), &MakeTexture(4, 4, texels));

    // Sixteen particles on a grid facing the camera, of ages spread over a life.
    std::vector<Placed> placed;
    for (int i = 0; i < 16; ++i)
    {
        const float age = i == 15 ? 0.99F : (float(i) + 0.5F) / 16.0F;
        placed.push_back({Vector3f(-2.1F + 1.4F * float(i % 4), -1.6F + 1.3F * float(i / 4), 0.0F), Vector3f(0, 0, 0), 0.0F, 0.9F,
                          ColorRGBA32(255, 255, 255, 255), age});
    }
    ParticleSystem& ps = MakeSystem(Vector3f(0.0F, 0.0F, 0.0F), placed);
    UVModule& sheet = ps.GetUVModule();
    sheet.SetEnabled(true);
    sheet.tilesX = 4;
    sheet.tilesY = 4;
    Keyframe keys[2] = {Keyframe(0.0F, 0.0F), Keyframe(1.0F, 1.0F)};
    for (Keyframe& k : keys)
        k.inSlope = k.outSlope = 1.0F;
    sheet.frameOverTime.minMaxState = kMMCCurve;
    sheet.frameOverTime.scalar = 1.0F;
    sheet.frameOverTime.GetMaxCurve().Assign(keys, keys + 2);
    sheet.CheckConsistency();

    DrawAlone(*ps.QueryComponent<ParticleSystemRenderer>(), material);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> pixels = ReadTarget();

    // numpy: each quad's centre pixel, how far inside the quad it lies, and the tile its uvs name.
    std::istringstream expected(RunScript(RasterScript(), "", ProjectionLine() + "centres\n" + ModelInput(ps, true, 4)));
    std::vector<int> tiles;
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
    {
        int x = 0, y = 0, tile = 0;
        float inside = 0.0F;
        ASSERT_TRUE(bool(expected >> x >> y >> inside >> tile)) << "particle " << i;
        ASSERT_GT(inside, 2.0F) << "particle " << i << " is too small to check";
        const ColorRGBA32 e = tileColor(tile);
        const uint8_t* got = &pixels[4 * (size_t(y) * gltest::kSize + size_t(x))];
        EXPECT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}), (std::vector<int>{e.r, e.g, e.b, e.a}))
            << "particle " << i << " of age " << placed[i].age << " should show tile " << tile;
        tiles.push_back(tile);
    }
    // The ages select every tile once, the last (0.99 of its life) tile 15.
    EXPECT_EQ(tiles, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}
