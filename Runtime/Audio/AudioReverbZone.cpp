#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(AudioReverbZone, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)
INSTANTIATE_TEMPLATE_TRANSFER(AudioReverbZone)

namespace
{
    template<class T>
    T ZoneClamp(T value, T low, T high)
    {
        return std::min(std::max(value, low), high);
    }

    AudioKitSystem* ZoneKitSystem()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetKitSystem() : nullptr;
    }
}

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Node(this)
{
    Reset();
}

AudioReverbZone::~AudioReverbZone()
{
    Cleanup();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
    m_Node.RemoveFromList();
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0F;
    m_MaxDistance = 15.0F;
    m_ReverbPreset = 1;
    m_RoomRolloffFactor = 0.0F;
    ChangeProperties();
}

void AudioReverbZone::ChangeProperties()
{
    m_RoomRolloffFactor = 0.0F;
    const AudioKitReverbProperties* p = ::GetReverbPreset(m_ReverbPreset);
    if (p == nullptr)
        return;
    m_Room = p->room;
    m_RoomHF = p->roomHF;
    m_RoomLF = p->roomLF;
    m_DecayTime = p->decayTime;
    m_DecayHFRatio = p->decayHFRatio;
    m_Reflections = p->reflections;
    m_ReflectionsDelay = p->reflectionsDelay;
    m_Reverb = p->reverb;
    m_ReverbDelay = p->reverbDelay;
    m_HFReference = p->hfReference;
    m_LFReference = p->lfReference;
    m_Diffusion = p->diffusion;
    m_Density = p->density;
}

void AudioReverbZone::VerifyValues()
{
    m_MinDistance = std::max(m_MinDistance, 0.0F);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = ZoneClamp<int32_t>(m_Room, -10000, 0);
    m_RoomHF = ZoneClamp<int32_t>(m_RoomHF, -10000, 0);
    m_DecayTime = ZoneClamp(m_DecayTime, 0.1F, 20.0F);
    m_DecayHFRatio = ZoneClamp(m_DecayHFRatio, 0.1F, 2.0F);
    m_Reflections = ZoneClamp<int32_t>(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = ZoneClamp(m_ReflectionsDelay, 0.0F, 0.3F);
    m_Reverb = ZoneClamp<int32_t>(m_Reverb, -10000, 2000);
    m_ReverbDelay = ZoneClamp(m_ReverbDelay, 0.0F, 0.1F);
    m_HFReference = ZoneClamp(m_HFReference, 1000.0F, 20000.0F);
    m_RoomRolloffFactor = ZoneClamp(m_RoomRolloffFactor, 0.0F, 10.0F);
    m_Diffusion = ZoneClamp(m_Diffusion, 0.0F, 100.0F);
    m_Density = ZoneClamp(m_Density, 0.0F, 100.0F);
    m_LFReference = ZoneClamp(m_LFReference, 20.0F, 1000.0F);
    m_RoomLF = ZoneClamp<int32_t>(m_RoomLF, -10000, 0);
}

AudioKitReverbProperties AudioReverbZone::GetReverbProperties() const
{
    // Negative presets select no row and are sent as the zone's own values, like user presets.
    if (const AudioKitReverbProperties* p = ::GetReverbPreset(m_ReverbPreset))
        return *p;
    AudioKitReverbProperties user;
    user.instance = 0;
    user.environment = -1;
    user.environmentDiffusion = 1.0F;
    user.room = m_Room;
    user.roomHF = m_RoomHF;
    user.roomLF = m_RoomLF;
    user.decayTime = m_DecayTime;
    user.decayHFRatio = m_DecayHFRatio;
    user.decayLFRatio = 1.0F;
    user.reflections = m_Reflections;
    user.reflectionsDelay = m_ReflectionsDelay;
    user.reverb = m_Reverb;
    user.reverbDelay = m_ReverbDelay;
    user.modulationTime = 0.25F;
    user.modulationDepth = 0.0F;
    user.hfReference = m_HFReference;
    user.lfReference = m_LFReference;
    user.diffusion = m_Diffusion;
    user.density = m_Density;
    user.flags = 0x33F;
    return user;
}

void AudioReverbZone::SetFMODValues()
{
    AudioKitSystem* system = ZoneKitSystem();
    if (system == nullptr || !m_KitReverb)
        return;
    const Vector3f p = GetGameObjectPtr() != nullptr ? GetTransform().GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    const AudioKitVector position{p.x, p.y, p.z};
    system->ReverbSet3DAttributes(m_KitReverb, &position, m_MinDistance, m_MaxDistance);
    const AudioKitReverbProperties properties = GetReverbProperties();
    system->ReverbSetProperties(m_KitReverb, &properties);
}

void AudioReverbZone::Init()
{
    AudioKitSystem* system = ZoneKitSystem();
    if (system == nullptr)
        return;
    if (!m_KitReverb)
    {
        const int result = system->CreateReverb(&m_KitReverb);
        if (result != kAudioKitOk)
        {
            ErrorString(AudioKitErrorString(result));
            m_KitReverb = AudioKitReverb();
        }
    }
    if (m_KitReverb)
        system->ReverbSetActive(m_KitReverb, true);
    SetFMODValues();
    system->Update();
}

void AudioReverbZone::Cleanup()
{
    if (AudioKitSystem* system = ZoneKitSystem(); system != nullptr && m_KitReverb)
        system->ReverbRelease(m_KitReverb);
    m_KitReverb = AudioKitReverb();
}

void AudioReverbZone::Update()
{
    AudioKitSystem* system = ZoneKitSystem();
    if (system == nullptr || !m_KitReverb)
        return;
    const Vector3f p = GetTransform().GetPosition();
    const AudioKitVector position{p.x, p.y, p.z};
    system->ReverbSet3DAttributes(m_KitReverb, &position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ChangeProperties();
    SetFMODValues();
}

void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioReverbZone(this);
}

void AudioReverbZone::RemoveFromManager()
{
    if (AudioKitSystem* system = ZoneKitSystem(); system != nullptr && m_KitReverb)
        system->ReverbSetActive(m_KitReverb, false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    ChangeProperties();
    SetFMODValues();
}

void AudioReverbZone::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    Changed();
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    Changed();
}
