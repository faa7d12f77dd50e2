#pragma once
// The transform of one node: translation t (w 0), rotation quaternion q and scale s (w 1). xformMul(A, B)
// is A ∘ B, B brought from A's frame out to A's parent frame (parent global ∘ child local = child
// global); xformInvMul(A, B) is A⁻¹ ∘ B, B brought into A's frame (the translation is rotated first,
// then divided by A's scale). Both normalise the rotation.

#include "Runtime/gaitrix/generic/float4.h"

namespace math
{
struct alignas(16) xform
{
    float4 t;
    float4 q;
    float4 s;

    xform() : t(0.0F, 0.0F, 0.0F, 0.0F), q(0.0F, 0.0F, 0.0F, 1.0F), s(1.0F, 1.0F, 1.0F, 1.0F) {}
    xform(const float4& at, const float4& aq, const float4& as) : t(at), q(aq), s(as) {}

    static const char* GetTypeString() { return "xform"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
static_assert(sizeof(xform) == 48, "an xform is three float4");

inline xform xformIdentity() { return xform(); }

inline xform xformMul(const xform& a, const xform& b)
{
    return xform(a.t + quatMulVec(a.q, a.s * b.t), normalise(quatMul(a.q, b.q)), a.s * b.s);
}

inline xform xformInvMul(const xform& a, const xform& b)
{
    float4 inverse = quatConj(a.q);
    return xform(quatMulVec(inverse, b.t - a.t) / a.s, normalise(quatMul(inverse, b.q)), b.s / a.s);
}
}
