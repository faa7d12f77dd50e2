// DSP units: built-in effects and read callbacks on channel groups.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace audiokit
{
#define NERIN_KIT_DSP(call)                              \
    std::lock_guard<KitLock> lock(m_Mutex); \
    const int index = DSPIndex(dsp);                     \
    if (index < 0)                                       \
        return Fail(kAudioKitErrInvalidHandle, call);    \
    DSPSlot& unit = DSPAt(index);                        \
    (void)unit

int MixerSystem::CreateDSPByType(int type, AudioKitDSP* dsp)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (dsp == nullptr)
        return kAudioKitErrInvalidParam;
    *dsp = AudioKitDSP();
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, "CreateDSPByType");
    std::unique_ptr<KitEffect> effect = CreateKitEffect(type, m_SampleRate);
    if (effect == nullptr)
        return Fail(kAudioKitErrUnsupported, "CreateDSPByType");
    DSPSlot unit;
    unit.type = type;
    unit.effect = std::move(effect);
    dsp->value = m_DSPs.Add(std::move(unit));
    return *dsp ? kAudioKitOk : Fail(kAudioKitErrMemory, "CreateDSPByType");
}

int MixerSystem::CreateDSP(const AudioKitDSPDescription* description, AudioKitDSP* dsp)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (dsp == nullptr || description == nullptr)
        return kAudioKitErrInvalidParam;
    *dsp = AudioKitDSP();
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, "CreateDSP");
    DSPSlot unit;
    unit.read = description->read;
    unit.userData = description->userData;
    dsp->value = m_DSPs.Add(std::move(unit));
    return *dsp ? kAudioKitOk : Fail(kAudioKitErrMemory, "CreateDSP");
}

int MixerSystem::DSPRelease(AudioKitDSP dsp)
{
    NERIN_KIT_DSP("DSPRelease");
    Disconnect(index);
    m_DSPs.Remove(dsp.value);
    return kAudioKitOk;
}

int MixerSystem::DSPRemove(AudioKitDSP dsp)
{
    NERIN_KIT_DSP("DSPRemove");
    Disconnect(index);
    return kAudioKitOk;
}

int MixerSystem::DSPSetParameter(AudioKitDSP dsp, int parameter, float value)
{
    NERIN_KIT_DSP("DSPSetParameter");
    if (unit.effect == nullptr || !unit.effect->SetParameter(parameter, value))
        return Fail(kAudioKitErrInvalidParam, "DSPSetParameter");
    return kAudioKitOk;
}

int MixerSystem::DSPGetParameter(AudioKitDSP dsp, int parameter, float* value)
{
    NERIN_KIT_DSP("DSPGetParameter");
    if (unit.effect == nullptr || !unit.effect->GetParameter(parameter, value))
        return Fail(kAudioKitErrInvalidParam, "DSPGetParameter");
    return kAudioKitOk;
}

int MixerSystem::DSPGetNumParameters(AudioKitDSP dsp, int* count)
{
    NERIN_KIT_DSP("DSPGetNumParameters");
    if (count == nullptr)
        return kAudioKitErrInvalidParam;
    *count = unit.effect != nullptr ? unit.effect->GetParameterCount() : 0;
    return kAudioKitOk;
}

int MixerSystem::DSPSetBypass(AudioKitDSP dsp, bool bypass)
{
    NERIN_KIT_DSP("DSPSetBypass");
    unit.bypass = bypass;
    return kAudioKitOk;
}

int MixerSystem::DSPGetBypass(AudioKitDSP dsp, bool* bypass)
{
    NERIN_KIT_DSP("DSPGetBypass");
    if (bypass == nullptr)
        return kAudioKitErrInvalidParam;
    *bypass = unit.bypass;
    return kAudioKitOk;
}

int MixerSystem::DSPSetUserData(AudioKitDSP dsp, void* userData)
{
    NERIN_KIT_DSP("DSPSetUserData");
    unit.userData = userData;
    return kAudioKitOk;
}

int MixerSystem::DSPGetUserData(AudioKitDSP dsp, void** userData)
{
    NERIN_KIT_DSP("DSPGetUserData");
    if (userData == nullptr)
        return kAudioKitErrInvalidParam;
    *userData = unit.userData;
    return kAudioKitOk;
}

int MixerSystem::DSPGetType(AudioKitDSP dsp, int* type)
{
    NERIN_KIT_DSP("DSPGetType");
    if (type == nullptr)
        return kAudioKitErrInvalidParam;
    *type = unit.type;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupAddDSP(AudioKitChannelGroup group, AudioKitDSP dsp)
{
    NERIN_KIT_DSP("ChannelGroupAddDSP");
    const int g = GroupIndex(group);
    if (g < 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupAddDSP");
    Disconnect(index);
    GroupAt(g).dsps.push_back(index);
    m_GroupsMayHaveUnits = true;
    unit.group = g;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupGetNumDSPs(AudioKitChannelGroup group, int* count)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0 || count == nullptr)
        return Fail(g < 0 ? kAudioKitErrInvalidHandle : kAudioKitErrInvalidParam, "ChannelGroupGetNumDSPs");
    *count = int(GroupAt(g).dsps.size());
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupGetDSP(AudioKitChannelGroup group, int position, AudioKitDSP* dsp)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupGetDSP");
    const std::vector<int>& list = GroupAt(g).dsps;
    if (dsp == nullptr || position < 0 || position >= int(list.size()))
        return Fail(kAudioKitErrInvalidParam, "ChannelGroupGetDSP");
    dsp->value = m_DSPs.IdOfSlot(uint32_t(list[size_t(position)]));
    return kAudioKitOk;
}

int MixerSystem::DSPIndex(AudioKitDSP dsp) const
{
    return m_DSPs.Get(dsp.value) != nullptr ? int(KitSlotTable<DSPSlot>::Layout::SlotOf(dsp.value)) : -1;
}

void MixerSystem::Disconnect(int index)
{
    DSPSlot& unit = DSPAt(index);
    if (unit.group >= 0 && m_Groups.AtSlot(uint32_t(unit.group)) != nullptr)
        std::erase(GroupAt(unit.group).dsps, index);
    unit.group = -1;
}

#undef NERIN_KIT_DSP
} // namespace audiokit
