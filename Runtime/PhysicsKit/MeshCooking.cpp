// Mesh cooking: checks the caller's arrays, writes the kit's cooked record (CookedMesh.h) and reads it
// back. The convex hull comes from Bullet's hull computer; its faces are fanned into triangles wound
// away from the hull's centre.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <LinearMath/btConvexHullComputer.h>

#include "Runtime/PhysicsKit/CookedMesh.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

namespace physkit
{
namespace
{
    // The most vertices a cooked record holds: indices are 16 bits wide.
    constexpr uint32_t kMaxCookedVertices = 65535;
    // The most triangles a record may claim: far beyond any mesh, small enough to allocate.
    constexpr uint32_t kMaxCookedTriangles = 1U << 24;

    bool ReadPoints(const void* points, uint32_t count, uint32_t stride, std::vector<float>& out)
    {
        if (points == nullptr || stride < 12)
            return false;
        out.resize(size_t(count) * 3);
        const uint8_t* bytes = static_cast<const uint8_t*>(points);
        for (uint32_t i = 0; i < count; ++i)
        {
            std::memcpy(&out[size_t(i) * 3], bytes + size_t(i) * stride, 12);
            if (!std::isfinite(out[size_t(i) * 3]) || !std::isfinite(out[size_t(i) * 3 + 1]) || !std::isfinite(out[size_t(i) * 3 + 2]))
                return false;
        }
        return true;
    }

    void WriteRecord(Stream& stream, uint32_t tag, const CookedMesh& mesh)
    {
        stream.storeDword(tag);
        stream.storeDword(kCookedMeshVersion);
        stream.storeDword(uint32_t(mesh.vertices.size() / 3));
        stream.storeDword(uint32_t(mesh.triangles.size() / 3));
        stream.storeBuffer(mesh.vertices.data(), uint32_t(mesh.vertices.size() * sizeof(float)));
        stream.storeBuffer(mesh.triangles.data(), uint32_t(mesh.triangles.size() * sizeof(uint16_t)));
        stream.storeDword(kCookedMeshEndTag);
    }

    bool CookTriangles(const TriangleMeshDesc& desc, CookedMesh& mesh)
    {
        if (desc.numVertices == 0 || desc.numVertices > kMaxCookedVertices || desc.numTriangles == 0 ||
            desc.numTriangles > kMaxCookedTriangles || desc.triangles == nullptr)
            return false;
        const bool shortIndices = (desc.flags & kMesh16BitIndices) != 0;
        if (desc.triangleStrideBytes < (shortIndices ? 6U : 12U))
            return false;
        if (!ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, mesh.vertices))
            return false;
        mesh.triangles.resize(size_t(desc.numTriangles) * 3);
        const uint8_t* bytes = static_cast<const uint8_t*>(desc.triangles);
        for (uint32_t t = 0; t < desc.numTriangles; ++t)
        {
            const uint8_t* triangle = bytes + size_t(t) * desc.triangleStrideBytes;
            uint32_t index[3];
            for (int k = 0; k < 3; ++k)
            {
                if (shortIndices)
                {
                    uint16_t value;
                    std::memcpy(&value, triangle + k * 2, 2);
                    index[k] = value;
                }
                else
                    std::memcpy(&index[k], triangle + k * 4, 4);
                if (index[k] >= desc.numVertices)
                    return false;
            }
            if (desc.flags & kMeshFlipNormals)
                std::swap(index[1], index[2]);
            for (int k = 0; k < 3; ++k)
                mesh.triangles[size_t(t) * 3 + size_t(k)] = uint16_t(index[k]);
        }
        return true;
    }
} // namespace

bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream)
{
    CookedMesh mesh;
    if (!CookTriangles(desc, mesh))
        return false;
    WriteRecord(stream, kCookedTriangleMeshTag, mesh);
    return true;
}

bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream)
{
    // Tearing is not simulated: a tearable mesh cooks like any other.
    TriangleMeshDesc triangles = desc;
    triangles.flags = desc.flags & kClothMesh16BitIndices;
    CookedMesh mesh;
    if (!CookTriangles(triangles, mesh))
        return false;
    WriteRecord(stream, kCookedClothMeshTag, mesh);
    return true;
}

bool CookConvexMesh(const ConvexMeshDesc& desc, Stream& stream)
{
    if (desc.numVertices < 4 || desc.numVertices > kMaxCookedVertices || !(desc.flags & kMeshComputeConvex))
        return false;
    std::vector<float> points;
    if (!ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
        return false;
    btConvexHullComputer hull;
    hull.compute(points.data(), int(3 * sizeof(float)), int(desc.numVertices), 0.0F, 0.0F);
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
        return false;
    CookedMesh mesh;
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        // The hull computer rounds its vertices to its own grid: the input point it came from is exact.
        const int original = i < hull.original_vertex_index.size() ? hull.original_vertex_index[i] : -1;
        if (original >= 0 && uint32_t(original) < desc.numVertices)
            hull.vertices[i] = btVector3(points[size_t(original) * 3], points[size_t(original) * 3 + 1], points[size_t(original) * 3 + 2]);
        const btVector3& v = hull.vertices[i];
        mesh.vertices.insert(mesh.vertices.end(), {float(v.x()), float(v.y()), float(v.z())});
        centre += v;
    }
    centre /= btScalar(hull.vertices.size());
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        std::vector<int> face;
        const btConvexHullComputer::Edge* edge = first;
        do
        {
            face.push_back(edge->getSourceVertex());
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && face.size() <= size_t(hull.vertices.size()));
        for (size_t k = 1; k + 1 < face.size(); ++k)
        {
            int a = face[0], b = face[k], c = face[k + 1];
            const btVector3 normal = (hull.vertices[b] - hull.vertices[a]).cross(hull.vertices[c] - hull.vertices[a]);
            if (normal.dot(hull.vertices[a] - centre) < 0.0F)
                std::swap(b, c);
            mesh.triangles.insert(mesh.triangles.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
        }
    }
    if (!(EnclosedVolume(mesh) > 0.0F))
        return false;
    WriteRecord(stream, kCookedConvexMeshTag, mesh);
    return true;
}

bool ReadCookedMesh(Stream& stream, uint32_t tag, CookedMesh& mesh)
{
    if (stream.readDword() != tag || stream.readDword() != kCookedMeshVersion)
        return false;
    const uint32_t vertexCount = stream.readDword();
    const uint32_t triangleCount = stream.readDword();
    if (vertexCount == 0 || vertexCount > kMaxCookedVertices || triangleCount == 0 || triangleCount > kMaxCookedTriangles)
        return false;
    mesh.vertices.assign(size_t(vertexCount) * 3, 0.0F);
    mesh.triangles.assign(size_t(triangleCount) * 3, 0);
    // A read past the stream's end copies nothing and leaves the position, so the end tag is then read
    // from the wrong place.
    stream.readBuffer(mesh.vertices.data(), uint32_t(mesh.vertices.size() * sizeof(float)));
    stream.readBuffer(mesh.triangles.data(), uint32_t(mesh.triangles.size() * sizeof(uint16_t)));
    if (stream.readDword() != kCookedMeshEndTag)
        return false;
    for (float v : mesh.vertices)
        if (!std::isfinite(v))
            return false;
    for (uint16_t index : mesh.triangles)
        if (index >= vertexCount)
            return false;
    return true;
}

float EnclosedVolume(const CookedMesh& mesh)
{
    double volume = 0.0;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
    {
        const float* a = &mesh.vertices[size_t(mesh.triangles[t]) * 3];
        const float* b = &mesh.vertices[size_t(mesh.triangles[t + 1]) * 3];
        const float* c = &mesh.vertices[size_t(mesh.triangles[t + 2]) * 3];
        volume += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) - double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                  double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    return float(volume / 6.0);
}

float EvaluateTireFunction(const TireFunctionDesc& function, float slip)
{
    if (std::isnan(slip))
        return 0.0F;
    const float sign = slip < 0.0F ? -1.0F : 1.0F;
    const float s = std::fabs(slip);
    float value;
    if (s >= function.asymptoteSlip && s >= function.extremumSlip)
        value = function.asymptoteValue;
    else if (s < function.extremumSlip)
    {
        const float u = s / function.extremumSlip;
        value = function.extremumValue * u * (2.0F - u);
    }
    else
    {
        const float v = (s - function.extremumSlip) / (function.asymptoteSlip - function.extremumSlip);
        value = function.extremumValue + (function.asymptoteValue - function.extremumValue) * v * v * (3.0F - 2.0F * v);
    }
    return sign * value * function.stiffnessFactor;
}
} // namespace physkit
