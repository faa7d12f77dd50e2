#include "Runtime/Geometry/TangentSpaceCalculation.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// Scales v to unit length; a zero-length direction (a triangle with collinear positions but not
// collinear texture coordinates) contributes nothing instead of a non-finite value.
static Vector3f UnitOrZero(const Vector3f& v)
{
    float sqrLength = SqrMagnitude(v);
    if (!(sqrLength > 0.0F))
        return Vector3f::zero;
    Vector3f r = v * (1.0F / std::sqrt(sqrLength));
    return IsFinite(r) ? r : Vector3f::zero;
}

void CreateTangentSpaceTangents(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals,
    Matrix3x3f* outFrames, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount)
{
    const MemLabelId label(kMemGeometryTempId);
    dynamic_array<Vector3f> tangents(vertexCount, Vector3f::zero, label);
    dynamic_array<Vector3f> binormals(vertexCount, Vector3f::zero, label);

    for (uint32_t tri = 0; tri < triangleCount; ++tri)
    {
        uint32_t i0 = indices[tri * 3 + 0];
        uint32_t i1 = indices[tri * 3 + 1];
        uint32_t i2 = indices[tri * 3 + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;

        const Vector3f& p0 = positions[i0];
        const Vector2f& t0 = uvs[i0];
        Vector3f e1 = positions[i1] - p0;
        Vector3f e2 = positions[i2] - p0;
        Vector2f d1 = uvs[i1] - t0;
        Vector2f d2 = uvs[i2] - t0;

        float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 0.000001F)
            continue;

        // The point of the triangle's plane carrying texture coordinate (s, t).
        auto pointAt = [&](float s, float t) {
            float a = ((s - t0.x) * d2.y - (t - t0.y) * d2.x) / det;
            float b = ((t - t0.y) * d1.x - (s - t0.x) * d1.y) / det;
            return p0 + e1 * a + e2 * b;
        };
        Vector3f origin = pointAt(0.0F, 0.0F);
        Vector3f binormal = UnitOrZero(pointAt(0.0F, 1.0F) - origin);
        Vector3f tangent = UnitOrZero(pointAt(1.0F, 0.0F) - origin);

        binormals[i0] += binormal;
        binormals[i1] += binormal;
        binormals[i2] += binormal;
        tangents[i0] += tangent;
        tangents[i1] += tangent;
        tangents[i2] += tangent;
    }

    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f& n = normals[v];
        Vector3f binormal = NormalizeRobust(binormals[v]);
        Vector3f tangent = tangents[v];
        if (SqrMagnitude(tangent) < 0.0001F)
            tangent = Cross(binormal, n);
        tangent = NormalizeRobust(tangent);
        outFrames[v].SetOrthoNormalBasis(tangent, binormal, n);
    }
}
