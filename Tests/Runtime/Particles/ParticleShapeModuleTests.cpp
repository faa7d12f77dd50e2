// The shape module: 20,000 placements per shape against the intended distributions (scipy.stats in
// shape_model.py), the exact cases of the shapes, the emitting mesh's cache, and the estimated bounds
// containing every emitted position and its travel.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const size_t kEmissions = 20000;

struct ShapeRun
{
    ParticleSystemParticles ps;
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
};

// n particles at the emitter heading +z at speed 1, white, shaped by the module.
void Emit(ShapeModule& shape, ShapeRun& run, size_t n, const Matrix4x4f& emitter = Matrix4x4f())
{
    run.ps.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        run.ps.position[i] = emitter.GetPosition();
        run.ps.velocity[i] = emitter.GetAxisZ();
        run.ps.color[i] = ColorRGBA32(200, 100, 50, 255);
    }
    shape.Start(run.ro, run.state, run.ps, emitter, 0, 0.0F);
}

std::string Lines(const ParticleSystemParticles& ps)
{
    std::string out;
    char line[160];
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f p = ps.position[i], d = ps.velocity[i];
        std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g\n", p.x, p.y, p.z, d.x, d.y, d.z);
        out += line;
    }
    return out;
}

// A case of the model: its name and settings, then its particles.
std::string ModelCase(const std::string& head, const ParticleSystemParticles& ps)
{
    return head + "\n" + Lines(ps);
}

// Checks the cases in one run of the model (a failure names its case).
::testing::AssertionResult ModelCases(const std::string& text)
{
    PythonScriptRun run;
    ::testing::AssertionResult result =
        run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/shape_model.py", "", std::vector<uint8_t>(text.begin(), text.end()));
    if (!result)
        return result << run.OutputText();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Model(const std::string& head, const ParticleSystemParticles& ps)
{
    return ModelCases(ModelCase(head, ps));
}

ShapeModule MakeShape(int type, float radius = 2.0F, float angle = 25.0F, float length = 5.0F)
{
    ShapeModule shape;
    shape.type = type;
    shape.radius = radius;
    shape.angle = angle;
    shape.length = length;
    shape.GetRandom().SetSeed(1234);
    return shape;
}

Mesh* MakeMesh(const std::vector<Vector3f>& vertices, const std::vector<Vector3f>& normals, const std::vector<uint16_t>& indices,
               int topology = 0, const std::vector<ColorRGBA32>& colors = {})
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(vertices.data(), int(vertices.size()));
    if (!normals.empty())
        mesh->SetNormals(normals.data(), int(normals.size()));
    if (!colors.empty())
        mesh->SetColors(colors.data(), int(colors.size()));
    mesh->SetIndices(indices.data(), int(indices.size()), 0, topology);
    return mesh;
}

// Every offset and its travel at the start speed range inside the estimated bounds.
void ExpectInsideBounds(const ShapeModule& shape, const ShapeRun& run, float travel)
{
    MinMaxAABB box;
    shape.CalculateProceduralBounds(box, run.state.emitterScale, Vector2f(travel, travel));
    const float eps = 1e-4F;
    for (size_t i = 0; i < run.ps.array_size(); ++i)
    {
        const Vector3f p = run.ps.position[i];
        const Vector3f q = p + run.ps.velocity[i] * travel;
        for (const Vector3f& v : {p, q})
            for (int a = 0; a < 3; ++a)
            {
                ASSERT_GE(v[a], box.m_Min[a] - eps) << "type " << shape.type << " particle " << i << " axis " << a;
                ASSERT_LE(v[a], box.m_Max[a] + eps) << "type " << shape.type << " particle " << i << " axis " << a;
            }
    }
}
} // namespace

TEST(ParticleShapeModule, PlacementsFollowTheIntendedDistributions)
{
    struct Case
    {
        int type;
        float angle;
        const char* name;
    };
    const Case cases[] = {{0, 25, "sphere"},     {1, 25, "shell"},   {2, 25, "hemisphere"}, {3, 25, "hemishell"},
                          {4, 0, "cone"},        {4, 25, "cone"},    {4, 90, "cone"},       {7, 0, "edge"},
                          {7, 90, "edge"},       {8, 0, "volume"},   {8, 90, "volume"},     {9, 0, "volumeshell"},
                          {9, 90, "volumeshell"}};
    std::string models;
    for (const Case& c : cases)
    {
        ShapeModule shape = MakeShape(c.type, 2.0F, c.angle, 5.0F);
        ShapeRun run;
        Emit(shape, run, kEmissions);
        char head[96];
        if (c.type <= 3)
            std::snprintf(head, sizeof(head), "%s 2", c.name);
        else if (c.type == 4 || c.type == 7)
            std::snprintf(head, sizeof(head), "%s 2 %g", c.name, c.angle);
        else
            std::snprintf(head, sizeof(head), "%s 2 %g 5", c.name, c.angle);
        models += ModelCase(head, run.ps);
        ExpectInsideBounds(shape, run, 0.0F);
        ExpectInsideBounds(shape, run, 3.0F);
    }

    ShapeModule box = MakeShape(5);
    box.boxX = 2.0F;
    box.boxY = 4.0F;
    box.boxZ = 6.0F;
    ShapeRun run;
    Emit(box, run, kEmissions);
    models += ModelCase("box 2 4 6", run.ps);
    ExpectInsideBounds(box, run, 3.0F);

    // A box (2, 0, 0) is a line along x.
    box.boxY = box.boxZ = 0.0F;
    Emit(box, run, kEmissions);
    models += ModelCase("box 2 0 0", run.ps);
    EXPECT_TRUE(ModelCases(models));
}

TEST(ParticleShapeModule, RandomDirectionSpreadsUniformlyAndTheConeDrawsItsOwn)
{
    // Sphere-like shapes get a uniform direction from two more draws; the positions keep their law.
    ShapeModule box = MakeShape(5);
    box.randomDirection = true;
    ShapeRun run;
    Emit(box, run, kEmissions);
    PythonScriptRun py;
    std::string text = "sphere 1\n";
    char line[128];
    for (size_t i = 0; i < run.ps.array_size(); ++i)
    {
        const Vector3f d = run.ps.velocity[i];
        std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g\n", d.x, d.y, d.z, d.x, d.y, d.z);
        text += line;
    }
    // The directions, read as points of a unit shell, are uniform on the sphere.
    text.replace(0, 6, "shell");
    EXPECT_TRUE(py.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/shape_model.py", "", std::vector<uint8_t>(text.begin(), text.end())))
        << py.OutputText();
    ExpectInsideBounds(box, run, 3.0F);

    // A cone with random direction draws a second disc point: the direction no longer follows the position.
    ShapeModule cone = MakeShape(4, 2.0F, 30.0F);
    cone.randomDirection = true;
    Emit(cone, run, 2000);
    size_t apart = 0;
    for (size_t i = 0; i < run.ps.array_size(); ++i)
    {
        const Vector3f p = run.ps.position[i] / 2.0F;
        const Vector3f d = run.ps.velocity[i];
        const float s = std::sin(30.0F / 360.0F * 2.0F * 3.14159265F);
        EXPECT_LE(std::hypot(d.x, d.y), s + 1e-5F);
        if (std::fabs(d.x - NormalizeSafe(Vector3f(p.x * s, p.y * s, 0.866025F)).x) > 1e-3F)
            ++apart;
    }
    EXPECT_GT(apart, 1500U);
    ExpectInsideBounds(cone, run, 3.0F);
}

TEST(ParticleShapeModule, ScaleMirrorsOffsetsButNeverDirectionsOrSpeed)
{
    ShapeModule a = MakeShape(0);
    ShapeModule b = MakeShape(0);
    ShapeRun ra, rb;
    rb.state.emitterScale = Vector3f(-1.0F, 2.0F, 1.0F);
    Emit(a, ra, 500);
    Emit(b, rb, 500);
    for (size_t i = 0; i < 500; ++i)
    {
        EXPECT_EQ(rb.ps.position[i].x, -ra.ps.position[i].x);
        EXPECT_EQ(rb.ps.position[i].y, 2.0F * ra.ps.position[i].y);
        EXPECT_EQ(rb.ps.velocity[i], ra.ps.velocity[i]);
    }
    // The emitter matrix turns offsets and directions but its translation never adds to the offset.
    ShapeModule c = MakeShape(5);
    c.boxX = c.boxY = c.boxZ = 0.0F;
    ShapeRun rc;
    Matrix4x4f emitter;
    emitter.SetTRS(Vector3f(5.0F, 0.0F, 0.0F), AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 1.5707964F), Vector3f(1.0F, 1.0F, 1.0F));
    Emit(c, rc, 3, emitter);
    EXPECT_NEAR(rc.ps.position[0].x, 5.0F, 1e-6F);
    EXPECT_NEAR(rc.ps.velocity[0].x, 1.0F, 1e-6F);
    EXPECT_NEAR(rc.ps.velocity[0].z, 0.0F, 1e-6F);
}

TEST(ParticleShapeModule, ConsistencyClampsAndTheOldConeSpreads)
{
    ShapeModule shape;
    shape.type = 12;
    shape.placementMode = -1;
    shape.angle = -5.0F;
    shape.radius = 0.0F;
    shape.length = -1.0F;
    shape.boxX = -2.0F;
    shape.CheckConsistency();
    EXPECT_EQ(shape.type, 9);
    EXPECT_EQ(shape.placementMode, 0);
    EXPECT_EQ(shape.angle, 0.0F);
    EXPECT_EQ(shape.radius, 0.01F);
    EXPECT_EQ(shape.length, 0.0F);
    EXPECT_EQ(shape.boxX, 0.0F);
    shape.angle = 120.0F;
    shape.CheckConsistency();
    EXPECT_EQ(shape.angle, 90.0F);
}

TEST(ParticleShapeModule, MeshVerticesTrianglesAndEdges)
{
    // Vertex mode: positions are the vertices, directions their normals, the choice uniform; with three
    // vertices the choice is the draw modulo 3.
    const std::vector<Vector3f> v = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    const std::vector<Vector3f> n = {{1, 1, 0}, {0, 0, 1}, {0, -1, 0}};
    Mesh* mesh = MakeMesh(v, n, {0, 1, 2});
    ShapeModule shape = MakeShape(6);
    shape.placementMode = 0;
    shape.DidModifyMeshData(mesh);
    ASSERT_EQ(shape.GetMeshVertexCount(), 3U);
    ShapeRun run;
    Rand draws(1234);
    Emit(shape, run, kEmissions);
    for (size_t i = 0; i < 50; ++i)
        EXPECT_EQ(run.ps.position[i], v[draws.Get() % 3U]) << i;
    std::string head = "vertices";
    for (size_t i = 0; i < 3; ++i)
    {
        char g[96];
        std::snprintf(g, sizeof(g), " %g %g %g %g %g %g", v[i].x, v[i].y, v[i].z, n[i].x, n[i].y, n[i].z);
        head += g;
    }
    EXPECT_TRUE(Model(head, run.ps));
    // No colour channel: the start colours stay as they were.
    EXPECT_EQ(run.ps.color[0], ColorRGBA32(200, 100, 50, 255));

    // Three triangles in planes z = 0, 1, 2 with legs 1, 2 and 3: areas 1 : 4 : 9.
    std::vector<Vector3f> tv, tn;
    std::vector<uint16_t> ti;
    const float legs[3] = {1.0F, 2.0F, 3.0F};
    for (int k = 0; k < 3; ++k)
    {
        const float a = legs[k], z = float(k);
        for (const Vector3f& p : {Vector3f(0, 0, z), Vector3f(a, 0, z), Vector3f(0, a, z)})
        {
            ti.push_back(uint16_t(tv.size()));
            tv.push_back(p);
            tn.push_back(Vector3f(0, 0, 1));
        }
    }
    Mesh* triangles = MakeMesh(tv, tn, ti);
    shape.DidModifyMeshData(triangles);
    ASSERT_EQ(shape.GetMeshTriangleCount(), 3U);
    EXPECT_FLOAT_EQ(shape.GetMeshTotalArea(), 7.0F);
    EXPECT_FLOAT_EQ(shape.GetMeshTriangles()[0].area, 4.5F) << "largest first";
    for (int mode = 1; mode <= 2; ++mode)
    {
        shape.placementMode = mode;
        Emit(shape, run, kEmissions);
        EXPECT_TRUE(Model(mode == 2 ? "triangles 1 0 2 1 3 2" : "edges 1 0 2 1 3 2", run.ps)) << mode;
        ExpectInsideBounds(shape, run, 0.0F);
    }

    // Mesh colours multiply the start colour: (old × (mesh + 1)) >> 8.
    Mesh* coloured = MakeMesh(v, n, {0, 1, 2}, 0, {ColorRGBA32(255, 0, 128, 255), ColorRGBA32(255, 0, 128, 255), ColorRGBA32(255, 0, 128, 255)});
    shape.placementMode = 0;
    shape.DidModifyMeshData(coloured);
    Emit(shape, run, 4);
    EXPECT_EQ(run.ps.color[0], ColorRGBA32(200, 0, (50 * 129) >> 8, 255));

    // A strip is turned into triangles first; a first submesh of another topology emits nothing.
    Mesh* strip = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {}, {0, 1, 2, 3}, 1);
    shape.DidModifyMeshData(strip);
    EXPECT_EQ(shape.GetMeshTriangleCount(), 2U);
    EXPECT_FLOAT_EQ(shape.GetMeshTotalArea(), 1.0F);
    Mesh* lines = MakeMesh(v, n, {0, 1, 1, 2}, 5);
    shape.DidModifyMeshData(lines);
    EXPECT_EQ(shape.GetCachedMesh(), nullptr);
    Emit(shape, run, 4);
    EXPECT_EQ(run.ps.position[0], Vector3f(0, 0, 0));
    EXPECT_EQ(run.ps.velocity[0], Vector3f(0, 0, 1));

    // Deleted: the reference is forgotten and nothing is shaped.
    shape.DidModifyMeshData(mesh);
    shape.DidDeleteMesh();
    Emit(shape, run, 4);
    EXPECT_EQ(run.ps.position[0], Vector3f(0, 0, 0));
    for (Mesh* m : {mesh, triangles, coloured, strip, lines})
        DestroySingleObject(m);
}

TEST(ParticleShapeModule, ShapingFindsTheTriangleGetPositionMeshWalksTo)
{
    // A fan of 400 triangles of random areas, with runs of equal and of zero areas (collinear corners),
    // and the same fan with one NaN corner (every particle on the largest triangle).
    Rand layout(5);
    std::vector<Vector3f> vertices = {Vector3f(0, 0, 0)};
    std::vector<uint16_t> indices;
    for (int k = 0; k < 400; ++k)
    {
        const float reach = k % 7 == 0 ? 2.0F : 0.1F + 3.0F * layout.GetFloat();
        const float height = k % 11 == 0 ? 0.0F : layout.GetFloat();
        indices.insert(indices.end(), {0, uint16_t(vertices.size()), uint16_t(vertices.size() + 1)});
        vertices.push_back(Vector3f(reach, 0.0F, float(k)));
        vertices.push_back(Vector3f(reach, height, float(k)));
    }
    std::vector<Vector3f> damaged = vertices;
    damaged[301].y = std::nanf("");
    for (const std::vector<Vector3f>* corners : {&vertices, &damaged})
        for (int mode = 1; mode <= 2; ++mode)
        {
            Mesh* mesh = MakeMesh(*corners, {}, indices, 0, std::vector<ColorRGBA32>(corners->size(), ColorRGBA32(90, 180, 30, 255)));
            ShapeModule shape = MakeShape(6);
            shape.placementMode = mode;
            shape.DidModifyMeshData(mesh);
            ASSERT_EQ(shape.GetMeshTriangleCount(), 400U);
            ShapeRun run;
            Rand draws = shape.GetRandom();
            Emit(shape, run, 5000);
            const std::string what = std::string(corners == &damaged ? "NaN corner, " : "") + (mode == 1 ? "edges" : "triangles");
            ShapeRun walked;
            walked.ps.array_resize(1);
            std::vector<ParticleSystemEmitterMeshVertex> cache(corners->size());
            for (size_t i = 0; i < corners->size(); ++i)
                cache[i] = ParticleSystemEmitterMeshVertex{(*corners)[i], Vector3f(0, 0, 0), ColorRGBA32(90, 180, 30, 255)};
            for (size_t i = 0; i < run.ps.array_size(); ++i)
            {
                Vector3f p, d;
                ColorRGBA32 c;
                GetPositionMesh(p, d, c, cache.data(), cache.size(), shape.GetMeshTriangles(), 400, shape.GetMeshTotalArea(), draws, mode == 1);
                walked.ps.position[0] = Vector3f(0, 0, 0);
                walked.ps.velocity[0] = Vector3f(0, 0, 1);
                EmitterStoreData(Matrix4x4f::identity, Vector3f(1, 1, 1), walked.ps, 0, p, d, draws, false);
                const Vector3f got = run.ps.position[i], expected = walked.ps.position[0];
                ASSERT_TRUE(std::memcmp(&got, &expected, sizeof(got)) == 0) << what << " particle " << i;
                ASSERT_EQ(run.ps.color[i], ColorRGBA32((200 * (c.r + 1)) >> 8, (100 * (c.g + 1)) >> 8, (50 * (c.b + 1)) >> 8, 255)) << what << i;
            }
            DestroySingleObject(mesh);
        }
}

TEST(ParticleShapeModule, EdgeWeightsReachAllThreeEdges)
{
    Rand rand(7);
    int zero[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i)
    {
        const Vector3f w = RandomBarycentricCoordEdge(rand);
        EXPECT_NEAR(w.x + w.y + w.z, 1.0F, 1e-5F);
        for (int a = 0; a < 3; ++a)
            if (w[a] == 0.0F)
                ++zero[a];
    }
    for (int a = 0; a < 3; ++a)
        EXPECT_GT(zero[a], 850) << a;
}
