#include "Runtime/gaitrix/generic/Axes.h"

#include <bit>
#include <cmath>

namespace math
{
namespace
{
    float ProjectLane(float e, float lo, float hi)
    {
        if (e < 0.0F)
            return lo < 0.0F ? -e / lo : (lo > 0.0F ? e : 0.0F);
        return hi > 0.0F ? e / hi : (hi < 0.0F ? e : 0.0F);
    }
    float UnprojectLane(float f, float lo, float hi)
    {
        if (f < 0.0F)
            return lo < 0.0F ? -f * lo : (lo > 0.0F ? f : 0.0F);
        return hi > 0.0F ? f * hi : (hi < 0.0F ? f : 0.0F);
    }

    float HalfTanLane(float a)
    {
        const float kHalfPi = 1.5707964F;
        // Adding and removing π/2 rounds the half angle to the float grid near π/2, as the stored
        // limits expect.
        volatile float shifted = std::fabs(a) * 0.5F + kHalfPi;
        float h = shifted - kHalfPi;
        if (a < 0.0F)
            h = -h;
        else if (a == 0.0F)
            h = 0.0F;
        const float lo = std::bit_cast<float>(0xBFC90FD3u);
        const float hi = std::bit_cast<float>(0x3FC90FE3u);
        h = h < lo ? lo : (h > hi ? hi : h);
        float h2 = h * h;
        return (h - 0.095782302F * h2 * h) / (1.0F - 0.42911619F * h2 + 0.0097099366F * h2 * h2);
    }

    // The half-angle tangent vector of a rotation; w 0 taken as 1e-6.
    float4 TangentVector(const float4& o)
    {
        float d = o.w == 0.0F ? 1e-6F : o.w;
        return float4(o.x / d, o.y / d, o.z / d, 0.0F);
    }
}

float4 LimitProject(const Limit& limit, const float4& e)
{
    return float4(ProjectLane(e.x, limit.m_Min.x, limit.m_Max.x), ProjectLane(e.y, limit.m_Min.y, limit.m_Max.y),
        ProjectLane(e.z, limit.m_Min.z, limit.m_Max.z), ProjectLane(e.w, limit.m_Min.w, limit.m_Max.w));
}

float4 LimitUnproject(const Limit& limit, const float4& f)
{
    return float4(UnprojectLane(f.x, limit.m_Min.x, limit.m_Max.x), UnprojectLane(f.y, limit.m_Min.y, limit.m_Max.y),
        UnprojectLane(f.z, limit.m_Min.z, limit.m_Max.z), UnprojectLane(f.w, limit.m_Min.w, limit.m_Max.w));
}

float4 halfTan(const float4& a)
{
    return float4(HalfTanLane(a.x), HalfTanLane(a.y), HalfTanLane(a.z), HalfTanLane(a.w));
}

float4 ToAxes(const Axes& axes, const float4& q)
{
    float4 o = normalise(quatMul(quatMul(quatConj(axes.m_PreQ), q), axes.m_PostQ));
    float4 e;
    if (axes.m_Type == 3)
    {
        float j = o.x * o.z - o.y * o.w;
        if (j >= 0.49999899F)
            e = float4(std::atan2(o.x * o.w - o.y * o.z, -o.x * o.z - o.y * o.w), -1.5707964F, 0.0F, 0.0F);
        else if (j <= -0.49999899F)
            e = float4(std::atan2(o.x * o.y - o.w * o.z, o.y * o.y + o.w * o.w - 0.5F), 1.5707964F, 0.0F, 0.0F);
        else
            e = float4(std::atan2(o.x * o.w + o.y * o.z, o.w * o.w + o.z * o.z - 0.5F), -std::asin(2.0F * j),
                std::atan2(o.x * o.y + o.w * o.z, o.w * o.w + o.x * o.x - 0.5F), 0.0F);
    }
    else
    {
        float4 t = TangentVector(o);
        float4 v = t;
        if (axes.m_Type == 1)
        {
            float n = 1.0F + t.x * t.x;
            v = float4(t.x, (t.y - t.x * t.z) / n, (t.x * t.y + t.z) / n, 0.0F);
        }
        else if (axes.m_Type == 2)
        {
            float n = 1.0F + t.x * t.x;
            v = float4(t.x, (t.x * t.z + t.y) / n, (t.z - t.x * t.y) / n, 0.0F);
        }
        v = v * sgn(axes.m_Sgn);
        e = float4(2.0F * std::atan(v.x), 2.0F * std::atan(v.y), 2.0F * std::atan(v.z), 0.0F);
    }
    return LimitProject(axes.m_Limit, e);
}

float4 FromAxes(const Axes& axes, const float4& dof)
{
    float4 u;
    if (axes.m_Type == 3)
    {
        float cx = std::cos(dof.x * 0.5F), sx = std::sin(dof.x * 0.5F);
        float cy = std::cos(dof.y * 0.5F), sy = std::sin(dof.y * 0.5F);
        float cz = std::cos(dof.z * 0.5F), sz = std::sin(dof.z * 0.5F);
        u = float4(sx * cy * cz - cx * sy * sz, sx * cy * sz + cx * sy * cz, cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
    }
    else
    {
        float4 v = halfTan(LimitUnproject(axes.m_Limit, dof)) * sgn(axes.m_Sgn);
        float4 w(v.x, v.y, v.z, 1.0F);
        if (axes.m_Type == 1)
            w = float4(v.x, v.y + v.z * v.x, v.z - v.x * v.y, 1.0F);
        else if (axes.m_Type == 2)
            w = float4(v.x, v.y - v.x * v.z, v.z + v.x * v.y, 1.0F);
        u = normalise(w);
    }
    return normalise(quatMul(quatMul(axes.m_PreQ, u), quatConj(axes.m_PostQ)));
}
}
