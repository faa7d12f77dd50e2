#include "Tools/SerializedFileWriter/Meshes/PrimitiveMeshes.h"

#include <cctype>
#include <cmath>

#include "Runtime/Mesh/Mesh.h"

namespace
{
const float kPi = 3.14159265358979323846F;
const int kSegments = 24;
const int kSphereRings = 16;
const int kCapsuleHemisphereRings = 8;

const char* const kShapeNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
static_assert(sizeof(kShapeNames) / sizeof(kShapeNames[0]) == size_t(PrimitiveShape::Count), "one name per shape");

class Builder
{
public:
    explicit Builder(PrimitiveMeshData& data) : m_Data(data) {}

    uint16_t Vertex(const Vector3f& position, const Vector3f& normal, const Vector2f& uv)
    {
        m_Data.positions.push_back(position);
        m_Data.normals.push_back(normal);
        m_Data.uvs.push_back(uv);
        return uint16_t(m_Data.positions.size() - 1);
    }

    // Adds the triangle wound outwards (along its vertices' normals); a triangle without area is left out.
    void Triangle(uint16_t a, uint16_t b, uint16_t c)
    {
        const std::vector<Vector3f>& p = m_Data.positions;
        const Vector3f cross = Cross(p[b] - p[a], p[c] - p[a]);
        if (SqrMagnitude(cross) < 1e-12F)
            return;
        const Vector3f normal = m_Data.normals[a] + m_Data.normals[b] + m_Data.normals[c];
        if (Dot(cross, normal) < 0.0F)
            std::swap(b, c);
        m_Data.triangles.insert(m_Data.triangles.end(), {a, b, c});
    }

    // Two triangles over the corners of a quad given around its edge.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // A surface of revolution around y: rings of (radius, height, normal in the radial plane (r, y)),
    // kSegments + 1 vertices each (the seam at the back is doubled for its u of 0 and 1). u runs around,
    // the ring's own v up the profile.
    void Revolve(const std::vector<Vector2f>& profile, const std::vector<Vector2f>& profileNormals, const std::vector<float>& vs)
    {
        const uint16_t first = uint16_t(m_Data.positions.size());
        for (size_t ring = 0; ring < profile.size(); ++ring)
            for (int s = 0; s <= kSegments; ++s)
            {
                // From the back round through the front (-z) and back: u = 0.5 faces -z.
                const float phi = -kPi + 2.0F * kPi * float(s) / float(kSegments);
                const Vector3f radial(std::sin(phi), 0.0F, -std::cos(phi));
                const Vector2f& p = profile[ring];
                const Vector2f& n = profileNormals[ring];
                Vertex(radial * p.x + Vector3f(0.0F, p.y, 0.0F), Normalize(radial * n.x + Vector3f(0.0F, n.y, 0.0F)),
                       Vector2f(float(s) / float(kSegments), vs[ring]));
            }
        const int stride = kSegments + 1;
        for (size_t ring = 0; ring + 1 < profile.size(); ++ring)
            for (int s = 0; s < kSegments; ++s)
            {
                const uint16_t a = uint16_t(first + ring * stride + s);
                const uint16_t b = uint16_t(a + 1);
                const uint16_t c = uint16_t(b + stride);
                const uint16_t d = uint16_t(a + stride);
                Quad(a, b, c, d);
            }
    }

    // A flat disc at height y facing up or down.
    void Cap(float radius, float y, bool up)
    {
        const Vector3f normal(0.0F, up ? 1.0F : -1.0F, 0.0F);
        // Seen from outside, v runs to +z on the top cap and to -z on the bottom one.
        const float vSign = up ? 1.0F : -1.0F;
        const uint16_t centre = Vertex(Vector3f(0.0F, y, 0.0F), normal, Vector2f(0.5F, 0.5F));
        const uint16_t first = uint16_t(m_Data.positions.size());
        for (int s = 0; s < kSegments; ++s)
        {
            // The rim lies exactly on the side's ring (same angles, same arithmetic).
            const float phi = -kPi + 2.0F * kPi * float(s) / float(kSegments);
            const Vector3f radial(std::sin(phi), 0.0F, -std::cos(phi));
            const Vector3f p = radial * radius + Vector3f(0.0F, y, 0.0F);
            Vertex(p, normal, Vector2f(p.x / (2.0F * radius) + 0.5F, vSign * p.z / (2.0F * radius) + 0.5F));
        }
        for (int s = 0; s < kSegments; ++s)
            Triangle(centre, uint16_t(first + s), uint16_t(first + (s + 1) % kSegments));
    }

    // Tangents along increasing u, orthogonal to the normal; w = 1 when normal x tangent runs along
    // increasing v, else -1.
    void ComputeTangents()
    {
        const size_t count = m_Data.positions.size();
        std::vector<Vector3f> sdir(count, Vector3f(0.0F, 0.0F, 0.0F)), tdir(count, Vector3f(0.0F, 0.0F, 0.0F));
        const std::vector<uint16_t>& t = m_Data.triangles;
        for (size_t i = 0; i + 2 < t.size(); i += 3)
        {
            const uint16_t a = t[i], b = t[i + 1], c = t[i + 2];
            const Vector3f e1 = m_Data.positions[b] - m_Data.positions[a], e2 = m_Data.positions[c] - m_Data.positions[a];
            const Vector2f w1 = m_Data.uvs[b] - m_Data.uvs[a], w2 = m_Data.uvs[c] - m_Data.uvs[a];
            const float det = w1.x * w2.y - w2.x * w1.y;
            if (std::fabs(det) < 1e-12F)
                continue;
            const float r = 1.0F / det;
            const Vector3f s = (e1 * w2.y - e2 * w1.y) * r;
            const Vector3f u = (e2 * w1.x - e1 * w2.x) * r;
            for (uint16_t v : {a, b, c})
            {
                sdir[v] += s;
                tdir[v] += u;
            }
        }
        m_Data.tangents.resize(count);
        for (size_t v = 0; v < count; ++v)
        {
            const Vector3f& n = m_Data.normals[v];
            Vector3f tangent = sdir[v] - n * Dot(n, sdir[v]);
            if (SqrMagnitude(tangent) < 1e-12F)
            {
                // A pole: any direction across the normal.
                tangent = std::fabs(n.x) < 0.9F ? Cross(n, Vector3f(1.0F, 0.0F, 0.0F)) : Cross(n, Vector3f(0.0F, 1.0F, 0.0F));
                tangent = Cross(tangent, n);
            }
            tangent = Normalize(tangent);
            const float w = Dot(Cross(n, tangent), tdir[v]) < 0.0F ? -1.0F : 1.0F;
            m_Data.tangents[v] = Vector4f(tangent.x, tangent.y, tangent.z, w);
        }
    }

private:
    PrimitiveMeshData& m_Data;
};

void BuildCube(Builder& builder)
{
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& n : normals)
    {
        // v up on the sides, towards +z or -z on top and bottom; u = n x v runs to the right seen from outside.
        const Vector3f v = std::fabs(n.y) > 0.5F ? Vector3f(0.0F, 0.0F, n.y) : Vector3f(0.0F, 1.0F, 0.0F);
        const Vector3f u = Cross(n, v);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        uint16_t index[4];
        for (int c = 0; c < 4; ++c)
            index[c] = builder.Vertex((n + u * corners[c][0] + v * corners[c][1]) * 0.5F, n,
                                      Vector2f((corners[c][0] + 1.0F) * 0.5F, (corners[c][1] + 1.0F) * 0.5F));
        builder.Quad(index[0], index[1], index[2], index[3]);
    }
}

void BuildSphere(Builder& builder)
{
    std::vector<Vector2f> profile, normals;
    std::vector<float> vs;
    for (int ring = 0; ring <= kSphereRings; ++ring)
    {
        const float theta = kPi * float(ring) / float(kSphereRings);
        const Vector2f n(std::sin(theta), -std::cos(theta));
        profile.push_back(n * 0.5F);
        normals.push_back(n);
        vs.push_back(float(ring) / float(kSphereRings));
    }
    builder.Revolve(profile, normals, vs);
}

void BuildCapsule(Builder& builder)
{
    // Bottom hemisphere round y = -0.5, top round y = 0.5; v follows the length of the profile.
    std::vector<Vector2f> profile, normals;
    std::vector<float> vs;
    const float radius = 0.5F;
    const float length = 1.0F + kPi * radius;
    for (int ring = 0; ring <= kCapsuleHemisphereRings; ++ring)
    {
        const float theta = 0.5F * kPi * float(ring) / float(kCapsuleHemisphereRings);
        const Vector2f n(std::sin(theta), -std::cos(theta));
        profile.push_back(Vector2f(n.x * radius, -0.5F + n.y * radius));
        normals.push_back(n);
        vs.push_back(theta * radius / length);
    }
    for (int ring = 0; ring <= kCapsuleHemisphereRings; ++ring)
    {
        const float theta = 0.5F * kPi + 0.5F * kPi * float(ring) / float(kCapsuleHemisphereRings);
        const Vector2f n(std::sin(theta), -std::cos(theta));
        profile.push_back(Vector2f(n.x * radius, 0.5F + n.y * radius));
        normals.push_back(n);
        vs.push_back((theta * radius + 1.0F) / length);
    }
    builder.Revolve(profile, normals, vs);
}

void BuildCylinder(Builder& builder)
{
    builder.Revolve({Vector2f(0.5F, -1.0F), Vector2f(0.5F, 1.0F)}, {Vector2f(1.0F, 0.0F), Vector2f(1.0F, 0.0F)}, {0.0F, 1.0F});
    builder.Cap(0.5F, 1.0F, true);
    builder.Cap(0.5F, -1.0F, false);
}

void BuildPlane(Builder& builder)
{
    const int cells = 10;
    const Vector3f up(0.0F, 1.0F, 0.0F);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            builder.Vertex(Vector3f(float(x) - 5.0F, 0.0F, float(z) - 5.0F), up, Vector2f(float(x) / cells, float(z) / cells));
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
        {
            const uint16_t a = uint16_t(z * (cells + 1) + x);
            builder.Quad(a, uint16_t(a + 1), uint16_t(a + cells + 2), uint16_t(a + cells + 1));
        }
}

void BuildQuad(Builder& builder)
{
    const Vector3f back(0.0F, 0.0F, -1.0F);
    const uint16_t a = builder.Vertex(Vector3f(-0.5F, -0.5F, 0.0F), back, Vector2f(0.0F, 0.0F));
    const uint16_t b = builder.Vertex(Vector3f(0.5F, -0.5F, 0.0F), back, Vector2f(1.0F, 0.0F));
    const uint16_t c = builder.Vertex(Vector3f(0.5F, 0.5F, 0.0F), back, Vector2f(1.0F, 1.0F));
    const uint16_t d = builder.Vertex(Vector3f(-0.5F, 0.5F, 0.0F), back, Vector2f(0.0F, 1.0F));
    builder.Quad(a, b, c, d);
}
} // namespace

PrimitiveMeshData BuildPrimitiveMeshData(PrimitiveShape shape)
{
    PrimitiveMeshData data;
    Builder builder(data);
    switch (shape)
    {
        case PrimitiveShape::Sphere: BuildSphere(builder); break;
        case PrimitiveShape::Capsule: BuildCapsule(builder); break;
        case PrimitiveShape::Cylinder: BuildCylinder(builder); break;
        case PrimitiveShape::Cube: BuildCube(builder); break;
        case PrimitiveShape::Plane: BuildPlane(builder); break;
        case PrimitiveShape::Quad: BuildQuad(builder); break;
        case PrimitiveShape::Count: break;
    }
    builder.ComputeTangents();
    return data;
}

const char* GetPrimitiveShapeName(PrimitiveShape shape)
{
    return unsigned(shape) < unsigned(PrimitiveShape::Count) ? kShapeNames[int(shape)] : "";
}

bool FindPrimitiveShape(const std::string& lowerCaseName, PrimitiveShape& out)
{
    for (int i = 0; i < int(PrimitiveShape::Count); ++i)
    {
        std::string name = kShapeNames[i];
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == lowerCaseName)
        {
            out = PrimitiveShape(i);
            return true;
        }
    }
    return false;
}

Mesh* MakePrimitiveMesh(PrimitiveShape shape)
{
    const PrimitiveMeshData data = BuildPrimitiveMeshData(shape);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(GetPrimitiveShapeName(shape));
    mesh->SetVertices(data.positions.data(), int(data.positions.size()));
    mesh->SetNormals(data.normals.data(), int(data.normals.size()));
    mesh->SetTangents(data.tangents.data(), int(data.tangents.size()));
    mesh->SetUv(0, data.uvs.data(), int(data.uvs.size()));
    mesh->SetIndices(data.triangles.data(), int(data.triangles.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}
