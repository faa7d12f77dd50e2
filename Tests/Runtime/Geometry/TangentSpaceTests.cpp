#include "Runtime/Geometry/TangentSpaceCalculation.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

struct TangentFixture
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<Vector3f> normals;
    std::vector<uint32_t> indices;
    std::vector<Matrix3x3f> frames;

    void Run()
    {
        frames.assign(positions.size(), Matrix3x3f::zero);
        CreateTangentSpaceTangents(positions.data(), uvs.data(), normals.data(), frames.data(), uint32_t(positions.size()),
            indices.data(), uint32_t(indices.size() / 3));
    }
    Vector3f Tangent(int v) const { return frames[v].GetColumn(0); }
    Vector3f Binormal(int v) const { return frames[v].GetColumn(1); }
    Vector3f Normal(int v) const { return frames[v].GetColumn(2); }
};

TEST(TangentSpace, TangentFollowsUAndBinormalV)
{
    TangentFixture f;
    f.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    f.uvs = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    f.normals = {Vector3f::zAxis, Vector3f::zAxis, Vector3f::zAxis};
    f.indices = {0, 1, 2};
    f.Run();
    for (int v = 0; v < 3; ++v)
    {
        ExpectVectorNear(f.Tangent(v), Vector3f::xAxis, 1e-6F);
        ExpectVectorNear(f.Binormal(v), Vector3f::yAxis, 1e-6F);
        EXPECT_EQ(f.Normal(v), Vector3f::zAxis);
    }

    // Texture coordinates scaled and rotated a quarter turn: u runs along +y, v along -x.
    f.uvs = {Vector2f(0, 0), Vector2f(0, -2), Vector2f(2, 0)};
    f.Run();
    ExpectVectorNear(f.Tangent(0), Vector3f::yAxis, 1e-6F);
    ExpectVectorNear(f.Binormal(0), -Vector3f::xAxis, 1e-6F);

    // Mirrored u: the tangent points along -e1.
    f.uvs = {Vector2f(1, 0), Vector2f(0, 0), Vector2f(1, 1)};
    f.Run();
    ExpectVectorNear(f.Tangent(0), -Vector3f::xAxis, 1e-6F);
    ExpectVectorNear(f.Binormal(0), Vector3f::yAxis, 1e-6F);
}

TEST(TangentSpace, DegenerateTrianglesAndFallbacks)
{
    TangentFixture f;
    // Triangle 0 has collinear texture coordinates and is skipped; vertex 3 is used only by it.
    // Triangle 1 has collinear positions but proper texture coordinates and contributes nothing.
    f.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)};
    f.uvs = {Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 2), Vector2f(3, 3), Vector2f(1, 0), Vector2f(0, 1)};
    f.normals = std::vector<Vector3f>(6, Vector3f::zAxis);
    f.indices = {0, 1, 3, 0, 4, 5, 0, 1, 99};
    f.Run();
    // Binormal: NormalizeRobust of zero is (0, 1, 0); tangent: (0, 1, 0) x n normalised.
    ExpectVectorNear(f.Binormal(3), Vector3f::yAxis, 0.0F);
    ExpectVectorNear(f.Tangent(3), Normalize(Cross(Vector3f::yAxis, Vector3f::zAxis)), 1e-6F);
    for (int v = 0; v < 6; ++v)
        EXPECT_TRUE(IsFinite(f.Tangent(v)) && IsFinite(f.Binormal(v))) << v;
}

TEST(TangentSpace, OppositeTangentsFallBackToCross)
{
    // Two triangles sharing vertex 0 with u running in opposite directions along x.
    TangentFixture f;
    f.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)};
    f.uvs = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 0), Vector2f(0, 1)};
    f.normals = std::vector<Vector3f>(5, Vector3f::zAxis);
    f.indices = {0, 1, 2, 0, 3, 4};
    f.Run();
    ExpectVectorNear(f.Binormal(0), Vector3f::yAxis, 1e-6F);
    ExpectVectorNear(f.Tangent(0), Cross(Vector3f::yAxis, Vector3f::zAxis), 1e-6F);
}
