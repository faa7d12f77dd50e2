// The animator's parameters, layers and state queries: they read and write the bound memories and
// answer neutral values while the animator is not bound.

#include <string>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Damp.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace
{
template<class T> struct ParameterType;
template<> struct ParameterType<float> { static constexpr uint32_t kType = gaitrix::kFloatType; static float* Values(gaitrix::ValueArray& v) { return v.m_FloatValues.Get(); } };
template<> struct ParameterType<int32_t> { static constexpr uint32_t kType = gaitrix::kInt32Type; static int32_t* Values(gaitrix::ValueArray& v) { return v.m_IntValues.Get(); } };
template<> struct ParameterType<bool> { static constexpr uint32_t kType = gaitrix::kBoolType; static bool* Values(gaitrix::ValueArray& v) { return v.m_BoolValues.Get(); } };
template<> struct ParameterType<math::float4> { static constexpr uint32_t kType = gaitrix::kVectorType; static math::float4* Values(gaitrix::ValueArray& v) { return v.m_VectorValues.Get(); } };

const char* const kInvalidLayerIndex = "Invalid Layer Index";
}

template<class T>
Animator::GetSetValueResult Animator::SetValue(uint32_t id, const T& value)
{
    if (m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0.0F))
        return kAnimatorInPlaybackMode;
    if (!IsInitialize())
        return kAnimatorNotInitialized;
    const gaitrix::ValueArrayConstant* constant = m_ControllerConstant->m_Values.Get();
    const int32_t index = gaitrix::FindValueIndex(constant, id);
    if (index == -1)
        return kParameterDoesNotExist;
    if (uint32_t(index) < m_ControllerMemory->m_AdditionalCount && m_ControllerMemory->m_IsAdditionalArray[index])
        return kParameterIsControlledByCurve;
    const gaitrix::ValueConstant& parameter = constant->m_ValueArray[index];
    if (parameter.m_Type != ParameterType<T>::kType)
        return kParameterMismatchFailure;
    ParameterType<T>::Values(*m_AvatarMemory->m_ControllerMemory->m_Values)[parameter.m_Index] = value;
    return kParameterMatchesType;
}

template<class T>
Animator::GetSetValueResult Animator::GetValue(uint32_t id, T& value) const
{
    if (!IsInitialize())
        return kAnimatorNotInitialized;
    const gaitrix::ValueArrayConstant* constant = m_ControllerConstant->m_Values.Get();
    const int32_t index = gaitrix::FindValueIndex(constant, id);
    if (index == -1)
        return kParameterDoesNotExist;
    const gaitrix::ValueConstant& parameter = constant->m_ValueArray[index];
    if (parameter.m_Type != ParameterType<T>::kType)
        return kParameterMismatchFailure;
    value = ParameterType<T>::Values(*m_AvatarMemory->m_ControllerMemory->m_Values)[parameter.m_Index];
    return kParameterMatchesType;
}

Animator::GetSetValueResult Animator::SetFloat(uint32_t id, float value) { return SetValue(id, value); }
Animator::GetSetValueResult Animator::SetInteger(uint32_t id, int value) { return SetValue(id, int32_t(value)); }
Animator::GetSetValueResult Animator::SetBool(uint32_t id, bool value) { return SetValue(id, value); }
Animator::GetSetValueResult Animator::SetVector(uint32_t id, const Vector3f& value) { return SetValue(id, math::float4(value.x, value.y, value.z, 0.0F)); }
Animator::GetSetValueResult Animator::SetQuaternion(uint32_t id, const Quaternionf& value) { return SetValue(id, math::float4(value.x, value.y, value.z, value.w)); }

Animator::GetSetValueResult Animator::GetFloat(uint32_t id, float& value) const
{
    value = 0.0F;
    return GetValue(id, value);
}

Animator::GetSetValueResult Animator::GetInteger(uint32_t id, int& value) const
{
    int32_t stored = 0;
    const GetSetValueResult result = GetValue(id, stored);
    value = stored;
    return result;
}

Animator::GetSetValueResult Animator::GetBool(uint32_t id, bool& value) const
{
    value = false;
    return GetValue(id, value);
}

Animator::GetSetValueResult Animator::GetVector(uint32_t id, Vector3f& value) const
{
    math::float4 stored(0.0F, 0.0F, 0.0F, 0.0F);
    const GetSetValueResult result = GetValue(id, stored);
    value = result == kParameterMatchesType ? Vector3f(stored.x, stored.y, stored.z) : Vector3f(0.0F, 0.0F, 0.0F);
    return result;
}

Animator::GetSetValueResult Animator::GetQuaternion(uint32_t id, Quaternionf& value) const
{
    math::float4 stored(0.0F, 0.0F, 0.0F, 1.0F);
    const GetSetValueResult result = GetValue(id, stored);
    if (result != kParameterMatchesType)
    {
        value = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
        return result;
    }
    const math::float4 q = math::normalise(stored);
    value = Quaternionf(q.x, q.y, q.z, q.w);
    return result;
}

Animator::GetSetValueResult Animator::SetFloatDamp(uint32_t id, float target, float dampTime, float deltaTime)
{
    gaitrix::dynamics::ScalDamp damp;
    damp.m_DampTime = dampTime;
    if (dampTime > 0.0F)
    {
        float current = 0.0F;
        if (GetFloat(id, current) == kParameterMatchesType)
            damp.m_Value = current;
    }
    damp.Evaluate(target, deltaTime);
    return SetFloat(id, damp.m_Value);
}

bool Animator::HasParameter(uint32_t id) const { return IsInitialize() && gaitrix::FindValueIndex(m_ControllerConstant->m_Values.Get(), id) != -1; }

Animator::GetSetValueResult Animator::ParameterControlledByCurve(uint32_t id) const
{
    if (!IsInitialize())
        return kAnimatorNotInitialized;
    const int32_t index = gaitrix::FindValueIndex(m_ControllerConstant->m_Values.Get(), id);
    if (index == -1)
        return kParameterDoesNotExist;
    return uint32_t(index) < m_ControllerMemory->m_AdditionalCount && m_ControllerMemory->m_IsAdditionalArray[index] ? kParameterIsControlledByCurve
                                                                                                                     : kParameterMatchesType;
}

void Animator::ValidateParameterString(GetSetValueResult result, const std::string& name) const
{
    switch (result)
    {
        case kParameterMismatchFailure: WarningStringIfLoggingActive(Format("Parameter type '%s' does not match.", name.c_str())); break;
        case kParameterDoesNotExist: WarningStringIfLoggingActive(Format("Parameter '%s' does not exist.", name.c_str())); break;
        case kAnimatorNotInitialized: WarningStringIfLoggingActive("Animator has not been initialized."); break;
        case kParameterIsControlledByCurve: WarningStringIfLoggingActive(Format("Parameter '%s' is controlled by a curve.", name.c_str())); break;
        default: break;
    }
}

void Animator::ValidateParameterID(GetSetValueResult result, uint32_t id) const { ValidateParameterString(result, Format("Hash %d", int32_t(id))); }

int Animator::GetHumanLayerCount() const { return IsInitialize() ? int(m_ControllerConstant->m_LayerCount) : 0; }

bool Animator::ValidateLayerIndex(int layer) const
{
    if (!IsInitialize())
        return false;
    if (layer < 0 || layer >= GetHumanLayerCount())
    {
        ErrorString(kInvalidLayerIndex);
        return false;
    }
    return true;
}

std::string Animator::GetHumanLayerName(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return std::string();
    AnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->StringFromID(m_ControllerConstant->m_HumanLayerArray[layer]->m_Binding) : std::string();
}

void Animator::SetHumanLayerWeight(int layer, float weight)
{
    if (ValidateLayerIndex(layer))
        m_AvatarMemory->m_ControllerMemory->m_LayerWeights[layer] = weight;
}

float Animator::GetHumanLayerWeight(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0F : 0.0F;
    return m_AvatarMemory->m_ControllerMemory->m_LayerWeights[layer];
}

void Animator::SetLayersAffectMassCenter(bool affect)
{
    if (m_AvatarInput != nullptr)
        m_AvatarInput->m_LayersAffectMassCenter = affect;
}

bool Animator::GetLayersAffectMassCenter() const { return m_AvatarInput != nullptr && m_AvatarInput->m_LayersAffectMassCenter; }

int Animator::GetLayerClipOffset(int layer) const
{
    if (layer <= 0 || !IsInitialize() || m_ControllerConstant->m_StateMachineCount == 0)
        return 0;
    int offset = 0;
    for (int l = 0; l < layer && l < int(m_ControllerConstant->m_LayerCount); ++l)
        offset += int(gaitrix::animation::GetLayerMotionCount(*m_ControllerConstant, uint32_t(l)));
    return offset;
}

const gaitrix::statemachine::StateMachineMemory* Animator::LayerStateMachineMemory(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return nullptr;
    const uint32_t machine = m_ControllerConstant->m_HumanLayerArray[layer]->m_StateMachineIndex;
    const gaitrix::animation::ControllerMemory& memory = *m_AvatarMemory->m_ControllerMemory;
    return machine < memory.m_StateMachineCount ? memory.m_StateMachineMemory[machine].Get() : nullptr;
}

bool Animator::GetAnimatorStateInfo(int layer, bool current, StateInfo& info) const
{
    const gaitrix::statemachine::StateMachineMemory* memory = LayerStateMachineMemory(layer);
    if (memory == nullptr || (!current && !memory->m_InTransition))
        return false;
    const uint32_t index = current ? memory->m_CurrentStateIndex : memory->m_NextStateIndex;
    const gaitrix::statemachine::StateMachineConstant& machine =
        *m_ControllerConstant->m_StateMachineArray[m_ControllerConstant->m_HumanLayerArray[layer]->m_StateMachineIndex];
    if (index >= machine.m_StateConstantCount || index >= memory->m_StateMemoryCount)
        return false;
    const gaitrix::statemachine::StateConstant& state = *machine.m_StateConstantArray[index];
    const gaitrix::statemachine::StateMemory& stateMemory = *memory->m_StateMemoryArray[index];
    info.nameHash = state.m_ID;
    info.normalizedTime = stateMemory.m_PreviousTime;
    info.length = stateMemory.m_Duration;
    info.tagHash = state.m_TagID;
    info.loop = state.m_Loop;
    return true;
}

std::string Animator::GetAnimatorStateName(int layer, bool current) const
{
    StateInfo info;
    if (!GetAnimatorStateInfo(layer, current, info))
        return std::string();
    AnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->StringFromID(info.nameHash) : std::string();
}

bool Animator::IsInTransition(int layer) const
{
    const gaitrix::statemachine::StateMachineMemory* memory = LayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

void Animator::ForceStateNormalizedTime(float normalizedTime)
{
    m_ForceStateTime = true;
    m_ForcedStateTime = normalizedTime;
}

bool Animator::GetAnimatorTransitionInfo(int layer, TransitionInfo& info) const
{
    const gaitrix::statemachine::StateMachineMemory* memory = LayerStateMachineMemory(layer);
    if (memory == nullptr || !memory->m_InTransition)
        return false;
    const gaitrix::statemachine::StateMachineConstant& machine =
        *m_ControllerConstant->m_StateMachineArray[m_ControllerConstant->m_HumanLayerArray[layer]->m_StateMachineIndex];
    const uint32_t number = memory->m_TransitionId;
    const gaitrix::statemachine::TransitionConstant* transition = nullptr;
    // Numbers from 20000 on are transitions of the any-state list.
    if (number >= 20000)
    {
        if (number - 20000 < machine.m_AnyStateTransitionConstantCount)
            transition = machine.m_AnyStateTransitionConstantArray[number - 20000].Get();
    }
    else if (memory->m_CurrentStateIndex < machine.m_StateConstantCount)
    {
        const gaitrix::statemachine::StateConstant& state = *machine.m_StateConstantArray[memory->m_CurrentStateIndex];
        if (number < state.m_TransitionConstantCount)
            transition = state.m_TransitionConstantArray[number].Get();
    }
    if (transition == nullptr)
        return false;
    info.nameHash = transition->m_ID;
    info.userNameHash = transition->m_UserID;
    info.normalizedTime = memory->m_TransitionTime;
    return true;
}

bool Animator::GetAnimationClipState(int layer, bool current, std::vector<AnimationInfo>& clips) const
{
    const gaitrix::statemachine::StateMachineMemory* memory = LayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    const gaitrix::animation::HumanLayerConstant& layerConstant = *m_ControllerConstant->m_HumanLayerArray[layer];
    const gaitrix::animation::ControllerWorkspace& workspace = *m_AvatarWorkspace->m_ControllerWorkspace;
    const gaitrix::statemachine::StateMachineOutput& output = *workspace.m_StateMachineOutput[layerConstant.m_StateMachineIndex];
    const gaitrix::statemachine::BlendNode* node = nullptr;
    float factor = 0.0F;
    if (current)
    {
        node = &output.m_CurrentBlendNode;
        factor = 1.0F - output.m_BlendFactor;
    }
    else if (memory->m_InTransition)
    {
        node = &output.m_NextBlendNode;
        factor = output.m_BlendFactor;
    }
    clips.clear();
    if (node == nullptr || node->m_BlendNodeLayer == nullptr || layerConstant.m_StateMachineMotionSetIndex >= output.m_MotionSetCount)
        return true;
    const gaitrix::statemachine::BlendNodeLayer& leaves = node->m_BlendNodeLayer[layerConstant.m_StateMachineMotionSetIndex];
    AnimatorController* controller = m_Controller;
    const size_t clipCount = controller != nullptr ? controller->GetAnimationClips().size() : 0;
    const size_t offset = size_t(GetLayerClipOffset(layer));
    clips.resize(leaves.m_OutputCount);
    for (uint32_t i = 0; i < leaves.m_OutputCount; ++i)
    {
        const size_t slot = offset + leaves.m_OutputIndexArray[i];
        // A slot past the list's end names no clip.
        if (slot < clipCount)
            clips[i].clip = controller->GetAnimationClips()[slot];
        clips[i].weight = leaves.m_OutputBlendArray[i] * factor;
    }
    return true;
}

void Animator::GetRootBlendTreeConstantAndWorkspace(int layer, uint32_t stateID, const gaitrix::animation::BlendTreeNodeConstant*& node,
                                                    gaitrix::animation::BlendTreeWorkspace*& workspace) const
{
    if (!ValidateLayerIndex(layer))
        return;
    const gaitrix::animation::HumanLayerConstant& layerConstant = *m_ControllerConstant->m_HumanLayerArray[layer];
    const uint32_t machineIndex = layerConstant.m_StateMachineIndex;
    const uint32_t motionSet = layerConstant.m_StateMachineMotionSetIndex;
    const gaitrix::statemachine::StateMachineConstant& machine = *m_ControllerConstant->m_StateMachineArray[machineIndex];
    const gaitrix::statemachine::StateMachineWorkspace* machineWorkspace = m_AvatarWorkspace->m_ControllerWorkspace->m_StateMachineWorkspace[machineIndex];
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
    {
        const gaitrix::statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
        if (state.m_ID != stateID || motionSet >= state.m_MotionSetCount)
            continue;
        // The motion set's tree through the index array: an earlier motion set without a tree has no
        // entry in the tree array.
        const int32_t tree = state.m_BlendTreeConstantIndexArray[motionSet];
        if (tree < 0 || uint32_t(tree) >= state.m_BlendTreeCount)
        {
            node = nullptr;
            workspace = nullptr;
            continue;
        }
        const gaitrix::animation::BlendTreeConstant& constant = *state.m_BlendTreeConstantArray[tree];
        node = constant.m_NodeCount > 0 ? constant.m_NodeArray[0].Get() : nullptr;
        workspace = machineWorkspace != nullptr && s < machineWorkspace->m_StateWorkspaceCount
                        ? machineWorkspace->m_StateWorkspaceArray[s]->m_BlendTreeWorkspaceArray[motionSet]
                        : nullptr;
    }
}
