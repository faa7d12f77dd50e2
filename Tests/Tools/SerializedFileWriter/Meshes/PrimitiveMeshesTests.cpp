// The generated primitive meshes: closed surfaces wound outwards with unit normals that agree with their
// faces, tangents across the normals, unmirrored texture frames, and the sizes the shapes promise.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "Tools/SerializedFileWriter/Meshes/PrimitiveMeshes.h"

namespace
{
// Positions welded on a 1e-4 grid, so that seams and duplicated corners share one key.
typedef std::tuple<long, long, long> WeldedPoint;
WeldedPoint Weld(const Vector3f& p)
{
    return {std::lround(p.x * 1e4F), std::lround(p.y * 1e4F), std::lround(p.z * 1e4F)};
}

Vector3f FaceNormal(const PrimitiveMeshData& mesh, size_t t)
{
    const Vector3f& a = mesh.positions[mesh.triangles[t]];
    const Vector3f& b = mesh.positions[mesh.triangles[t + 1]];
    const Vector3f& c = mesh.positions[mesh.triangles[t + 2]];
    return Normalize(Cross(b - a, c - a));
}

// Twice the signed area of the triangle's texture coordinates.
float UVArea(const PrimitiveMeshData& mesh, size_t t)
{
    const Vector2f& a = mesh.uvs[mesh.triangles[t]];
    const Vector2f& b = mesh.uvs[mesh.triangles[t + 1]];
    const Vector2f& c = mesh.uvs[mesh.triangles[t + 2]];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
} // namespace

TEST(PrimitiveMeshes, ShapesAreWoundOutwardsWithConsistentFrames)
{
    const struct
    {
        PrimitiveShape shape;
        const char* name;
        bool closed;
        Vector3f halfSize;  // the largest |x|, |y|, |z| of the positions
        int vertexCount;    // 0: not pinned
        Vector3f facing;    // open shapes: the normal of every face
    } kCases[] = {
        {PrimitiveShape::Sphere, "Sphere", true, {0.5F, 0.5F, 0.5F}, 0, {}},
        {PrimitiveShape::Capsule, "Capsule", true, {0.5F, 1.0F, 0.5F}, 0, {}},
        {PrimitiveShape::Cylinder, "Cylinder", true, {0.5F, 1.0F, 0.5F}, 0, {}},
        {PrimitiveShape::Cube, "Cube", true, {0.5F, 0.5F, 0.5F}, 24, {}},
        {PrimitiveShape::Plane, "Plane", false, {5.0F, 0.0F, 5.0F}, 121, {0, 1, 0}},
        {PrimitiveShape::Quad, "Quad", false, {0.5F, 0.5F, 0.0F}, 4, {0, 0, -1}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, GetPrimitiveShapeName(c.shape));
        const PrimitiveMeshData mesh = BuildPrimitiveMeshData(c.shape);
        const size_t n = mesh.positions.size();
        ASSERT_EQ(n, mesh.normals.size());
        ASSERT_EQ(n, mesh.uvs.size());
        ASSERT_EQ(n, mesh.tangents.size());
        ASSERT_FALSE(mesh.triangles.empty());
        ASSERT_EQ(0u, mesh.triangles.size() % 3);
        if (c.vertexCount != 0)
        {
            EXPECT_EQ(size_t(c.vertexCount), n);
        }

        Vector3f reach(0, 0, 0);
        for (size_t v = 0; v < n; ++v)
        {
            const Vector3f& p = mesh.positions[v];
            reach = Vector3f(std::max(reach.x, std::fabs(p.x)), std::max(reach.y, std::fabs(p.y)), std::max(reach.z, std::fabs(p.z)));
            EXPECT_NEAR(1.0F, Magnitude(mesh.normals[v]), 1e-4F) << v;
            const Vector4f& t = mesh.tangents[v];
            EXPECT_NEAR(1.0F, Magnitude(Vector3f(t.x, t.y, t.z)), 1e-4F) << v;
            EXPECT_NEAR(0.0F, Dot(Vector3f(t.x, t.y, t.z), mesh.normals[v]), 1e-3F) << v;
            EXPECT_EQ(1.0F, std::fabs(t.w)) << v;
            EXPECT_TRUE(mesh.uvs[v].x >= 0.0F && mesh.uvs[v].x <= 1.0F && mesh.uvs[v].y >= 0.0F && mesh.uvs[v].y <= 1.0F) << v;
        }
        EXPECT_NEAR(c.halfSize.x, reach.x, 1e-4F);
        EXPECT_NEAR(c.halfSize.y, reach.y, 1e-4F);
        EXPECT_NEAR(c.halfSize.z, reach.z, 1e-4F);

        // Every directed edge of a closed surface is met once in the other direction.
        std::map<std::pair<WeldedPoint, WeldedPoint>, int> edges;
        int uvSign = 0;
        for (size_t t = 0; t < mesh.triangles.size(); t += 3)
        {
            const Vector3f face = FaceNormal(mesh, t);
            const Vector3f centroid =
                (mesh.positions[mesh.triangles[t]] + mesh.positions[mesh.triangles[t + 1]] + mesh.positions[mesh.triangles[t + 2]]) / 3.0F;
            if (c.closed)
                EXPECT_GT(Dot(face, centroid), 0.0F) << "triangle " << t / 3 << " faces inwards";
            else
                EXPECT_NEAR(1.0F, Dot(face, c.facing), 1e-4F) << t / 3;
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_GT(Dot(face, mesh.normals[mesh.triangles[t + k]]), 0.0F) << "triangle " << t / 3;
                const WeldedPoint from = Weld(mesh.positions[mesh.triangles[t + k]]);
                const WeldedPoint to = Weld(mesh.positions[mesh.triangles[t + (k + 1) % 3]]);
                if (from != to)
                    ++edges[{from, to}];
            }
            // A mirrored face would flip the sign of its texture area.
            const float area = UVArea(mesh, t);
            if (std::fabs(area) > 1e-7F)
            {
                const int sign = area > 0.0F ? 1 : -1;
                if (uvSign == 0)
                    uvSign = sign;
                EXPECT_EQ(uvSign, sign) << "triangle " << t / 3 << " has a mirrored texture";
            }
        }
        if (c.closed)
            for (const auto& [edge, count] : edges)
            {
                const auto back = edges.find({edge.second, edge.first});
                ASSERT_NE(edges.end(), back) << "an open edge";
                EXPECT_EQ(count, back->second);
            }
    }
}

TEST(PrimitiveMeshes, ShapeNamesAreFoundInLowerCase)
{
    PrimitiveShape shape = PrimitiveShape::Count;
    EXPECT_TRUE(FindPrimitiveShape("capsule", shape));
    EXPECT_EQ(PrimitiveShape::Capsule, shape);
    EXPECT_FALSE(FindPrimitiveShape("Capsule", shape));
    EXPECT_FALSE(FindPrimitiveShape("torus", shape));
}
