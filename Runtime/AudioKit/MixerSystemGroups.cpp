// Channel groups: the tree whose volumes multiply.

#include "Runtime/AudioKit/MixerSystem.h"

#include <cmath>
#include <mutex>

namespace audiokit
{
int MixerSystem::GetMasterChannelGroup(AudioKitChannelGroup* group)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (group == nullptr)
        return kAudioKitErrInvalidParam;
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, "GetMasterChannelGroup");
    group->id = MakeId(0, m_Groups[0].generation);
    return kAudioKitOk;
}

int MixerSystem::CreateChannelGroup(const char* name, AudioKitChannelGroup* group)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (group == nullptr)
        return kAudioKitErrInvalidParam;
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, "CreateChannelGroup");
    size_t index = 1;
    while (index < m_Groups.size() && m_Groups[index].live)
        ++index;
    if (index >= kIndexMask)
        return Fail(kAudioKitErrMemory, "CreateChannelGroup");
    if (index == m_Groups.size())
        m_Groups.emplace_back();
    GroupSlot& g = m_Groups[index];
    g.live = true;
    g.name = name != nullptr ? name : "";
    g.parent = 0;
    g.volume = 1.0F;
    group->id = MakeId(uint32_t(index), g.generation);
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupAddGroup(AudioKitChannelGroup parent, AudioKitChannelGroup child)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const int p = GroupIndex(parent), c = GroupIndex(child);
    if (p < 0 || c <= 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupAddGroup");
    for (int g = p; g >= 0; g = m_Groups[size_t(g)].parent)
        if (g == c)
            return Fail(kAudioKitErrInvalidParam, "ChannelGroupAddGroup");
    m_Groups[size_t(c)].parent = p;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupGetParentGroup(AudioKitChannelGroup group, AudioKitChannelGroup* parent)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0 || parent == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupGetParentGroup");
    const int p = m_Groups[size_t(g)].parent;
    *parent = AudioKitChannelGroup();
    if (p >= 0)
        parent->id = MakeId(uint32_t(p), m_Groups[size_t(p)].generation);
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupDisconnect(AudioKitChannelGroup group)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupDisconnect");
    if (g == 0)
        return Fail(kAudioKitErrInvalidParam, "ChannelGroupDisconnect");
    m_Groups[size_t(g)].parent = -1;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupSetVolume(AudioKitChannelGroup group, float volume)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupSetVolume");
    if (!std::isfinite(volume))
        return Fail(kAudioKitErrInvalidParam, "ChannelGroupSetVolume");
    m_Groups[size_t(g)].volume = volume;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupGetVolume(AudioKitChannelGroup group, float* volume)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g < 0 || volume == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupGetVolume");
    *volume = m_Groups[size_t(g)].volume;
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupRelease(AudioKitChannelGroup group)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const int g = GroupIndex(group);
    if (g <= 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelGroupRelease");
    for (GroupSlot& other : m_Groups)
        if (other.live && other.parent == g)
            other.parent = 0;
    for (ChannelSlot& c : m_Channels)
        if (c.live && c.group == g)
            c.group = 0;
    for (int d : m_Groups[size_t(g)].dsps)
        m_DSPs[size_t(d)].group = -1;
    m_Groups[size_t(g)].dsps.clear();
    m_Groups[size_t(g)].live = false;
    m_Groups[size_t(g)].generation = NextGeneration(m_Groups[size_t(g)].generation);
    return kAudioKitOk;
}

int MixerSystem::GroupIndex(AudioKitChannelGroup group) const
{
    const uint32_t index = (group.id & kIndexMask) - 1;
    if (group.id == 0 || index >= m_Groups.size())
        return -1;
    const GroupSlot& slot = m_Groups[index];
    return slot.live && slot.generation == (group.id >> kIndexBits) ? int(index) : -1;
}

int MixerSystem::GroupDepth(int group) const
{
    int depth = 0;
    for (int g = m_Groups[size_t(group)].parent; g >= 0 && depth < 64; g = m_Groups[size_t(g)].parent)
        ++depth;
    return depth;
}
} // namespace audiokit
