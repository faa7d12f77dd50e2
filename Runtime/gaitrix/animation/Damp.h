#pragma once
// Exponential-style damping of a value towards a target: each step moves it by |dt| / (dampTime + |dt|)
// of the way (a negative dt counts as its absolute value); a damp time of 0 or less jumps to the target.

#include <cmath>

#include "Runtime/gaitrix/generic/float4.h"

namespace gaitrix
{
namespace dynamics
{
    struct ScalDamp
    {
        float m_DampTime = 0.0F;
        float m_Value = 0.0F;

        void Evaluate(float target, float deltaTime)
        {
            if (m_DampTime > 0.0F)
            {
                float dt = std::fabs(deltaTime);
                m_Value = (dt * (target - m_Value)) / (m_DampTime + dt) + m_Value;
            }
            else
                m_Value = target;
        }
    };

    struct VectorDamp
    {
        float m_DampTime = 0.0F;
        math::float4 m_Value;

        void Evaluate(const math::float4& target, float deltaTime)
        {
            if (m_DampTime > 0.0F)
            {
                float dt = std::fabs(deltaTime);
                m_Value = ((target - m_Value) * dt) / math::float4(m_DampTime + dt) + m_Value;
            }
            else
                m_Value = target;
        }
    };
}
}
