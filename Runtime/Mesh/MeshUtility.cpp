#include "Runtime/Mesh/MeshUtility.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

namespace
{
inline Vector3f Load3(const void* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline void Store3(void* p, const Vector3f& v) { std::memcpy(p, &v, sizeof(v)); }

inline Vector3f CrossOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
} // namespace

void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, int vertexCount, int triangleCount,
                      StrideIterator<Vector3f> normals)
{
    for (int v = 0; v < vertexCount; ++v)
        Store3(&normals[size_t(v)], Vector3f(0.0F, 0.0F, 0.0F));
    for (int t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        const Vector3f p0 = Load3(&positions[i0]), p1 = Load3(&positions[i1]), p2 = Load3(&positions[i2]);
        const Vector3f n = CrossOf(p1 - p0, p2 - p0);
        for (uint32_t i : {i0, i1, i2})
            Store3(&normals[i], Load3(&normals[i]) + n);
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        const Vector3f n = Load3(&normals[size_t(v)]);
        const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
        if (squared != 0.0F)
            Store3(&normals[size_t(v)], n / std::sqrt(squared));
    }
}

float CalculateSurfaceArea(const Matrix4x4f& matrix, const uint32_t* indices, size_t indexCount, Vector3f* vertices, size_t vertexCount)
{
    for (size_t v = 0; v < vertexCount; ++v)
        vertices[v] = matrix.MultiplyPoint3(vertices[v]);
    if (indexCount < 3)
        return 0.0F;
    float area = 0.0F;
    for (size_t t = 0; t < indexCount / 3; ++t)
    {
        const Vector3f& p0 = vertices[indices[3 * t]];
        const Vector3f& p1 = vertices[indices[3 * t + 1]];
        const Vector3f& p2 = vertices[indices[3 * t + 2]];
        const Vector3f c = CrossOf(p1 - p0, p2 - p0);
        area += 0.5F * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    }
    return area;
}

void TransformVerticesStridedREF(StrideIterator<Vector3f> positions, StrideIterator<Vector3f> normals, StrideIterator<ColorRGBA32> colors,
                                 StrideIterator<Vector2f> uv0, StrideIterator<Vector2f> uv1, StrideIterator<Vector4f> tangents,
                                 uint8_t* destination, const Matrix4x4f& matrix, size_t vertexCount)
{
    Matrix3x3f directions(matrix);
    const Vector3f column = directions.GetColumn(0);
    const float length = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z);
    if (length > 1e-6F)
        for (float& e : directions.m_Data)
            e /= length;

    const bool hasNormals = !normals.IsNull(), hasColors = !colors.IsNull(), hasUV0 = !uv0.IsNull(), hasUV1 = !uv1.IsNull(),
               hasTangents = !tangents.IsNull();
    uint8_t* out = destination;
    for (size_t v = 0; v < vertexCount; ++v)
    {
        Store3(out, matrix.MultiplyPoint3(Load3(positions.GetPointer())));
        out += 12;
        ++positions;
        if (hasNormals)
        {
            Store3(out, directions.MultiplyVector3(Load3(normals.GetPointer())));
            out += 12;
            ++normals;
        }
        if (hasColors)
        {
            std::memcpy(out, colors.GetPointer(), 4);
            out += 4;
            ++colors;
        }
        if (hasUV0)
        {
            std::memcpy(out, uv0.GetPointer(), 8);
            out += 8;
            ++uv0;
        }
        if (hasUV1)
        {
            std::memcpy(out, uv1.GetPointer(), 8);
            out += 8;
            ++uv1;
        }
        if (hasTangents)
        {
            float t[4];
            std::memcpy(t, tangents.GetPointer(), 16);
            const Vector3f d = directions.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
            const float r[4] = {d.x, d.y, d.z, t[3]};
            std::memcpy(out, r, 16);
            out += 16;
            ++tangents;
        }
    }
}
