// Billboard particle geometry: the 52-byte vertex stream of the four billboard modes against the numpy
// model geometry_model.py for random particles, views and settings; hand-worked corners, size limits and
// degenerate stretched quads; texture-sheet coordinates; the sort orders and their keys.

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleSystemGeometry.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
// Particles with their per-frame values, owned together.
struct GeometryFixture
{
    explicit GeometryFixture(size_t n)
        : colors(n), sizes(n), sheets(n)
    {
        ps.array_resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            ps.position[i] = Vector3f(0.0F, 0.0F, 0.0F);
            ps.velocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
            ps.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
            ps.rotation[i] = 0.0F;
            ps.size[i] = 1.0F;
            ps.color[i] = ColorRGBA32(255, 255, 255, 255);
            ps.randomSeed[i] = uint32_t(i);
            ps.lifetime[i] = 1.0F;
            ps.startLifetime[i] = 2.0F;
            colors[i] = ColorRGBA32(255, 255, 255, 255);
            sizes[i] = 1.0F;
            sheets[i] = 0.0F;
        }
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.sheetIndex = sheets.data();
        temp.particleCount = n;
    }
    ParticleSystemParticles ps;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<float> sheets;
    ParticleSystemParticlesTempData temp;
};

Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr());
    return out;
}

// Builds the constants and writes the vertices of every particle.
std::vector<ParticleSystemVertex> Generate(GeometryFixture& f, const Matrix4x4f& view, const Matrix4x4f& local,
                                           const ParticleSystemCameraInfo& camera, const ParticleSystemRendererData& settings,
                                           int tilesX, int tilesY, bool useSheet)
{
    ParticleSystemGeomConstInputData input;
    BuildGeomConstInputData(input, view, camera, settings, tilesX, tilesY, useSheet);
    Matrix4x4f modelView;
    MultiplyMatrices4x4(&view, &local, &modelView);
    Matrix4x4f inverseView;
    InvertMatrix4x4_General3D(view.GetPtr(), inverseView.GetPtr());
    std::vector<ParticleSystemVertex> out(f.ps.array_size() * 4);
    EXPECT_TRUE(DrawParticlesInternal(input, settings, modelView, inverseView, f.ps, f.temp, out.data(), 0, f.ps.array_size(),
                                      settings.renderMode));
    return out;
}

void AppendMatrix(std::ostringstream& s, const char* name, const Matrix4x4f& m)
{
    s << name;
    for (int k = 0; k < 16; ++k)
        s << ' ' << m[k];
    s << '\n';
}

Vector3f Corner(const ParticleSystemVertex& v) { return v.vert; }

ParticleSystemCameraInfo Perspective(float width, float farClip)
{
    ParticleSystemCameraInfo camera;
    camera.farPlaneWorldSpaceLength = width;
    camera.farClip = farClip;
    return camera;
}
} // namespace

TEST(ParticleGeometry, VertexIs52BytesInChannelOrder)
{
    EXPECT_EQ(offsetof(ParticleSystemVertex, vert), 0U);
    EXPECT_EQ(offsetof(ParticleSystemVertex, normal), 12U);
    EXPECT_EQ(offsetof(ParticleSystemVertex, color), 24U);
    EXPECT_EQ(offsetof(ParticleSystemVertex, uv), 28U);
    EXPECT_EQ(offsetof(ParticleSystemVertex, tangent), 36U);
    EXPECT_EQ(sizeof(ParticleSystemVertex), 52U);
}

TEST(ParticleGeometry, EveryBillboardModeMatchesTheNumpyModel)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * unit(rng); };
    std::ostringstream input;
    input.precision(9);
    std::vector<std::vector<ParticleSystemVertex>> results;
    // More particles than one block of the generator, and not a multiple of four.
    const size_t n = 150;
    int caseIndex = 0;
    for (int mode = 0; mode < 4; ++mode)
    {
        for (int variant = 0; variant < 4; ++variant, ++caseIndex)
        {
            GeometryFixture f(n);
            // A camera 20 units from the origin, turned at random, looking at it.
            const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(range(-1, 1), range(-1, 1), range(-1, 1))), range(0.0F, 6.28F));
            Matrix4x4f cameraWorld;
            cameraWorld.SetTRS(RotateVectorByQuat(rotation, Vector3f(0.0F, 0.0F, 20.0F)), rotation, Vector3f(1.0F, 1.0F, 1.0F));
            const Matrix4x4f view = Inverse(cameraWorld);
            Matrix4x4f local = Matrix4x4f::identity;
            if (variant & 1)
                local.SetTRS(Vector3f(range(-2, 2), range(-2, 2), range(-2, 2)),
                             AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), range(0.0F, 3.0F)), Vector3f(1.0F, 1.0F, 1.0F));
            ParticleSystemCameraInfo camera = Perspective(range(20.0F, 200.0F), range(50.0F, 500.0F));
            camera.orthographic = variant == 2;
            camera.velocity = Vector3f(range(-3, 3), range(-3, 3), range(-3, 3));
            ParticleSystemRendererData settings;
            settings.renderMode = mode;
            settings.maxParticleSize = range(0.01F, 0.3F);
            settings.cameraVelocityScale = range(0.0F, 1.0F);
            settings.velocityScale = range(0.0F, 0.5F);
            settings.lengthScale = range(0.5F, 3.0F);
            settings.normalDirection = variant == 3 ? 1.0F : range(0.0F, 1.0F);
            const int tilesX = 1 + int(range(0, 4.99F));
            const int tilesY = 1 + int(range(0, 4.99F));
            const bool useSheet = variant != 0;
            for (size_t i = 0; i < n; ++i)
            {
                f.ps.position[i] = Vector3f(range(-5, 5), range(-5, 5), range(-5, 5));
                f.ps.velocity[i] = Vector3f(range(-4, 4), range(-4, 4), range(-4, 4));
                f.ps.animatedVelocity[i] = Vector3f(range(-1, 1), range(-1, 1), range(-1, 1));
                f.ps.rotation[i] = range(-7.0F, 7.0F);
                if (i == 1 || i == 140) // beyond the fast sine's reduction: the library's path
                    f.ps.rotation[i] = i == 1 ? 9000.25F : -123456.0F;
                f.sizes[i] = range(0.0F, 6.0F);
                f.colors[i] = ColorRGBA32(uint8_t(rng() & 255), uint8_t(rng() & 255), uint8_t(rng() & 255), uint8_t(rng() & 255));
                f.sheets[i] = i == 0 ? 0.99F : range(0.0F, 0.9999F);
            }
            results.push_back(Generate(f, view, local, camera, settings, tilesX, tilesY, useSheet));

            input << "case " << mode << ' ' << (camera.orthographic ? 1 : 0) << ' ' << camera.farPlaneWorldSpaceLength << ' '
                  << camera.farClip << ' ' << camera.velocity.x << ' ' << camera.velocity.y << ' ' << camera.velocity.z << ' '
                  << settings.maxParticleSize << ' ' << settings.cameraVelocityScale << ' ' << settings.velocityScale << ' '
                  << settings.lengthScale << ' ' << settings.normalDirection << ' ' << tilesX << ' ' << tilesY << ' ' << (useSheet ? 1 : 0)
                  << ' ' << n << '\n';
            AppendMatrix(input, "view", view);
            AppendMatrix(input, "local", local);
            for (size_t i = 0; i < n; ++i)
            {
                const Vector3f& p = f.ps.position[i];
                const Vector3f& v = f.ps.velocity[i];
                const Vector3f& a = f.ps.animatedVelocity[i];
                const ColorRGBA32 c = f.colors[i];
                input << p.x << ' ' << p.y << ' ' << p.z << ' ' << v.x << ' ' << v.y << ' ' << v.z << ' ' << a.x << ' ' << a.y << ' ' << a.z
                      << ' ' << f.ps.rotation[i] << ' ' << f.sizes[i] << ' ' << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b) << ' '
                      << int(c.a) << ' ' << f.sheets[i] << '\n';
            }
        }
    }
    const std::string text = input.str();
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/geometry_model.py", "", std::vector<uint8_t>(text.begin(), text.end())));
    std::istringstream lines(run.OutputText());
    for (size_t c = 0; c < results.size(); ++c)
    {
        const int mode = int(c / 4);
        for (size_t k = 0; k < results[c].size(); ++k)
        {
            std::string line;
            ASSERT_TRUE(bool(std::getline(lines, line))) << "case " << c;
            std::istringstream words(line);
            double e[16];
            for (double& x : e)
                words >> x;
            const ParticleSystemVertex& v = results[c][k];
            const float got[16] = {v.vert.x,   v.vert.y,   v.vert.z,       v.normal.x,     v.normal.y,     v.normal.z,
                                   float(v.color.r), float(v.color.g), float(v.color.b), float(v.color.a), v.uv.x, v.uv.y,
                                   v.tangent[0], v.tangent[1], v.tangent[2], v.tangent[3]};
            for (int j = 0; j < 16; ++j)
            {
                const double tolerance = j < 6 ? 2e-4 * std::max(1.0, std::fabs(e[j])) : 1e-5;
                EXPECT_NEAR(got[j], e[j], tolerance) << "mode " << mode << " case " << c << " vertex " << k << " value " << j;
            }
        }
    }
}

TEST(ParticleGeometry, HorizontalBillboardCornersLieAlongTheWorldAxes)
{
    GeometryFixture f(1);
    f.ps.position[0] = Vector3f(1.0F, 2.0F, -10.0F);
    f.sizes[0] = 2.0F;
    ParticleSystemRendererData settings;
    settings.renderMode = kParticleSystemRenderHorizontalBillboard;
    settings.maxParticleSize = 100.0F;
    const std::vector<ParticleSystemVertex> v =
        Generate(f, Matrix4x4f::identity, Matrix4x4f::identity, Perspective(100.0F, 100.0F), settings, 1, 1, false);
    const float d = 1.0F / std::sqrt(2.0F); // h = 1
    const Vector3f expected[4] = {{-d, 0, d}, {d, 0, d}, {d, 0, -d}, {-d, 0, -d}};
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(Corner(v[size_t(k)])[a] - f.ps.position[0][a], expected[k][a], 1e-5) << "vertex " << k << " axis " << a;
}

TEST(ParticleGeometry, BillboardAtRotationZeroIsTheSquareOfItsSize)
{
    GeometryFixture f(1);
    f.ps.position[0] = Vector3f(0.0F, 0.0F, -10.0F);
    f.sizes[0] = 3.0F;
    ParticleSystemRendererData settings;
    settings.maxParticleSize = 100.0F;
    const std::vector<ParticleSystemVertex> v =
        Generate(f, Matrix4x4f::identity, Matrix4x4f::identity, Perspective(100.0F, 100.0F), settings, 1, 1, false);
    const float expected[4][2] = {{-1.5F, 1.5F}, {1.5F, 1.5F}, {1.5F, -1.5F}, {-1.5F, -1.5F}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(v[size_t(k)].vert.x, expected[k][0], 1e-5);
        EXPECT_NEAR(v[size_t(k)].vert.y, expected[k][1], 1e-5);
        EXPECT_FLOAT_EQ(v[size_t(k)].vert.z, -10.0F);
        EXPECT_EQ(v[size_t(k)].uv.x, uv[k][0]);
        EXPECT_EQ(v[size_t(k)].uv.y, uv[k][1]);
        // With the default normal direction every normal faces the camera.
        EXPECT_NEAR(v[size_t(k)].normal.z, 1.0F, 1e-5);
        EXPECT_NEAR(v[size_t(k)].normal.x, 0.0F, 1e-5);
    }
}

TEST(ParticleGeometry, SizeIsLimitedByTheViewWidthAtTheParticlesDepth)
{
    struct Case
    {
        float maxSize;
        float depth;
        float size;
        float width; // expected side of the square
    } cases[] = {
        {0.5F, 10.0F, 1000.0F, 0.5F * 80.0F * 10.0F / 200.0F}, // half the view's width at distance 10
        {0.5F, 40.0F, 1000.0F, 0.5F * 80.0F * 40.0F / 200.0F},
        {0.5F, 10.0F, 1.0F, 1.0F},                             // below the limit: its own size
        {0.0F, 10.0F, 5.0F, 0.0F},                             // no size at all
    };
    for (const Case& c : cases)
    {
        GeometryFixture f(1);
        f.ps.position[0] = Vector3f(0.0F, 0.0F, -c.depth);
        f.sizes[0] = c.size;
        ParticleSystemRendererData settings;
        settings.maxParticleSize = c.maxSize;
        const std::vector<ParticleSystemVertex> v =
            Generate(f, Matrix4x4f::identity, Matrix4x4f::identity, Perspective(80.0F, 200.0F), settings, 1, 1, false);
        EXPECT_NEAR(v[1].vert.x - v[0].vert.x, c.width, 1e-4) << c.maxSize << ' ' << c.depth << ' ' << c.size;
    }
}

TEST(ParticleGeometry, StretchedParticleMovingWithTheCameraHasNoArea)
{
    GeometryFixture f(1);
    f.ps.position[0] = Vector3f(0.5F, 0.0F, -10.0F);
    f.ps.velocity[0] = Vector3f(2.0F, 1.0F, 0.0F);
    ParticleSystemRendererData settings;
    settings.renderMode = kParticleSystemRenderStretched;
    settings.cameraVelocityScale = 1.0F;
    settings.maxParticleSize = 100.0F;
    ParticleSystemCameraInfo camera = Perspective(100.0F, 100.0F);
    camera.velocity = Vector3f(2.0F, 1.0F, 0.0F);
    const std::vector<ParticleSystemVertex> v = Generate(f, Matrix4x4f::identity, Matrix4x4f::identity, camera, settings, 1, 1, false);
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_EQ(v[0].vert[a], v[1].vert[a]);
        EXPECT_EQ(v[2].vert[a], v[3].vert[a]);
    }
}

TEST(ParticleGeometry, StretchedParticleRunsBackAlongItsVelocity)
{
    // Moving along +x at speed 4 with size 1, length scale 2 and velocity scale 0.5: length 2 + 2 = 4.
    GeometryFixture f(1);
    f.ps.position[0] = Vector3f(0.0F, 0.0F, -10.0F);
    f.ps.velocity[0] = Vector3f(4.0F, 0.0F, 0.0F);
    ParticleSystemRendererData settings;
    settings.renderMode = kParticleSystemRenderStretched;
    settings.velocityScale = 0.5F;
    settings.maxParticleSize = 100.0F;
    const std::vector<ParticleSystemVertex> v =
        Generate(f, Matrix4x4f::identity, Matrix4x4f::identity, Perspective(100.0F, 100.0F), settings, 1, 1, false);
    EXPECT_NEAR(v[0].vert.x - v[1].vert.x, 4.0F, 1e-5);
    EXPECT_NEAR(std::fabs(v[0].vert.y - v[3].vert.y), 1.0F, 1e-5); // 2h across the screen-space line
    EXPECT_EQ(v[0].vert.x, v[3].vert.x);
}

TEST(ParticleGeometry, TextureSheetFramesAndTheNextTile)
{
    struct Case
    {
        int tilesX, tilesY;
        float sheet;
        float uL, vB, uL2, vB2, blend;
    } cases[] = {
        {4, 4, 0.99F, 0.75F, 0.0F, 0.0F, -0.25F, 0.84F}, // frame 15; the next frame is a row below the sheet
        {4, 4, 0.5F, 0.0F, 0.25F, 0.25F, 0.25F, 0.0F},   // frame 8
        {4, 4, 0.0F, 0.0F, 0.75F, 0.25F, 0.75F, 0.0F},   // the top-left tile
        {1, 1, 0.3F, 0.0F, 0.0F, 0.0F, -1.0F, 0.3F},     // one tile: the whole texture, blend = position
    };
    for (const Case& c : cases)
    {
        GeometryFixture f(1);
        f.ps.position[0] = Vector3f(0.0F, 0.0F, -10.0F);
        f.sheets[0] = c.sheet;
        ParticleSystemRendererData settings;
        const std::vector<ParticleSystemVertex> v =
            Generate(f, Matrix4x4f::identity, Matrix4x4f::identity, Perspective(100.0F, 100.0F), settings, c.tilesX, c.tilesY, true);
        const float w = 1.0F / float(c.tilesX);
        const float h = 1.0F / float(c.tilesY);
        EXPECT_NEAR(v[0].uv.x, c.uL, 1e-6) << c.sheet;
        EXPECT_NEAR(v[0].uv.y, c.vB + h, 1e-6) << c.sheet;
        EXPECT_NEAR(v[2].uv.x, c.uL + w, 1e-6) << c.sheet;
        EXPECT_NEAR(v[2].uv.y, c.vB, 1e-6) << c.sheet;
        EXPECT_NEAR(v[3].tangent[0], c.uL2, 1e-6) << c.sheet;
        EXPECT_NEAR(v[3].tangent[1], c.vB2, 1e-6) << c.sheet;
        EXPECT_NEAR(v[1].tangent[2], c.blend, 1e-5) << c.sheet;
        EXPECT_EQ(v[1].tangent[3], 0.0F);
    }
}

TEST(ParticleGeometry, RenderModeOutsideTheBillboardsWritesNothingAndReportsIt)
{
    GeometryFixture f(2);
    ParticleSystemGeomConstInputData input;
    ParticleSystemRendererData settings;
    std::vector<ParticleSystemVertex> out(8);
    std::memset(static_cast<void*>(out.data()), 0x5A, out.size() * sizeof(ParticleSystemVertex));
    for (int mode : {4, 5, -1, 1000})
    {
        settings.renderMode = mode;
        EXPECT_FALSE(DrawParticlesInternal(input, settings, Matrix4x4f::identity, Matrix4x4f::identity, f.ps, f.temp, out.data(), 0, 2, mode));
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
    for (size_t i = 0; i < out.size() * sizeof(ParticleSystemVertex); ++i)
        ASSERT_EQ(bytes[i], 0x5A);
}

TEST(ParticleGeometry, SortKeysAreScaledBy40000AndSaturateLow)
{
    GeometryFixture f(4);
    f.ps.position[0] = Vector3f(0.0F, 0.0F, -1.5F);
    f.ps.position[1] = Vector3f(0.0F, 0.0F, -60000.0F); // beyond the int range
    f.ps.position[2] = Vector3f(7.0F, 3.0F, 0.25F);
    f.ps.position[3] = Vector3f(0.0F, 0.0F, -1.5F - 1.0F / 80000.0F);
    ParticleSort records[4];
    ASSERT_EQ(GenerateSortIndices(records, Vector3f(0.0F, 0.0F, 1.0F), f.ps, kParticleSystemSortByDistance), 4U);
    EXPECT_EQ(records[0].key, -60000);
    EXPECT_EQ(records[1].key, INT_MIN);
    EXPECT_EQ(records[2].key, 10000);
    EXPECT_EQ(records[3].key, -60000); // less than 1/40000 deeper: the same key
    f.ps.lifetime[0] = 0.5F;           // age 1.5
    ASSERT_EQ(GenerateSortIndices(records, Vector3f(0.0F, 0.0F, 1.0F), f.ps, kParticleSystemSortOldestFirst), 4U);
    EXPECT_EQ(records[0].key, -60000);
    EXPECT_EQ(records[1].key, -40000);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(records[i].index, i);
}

TEST(ParticleGeometry, SortOrdersParticlesAndTheirFrameValues)
{
    // 300 particles: more than the records kept on the stack.
    for (size_t n : {size_t(7), size_t(300)})
    {
        std::mt19937 rng{uint32_t(n)};
        std::uniform_real_distribution<float> unit(0.0F, 1.0F);
        for (int mode : {kParticleSystemSortByDistance, kParticleSystemSortYoungestFirst, kParticleSystemSortOldestFirst})
        {
            GeometryFixture f(n);
            for (size_t i = 0; i < n; ++i)
            {
                f.ps.position[i] = Vector3f(unit(rng) * 10.0F, unit(rng) * 10.0F, unit(rng) * 10.0F);
                f.ps.lifetime[i] = unit(rng) * 2.0F;
                f.ps.randomSeed[i] = uint32_t(i);
                f.sizes[i] = float(i);
            }
            // A camera turned a quarter about y: its depth axis is the world's x.
            Matrix4x4f view;
            view.SetTRS(Vector3f(0.0F, 0.0F, -3.0F), AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 1.5707964F), Vector3f(1, 1, 1));
            Sort(view, f.ps, ParticleSystemSortMode(mode), &f.temp, true);
            const Vector3f axis(view[2], view[6], view[10]);
            for (size_t i = 0; i < n; ++i)
            {
                // Every particle's values travelled with it.
                EXPECT_EQ(f.sizes[i], float(f.ps.randomSeed[i]));
                if (i == 0)
                    continue;
                const float age0 = f.ps.startLifetime[i - 1] - f.ps.lifetime[i - 1];
                const float age1 = f.ps.startLifetime[i] - f.ps.lifetime[i];
                if (mode == kParticleSystemSortByDistance)
                    EXPECT_LE(Dot(axis, f.ps.position[i - 1]), Dot(axis, f.ps.position[i]) + 1e-4F) << n << ' ' << i;
                else if (mode == kParticleSystemSortYoungestFirst)
                    EXPECT_LE(age0, age1 + 1e-4F) << n << ' ' << i;
                else
                    EXPECT_GE(age0, age1 - 1e-4F) << n << ' ' << i;
            }
            std::vector<bool> seen(n, false);
            for (size_t i = 0; i < n; ++i)
                seen[f.ps.randomSeed[i]] = true;
            for (size_t i = 0; i < n; ++i)
                EXPECT_TRUE(seen[i]);
        }
    }
}
