#include "Runtime/Geometry/ComputionalGeometry.h"
#include "Runtime/Geometry/Plane.h"

int ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int8_t* classes, Vector3f* out)
{
    if (vertexCount <= 0)
        return vertexCount;

    const float kOnPlane = 0.001F;
    bool anyBehind = false;
    bool anyInFront = false;
    for (int i = 0; i < vertexCount; ++i)
    {
        float d = plane.GetDistanceToPoint(vertices[i]);
        int8_t c = d > kOnPlane ? 1 : (d < -kOnPlane ? -1 : 0);
        classes[i] = c;
        anyBehind |= c == -1;
        anyInFront |= c == 1;
    }

    if (!anyBehind)
    {
        for (int i = 0; i < vertexCount; ++i)
            out[i] = vertices[i];
        return vertexCount;
    }
    if (!anyInFront)
        return 0;

    auto crossing = [&plane](const Vector3f& p, const Vector3f& c) {
        float dp = plane.GetDistanceToPoint(p);
        float dc = plane.GetDistanceToPoint(c);
        float t = dp / (dp - dc);
        return p - (p - c) * t;
    };

    int count = 0;
    int prev = vertexCount - 1;
    for (int cur = 0; cur < vertexCount; prev = cur, ++cur)
    {
        const Vector3f& p = vertices[prev];
        const Vector3f& c = vertices[cur];
        if (classes[cur] != -1)
        {
            if (classes[cur] == 1 && classes[prev] == -1)
                out[count++] = crossing(p, c);
            out[count++] = c;
        }
        else if (classes[prev] == 1)
        {
            out[count++] = crossing(p, c);
        }
    }
    return count;
}

// Twice the signed area of the polygon in the xy plane (shoelace sum over its edges).
template<class V>
static float ShoelaceSum(const V* const* points, int n)
{
    float sum = 0.0F;
    for (int i = 0; i < n; ++i)
    {
        const V& a = *points[i];
        const V& b = *points[(i + 1) % n];
        sum += (b.x - a.x) * (b.y + a.y);
    }
    return sum;
}

float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return 0.5F * ((b.x - a.x) * (b.y + a.y) + (c.x - b.x) * (c.y + b.y) + (a.x - c.x) * (a.y + c.y));
}

float SignedTriangleArea2D(const Vector2f points[3])
{
    return SignedTriangleArea2D(points[0], points[1], points[2]);
}

float SignedTriangleArea2D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return SignedTriangleArea2D(Vector2f(a.x, a.y), Vector2f(b.x, b.y), Vector2f(c.x, c.y));
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5F * Magnitude(Cross(b - a, c - a));
}

float CalculateProjectedBoxArea2D(const Vector3f p[8])
{
    static const int kFaces[6][4] = {
        {0, 1, 3, 2}, {0, 4, 6, 2}, {2, 3, 7, 6}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 5, 7, 3},
    };
    float sum = 0.0F;
    for (const auto& face : kFaces)
    {
        const Vector3f* quad[4] = {&p[face[0]], &p[face[1]], &p[face[2]], &p[face[3]]};
        sum += std::fabs(ShoelaceSum(quad, 4));
    }
    return 0.5F * sum;
}

static Vector3f RadialScale(const Vector3f& p, float a, float b, float k)
{
    float s = k / (Magnitude(p) * a + b);
    return Vector3f(p.x * s, p.y * s, p.z);
}

float CalculateTriangleAreaRadialFrustum2(const Vector3f triangle[3], float a, float b, float k)
{
    Vector3f p0 = RadialScale(triangle[0], a, b, k);
    Vector3f p1 = RadialScale(triangle[1], a, b, k);
    Vector3f p2 = RadialScale(triangle[2], a, b, k);
    return std::fabs(SignedTriangleArea2D(p0, p1, p2));
}

float CalculateBoxAreaRadialFrustum2(const Vector3f corners[8], float a, float b, float k)
{
    Vector3f scaled[8];
    for (int i = 0; i < 8; ++i)
        scaled[i] = RadialScale(corners[i], a, b, k);
    return CalculateProjectedBoxArea2D(scaled);
}

// The radial projection constants of a field of view (degrees), near and far distances and a scale.
static void RadialFrustumConstants(float fov, float zNear, float zFar, float scale, float& a, float& b, float& k)
{
    double n = zNear;
    double f = zFar;
    double halfAngle = double(fov) * 0.5 / 360.0 * 2.0 * 3.14159265358979323846;
    a = float((f + n) / (f - n));
    b = float(2.0 * n * f / (f - n));
    k = float(std::cos(halfAngle) / std::sin(halfAngle) * double(scale) * 0.5);
}

float CalculateTriangleAreaRadialFrustum(const Vector3f triangle[3], float fov, float zNear, float zFar, float scale)
{
    float a, b, k;
    RadialFrustumConstants(fov, zNear, zFar, scale, a, b, k);
    return CalculateTriangleAreaRadialFrustum2(triangle, a, b, k);
}

float CalculateBoxAreaRadialFrustum(const Vector3f corners[8], float fov, float zNear, float zFar, float scale)
{
    float a, b, k;
    RadialFrustumConstants(fov, zNear, zFar, scale, a, b, k);
    return CalculateBoxAreaRadialFrustum2(corners, a, b, k);
}

float CalculateTriangleAreaRotationless(const Vector3f triangle[3], float fov, float a, float b, const Vector3f& viewPosition)
{
    float area = TriangleArea3D(triangle[0], triangle[1], triangle[2]);
    Vector3f centroid = (triangle[0] + triangle[1] + triangle[2]) * (1.0F / 3.0F);
    Vector3f toView = viewPosition - centroid;
    float distance = Magnitude(toView);
    Vector3f normal = Cross(triangle[1] - triangle[0], triangle[2] - triangle[0]);
    float cosine = std::fabs(Dot(toView, normal)) / (distance * Magnitude(normal));
    float s = std::sin(fov * 0.5F / 360.0F * 2.0F * kPI);
    return area * s * s * a * b * cosine / distance;
}
