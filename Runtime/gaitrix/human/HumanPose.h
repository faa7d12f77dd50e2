#pragma once
// Human poses as plain values: the body root, the look-at target and weights, the four IK goals (left
// foot, right foot, left hand, right hand), both hands' poses and the 52 body muscles. Defaults are
// identity transforms and zero weights and muscles. Stored with fixed-capacity arrays ("staticvector").

#include <cstdint>

#include "Runtime/gaitrix/generic/StaticArrayTransfer.h"
#include "Runtime/gaitrix/generic/xform.h"

namespace gaitrix
{
namespace hand
{
    enum { kHandDoFCount = 20 };

    struct HandPose
    {
        math::xform m_GrabX;
        float m_DoFArray[kHandDoFCount] = {};
        float m_Override = 0.0F;
        float m_CloseOpen = 0.0F;
        float m_InOut = 0.0F;
        float m_Grab = 0.0F;

        static const char* GetTypeString() { return "HandPose"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_GrabX, "m_GrabX");
            auto dofs = MakeStaticArrayTransfer(m_DoFArray);
            transfer.Transfer(dofs, "m_DoFArray");
            transfer.Transfer(m_Override, "m_Override");
            transfer.Transfer(m_CloseOpen, "m_CloseOpen");
            transfer.Transfer(m_InOut, "m_InOut");
            transfer.Transfer(m_Grab, "m_Grab");
        }
    };
}

namespace human
{
    enum { kHumanGoalCount = 4, kHumanDoFCount = 52 };

    struct HumanGoal
    {
        math::xform m_X;
        float m_WeightT = 0.0F;
        float m_WeightR = 0.0F;

        static const char* GetTypeString() { return "HumanGoal"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_X, "m_X");
            transfer.Transfer(m_WeightT, "m_WeightT");
            transfer.Transfer(m_WeightR, "m_WeightR");
        }
    };

    struct HumanPose
    {
        math::xform m_RootX;
        math::float4 m_LookAtPosition;
        math::float4 m_LookAtWeight;
        HumanGoal m_GoalArray[kHumanGoalCount];
        hand::HandPose m_LeftHandPose;
        hand::HandPose m_RightHandPose;
        float m_DoFArray[kHumanDoFCount] = {};

        static const char* GetTypeString() { return "HumanPose"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_RootX, "m_RootX");
            transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
            transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
            auto goals = MakeStaticArrayTransfer(m_GoalArray);
            transfer.Transfer(goals, "m_GoalArray");
            transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
            transfer.Transfer(m_RightHandPose, "m_RightHandPose");
            auto dofs = MakeStaticArrayTransfer(m_DoFArray);
            transfer.Transfer(dofs, "m_DoFArray");
        }
    };
}
}
