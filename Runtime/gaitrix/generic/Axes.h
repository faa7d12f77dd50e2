#pragma once
// The axes of a skeleton node: the frame in which its local rotation splits into up to three degrees of
// freedom (DoF), and the limits that map angles to DoF values (the limit reached is ±1). A positive
// minimum with a negative maximum (the default) passes angles through unchanged.

#include <cstdint>

#include "Runtime/gaitrix/generic/float4.h"

namespace math
{
struct Limit
{
    float4 m_Min;
    float4 m_Max;

    Limit() : m_Min(1.0F, 1.0F, 1.0F, 1.0F), m_Max(-1.0F, -1.0F, -1.0F, -1.0F) {}

    static const char* GetTypeString() { return "Limit"; }
    static bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

struct alignas(16) Axes
{
    float4 m_PreQ;
    float4 m_PostQ;
    float4 m_Sgn;
    Limit m_Limit;
    float m_Length;
    uint32_t m_Type;

    Axes() : m_PreQ(0.0F, 0.0F, 0.0F, 1.0F), m_PostQ(0.0F, 0.0F, 0.0F, 1.0F), m_Sgn(1.0F, 1.0F, 1.0F, 1.0F), m_Length(1.0F), m_Type(3) {}

    static const char* GetTypeString() { return "Axes"; }
    static bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

// Angles to DoF values per lane (an angle at the minimum gives -1, at the maximum 1).
float4 LimitProject(const Limit& limit, const float4& angles);
// DoF values to angles per lane, the inverse of LimitProject.
float4 LimitUnproject(const Limit& limit, const float4& dof);

// tan(a / 2) per lane, the half angle clamped just inside ±π/2, by a rational approximation.
float4 halfTan(const float4& a);

// The DoF of a rotation in the axes' frame, and the rotation of DoF values.
float4 ToAxes(const Axes& axes, const float4& q);
float4 FromAxes(const Axes& axes, const float4& dof);
}
