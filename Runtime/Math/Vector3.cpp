#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Matrix3x3.h"

Vector3f NormalizeRobust(const Vector3f& v, float& outL, float& outDiv)
{
    float c[3];
    float absC[3];
    for (int i = 0; i < 3; ++i)
    {
        c[i] = std::fabs(v[i]) < Vector3f::epsilon ? 0.0F : v[i];
        absC[i] = std::fabs(c[i]);
    }

    // The largest component; on ties the earlier one wins.
    int largest = 0;
    if (absC[1] > absC[largest])
        largest = 1;
    if (absC[2] > absC[largest])
        largest = 2;

    float maxAbs = absC[largest];
    if (maxAbs <= 0.0F)
    {
        outL = 0.0F;
        outDiv = 1.0F;
        return Vector3f::yAxis;
    }

    int i1 = (largest + 1) % 3;
    int i2 = (largest + 2) % 3;
    float a = c[i1] / maxAbs;
    float b = c[i2] / maxAbs;
    float l = float(1.0 / std::sqrt(double(a * a + b * b + 1.0F)));

    Vector3f result;
    result[i1] = a * l;
    result[i2] = b * l;
    result[largest] = c[largest] < 0.0F ? -l : l;
    outL = l;
    outDiv = maxAbs;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v, float& outInvLength)
{
    float l, div;
    Vector3f result = NormalizeRobust(v, l, div);
    outInvLength = l / div;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float l, div;
    return NormalizeRobust(v, l, div);
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    const float kOneOverSqrt2 = 0.70710677F;
    if (std::fabs(n.z) > kOneOverSqrt2)
    {
        float k = 1.0F / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0F, -n.z * k, n.y * k);
    }
    float k = 1.0F / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0F);
}

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    float mag = Magnitude(*u);
    if (mag > Vector3f::epsilon)
        *u /= mag;
    else
        *u = Vector3f::xAxis;

    *v -= *u * Dot(*u, *v);
    mag = Magnitude(*v);
    if (mag >= Vector3f::epsilon)
        *v /= mag;
    else
        *v = OrthoNormalVectorFast(*u);
}

void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w)
{
    float mag = Magnitude(*u);
    if (mag > Vector3f::epsilon)
        *u /= mag;
    else
        *u = Vector3f::xAxis;

    *v -= *u * Dot(*u, *v);
    mag = Magnitude(*v);
    if (mag > Vector3f::epsilon)
        *v /= mag;
    else
        *v = OrthoNormalVectorFast(*u);

    *w -= *u * Dot(*u, *w) + *v * Dot(*v, *w);
    mag = Magnitude(*w);
    if (mag > Vector3f::epsilon)
        *w /= mag;
    else
        *w = Cross(*u, *v);
}

void OrthoNormalizeFast(Vector3f* u, Vector3f* v, Vector3f* w)
{
    *u = Normalize(*u);
    *v = Normalize(*v - *u * Dot(*u, *v));
    *w = Normalize(*w - *u * Dot(*u, *w) - *v * Dot(*v, *w));
}

Vector3f MoveTowards(const Vector3f& from, const Vector3f& to, float maxDistance)
{
    Vector3f delta = to - from;
    float sqrLength = SqrMagnitude(delta);
    if (sqrLength > maxDistance * maxDistance)
    {
        float length = std::sqrt(sqrLength);
        if (length > Vector3f::epsilon)
            return from + delta / length * maxDistance;
        return from;
    }
    return to;
}

static Vector3f RotateAbout(const Vector3f& v, const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m.MultiplyVector3(v);
}

Vector3f Slerp(const Vector3f& from, const Vector3f& to, float t)
{
    float fromMag = Magnitude(from);
    float toMag = Magnitude(to);
    if (fromMag < Vector3f::epsilon || toMag < Vector3f::epsilon)
        return from * (1.0F - t) + to * t;

    float d = Dot(from, to) / (fromMag * toMag);
    if (d > 0.99999F)
        return from * (1.0F - t) + to * t;

    float length = toMag * t + fromMag * (1.0F - t);
    Vector3f unitFrom = from / fromMag;
    if (d < -0.99999F)
        return RotateAbout(unitFrom, OrthoNormalVectorFast(unitFrom), kPI * t) * length;

    Vector3f axis = Normalize(Cross(from, to));
    return RotateAbout(unitFrom, axis, std::acos(d) * t) * length;
}

Vector3f RotateTowards(const Vector3f& from, const Vector3f& to, float maxRadians, float maxMagnitudeDelta)
{
    float fromMag = Magnitude(from);
    float toMag = Magnitude(to);
    if (fromMag > Vector3f::epsilon && toMag > Vector3f::epsilon)
    {
        Vector3f unitFrom = from / fromMag;
        Vector3f unitTo = to / toMag;
        float d = Dot(unitFrom, unitTo);
        if (d <= 0.99999F)
        {
            Vector3f rotated;
            if (d < -0.99999F)
            {
                rotated = RotateAbout(unitFrom, OrthoNormalVectorFast(unitFrom), maxRadians);
            }
            else
            {
                float angle = Min(maxRadians, std::acos(d));
                rotated = RotateAbout(unitFrom, Normalize(Cross(unitFrom, unitTo)), angle);
            }
            float delta = toMag - fromMag;
            float length = delta > 0.0F ? fromMag + Min(delta, maxMagnitudeDelta) : fromMag - Min(-delta, maxMagnitudeDelta);
            return rotated * length;
        }
    }
    return MoveTowards(from, to, maxMagnitudeDelta);
}
