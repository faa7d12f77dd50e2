// Channel groups: the tree whose volumes multiply.

#include "Runtime/AudioKit/MixerSystem.h"

#include <cmath>
#include <mutex>

namespace audiokit
{
int MixerSystem::GetMasterChannelGroup(AudioKitChannelGroup* group)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (group == nullptr)
        return kAudioKitErrInvalidParam;
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, "GetMasterChannelGroup");
    group->value = m_Groups.IdOfSlot(0);
    return kAudioKitOk;
}

int MixerSystem::CreateChannelGroup(const char* name, AudioKitChannelGroup* group)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (group == nullptr)
        return kAudioKitErrInvalidParam;
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, "CreateChannelGroup");
    GroupSlot g;
    g.name = name != nullptr ? name : "";
    g.parent = 0;
    group->value = m_Groups.Add(std::move(g));
    return *group ? kAudioKitOk : Fail(kAudioKitErrMemory, "CreateChannelGroup");
}

int MixerSystem::ChannelGroupAddGroup(AudioKitChannelGroup parent, AudioKitChannelGroup child)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int p = GroupIndex(parent), c = GroupIndex(child);
    if (p < 0 || c <= 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupAddGroup");
    for (int g = p; g >= 0; g = GroupAt(g).parent)
        if (g == c)
            return Fail(kAudioKitErrInvalidParam, "ChannelGroupAddGroup");
    GroupAt(c).parent = p;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupGetParentGroup(AudioKitChannelGroup group, AudioKitChannelGroup* parent)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0 || parent == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupGetParentGroup");
    const int p = GroupAt(g).parent;
    *parent = AudioKitChannelGroup();
    if (p >= 0)
        parent->value = m_Groups.IdOfSlot(uint32_t(p));
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupDisconnect(AudioKitChannelGroup group)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupDisconnect");
    if (g == 0)
        return Fail(kAudioKitErrInvalidParam, "ChannelGroupDisconnect");
    GroupAt(g).parent = -1;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupSetVolume(AudioKitChannelGroup group, float volume)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupSetVolume");
    if (!std::isfinite(volume))
        return Fail(kAudioKitErrInvalidParam, "ChannelGroupSetVolume");
    GroupAt(g).volume = volume;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupGetVolume(AudioKitChannelGroup group, float* volume)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0 || volume == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupGetVolume");
    *volume = GroupAt(g).volume;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupRelease(AudioKitChannelGroup group)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g <= 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupRelease");
    m_Groups.ForEach([g](uint32_t, GroupSlot& other) {
        if (other.parent == g)
            other.parent = 0;
    });
    m_Channels.ForEach([g](uint32_t, ChannelSlot& c) {
        if (c.group == g)
            c.group = 0;
    });
    for (int d : GroupAt(g).dsps)
        DSPAt(d).group = -1;
    m_Groups.Remove(group.value);
    return kAudioKitOk;
}

int MixerSystem::GroupIndex(AudioKitChannelGroup group) const
{
    return m_Groups.Get(group.value) != nullptr ? int(KitSlotTable<GroupSlot>::Layout::SlotOf(group.value)) : -1;
}

int MixerSystem::GroupDepth(int group) const
{
    int depth = 0;
    for (int g = GroupAt(group).parent; g >= 0 && depth < 64; g = GroupAt(g).parent)
        ++depth;
    return depth;
}
} // namespace audiokit
