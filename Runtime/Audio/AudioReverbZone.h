#pragma once
// AudioReverbZone (class 167): a kit 3D reverb at the transform, heard fully inside m_MinDistance and
// fading out at m_MaxDistance. Presets 0..26 send their table row (AudioReverbFilter.h) and copy it into
// the fields; any other preset sends the zone's own values as a user record. The reverb exists from
// AddToManager until Cleanup (kit shutdown) or destruction; RemoveFromManager only deactivates it. The
// manager moves it every frame (Update) and re-creates it after a kit restart (Init). Main thread only.

#include <cstdint>

#include "Runtime/AudioKit/AudioKitHandles.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeUtility.h"

struct AudioKitReverbProperties;

class AudioReverbZone : public Behaviour
{
    NERIN_DECLARE_OBJECT(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE(AudioReverbZone)
public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);
    ~AudioReverbZone() override;

    void Reset() override;
    void CheckConsistency() override { VerifyValues(); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // The position and the two distances to the reverb, when there is one.
    void Update() override;

    // Makes the reverb when missing (a failure is logged), activates it and sends the zone's values.
    void Init();
    void Cleanup();
    void SetFMODValues();
    // A negative minimum becomes 0, a maximum below the minimum the minimum; the rest into their ranges.
    void VerifyValues();
    // What SetFMODValues sends: the preset's row, or the user record.
    AudioKitReverbProperties GetReverbProperties() const;

    void SetReverbPreset(int preset);
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    AudioKitReverb GetKitReverb() const { return m_KitReverb; }
    // Script setters of the other fields: store, VerifyValues, SetFMODValues.
    void SetRoom(int v) { m_Room = v; Changed(); }
    void SetRoomHF(int v) { m_RoomHF = v; Changed(); }
    void SetRoomLF(int v) { m_RoomLF = v; Changed(); }
    void SetDecayTime(float v) { m_DecayTime = v; Changed(); }
    void SetDecayHFRatio(float v) { m_DecayHFRatio = v; Changed(); }
    void SetReflections(int v) { m_Reflections = v; Changed(); }
    void SetReflectionsDelay(float v) { m_ReflectionsDelay = v; Changed(); }
    void SetReverb(int v) { m_Reverb = v; Changed(); }
    void SetReverbDelay(float v) { m_ReverbDelay = v; Changed(); }
    void SetHFReference(float v) { m_HFReference = v; Changed(); }
    void SetLFReference(float v) { m_LFReference = v; Changed(); }
    void SetRoomRolloffFactor(float v) { m_RoomRolloffFactor = v; Changed(); }
    void SetDiffusion(float v) { m_Diffusion = v; Changed(); }
    void SetDensity(float v) { m_Density = v; Changed(); }
    int GetRoom() const { return m_Room; }
    int GetRoomHF() const { return m_RoomHF; }
    int GetRoomLF() const { return m_RoomLF; }
    float GetDecayTime() const { return m_DecayTime; }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    int GetReflections() const { return m_Reflections; }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    int GetReverb() const { return m_Reverb; }
    float GetReverbDelay() const { return m_ReverbDelay; }
    float GetHFReference() const { return m_HFReference; }
    float GetLFReference() const { return m_LFReference; }
    float GetRoomRolloffFactor() const { return m_RoomRolloffFactor; }
    float GetDiffusion() const { return m_Diffusion; }
    float GetDensity() const { return m_Density; }

    ListNode<AudioReverbZone> m_Node;

private:
    void ChangeProperties();
    void Changed()
    {
        VerifyValues();
        SetFMODValues();
    }

    float m_MinDistance, m_MaxDistance;
    int32_t m_ReverbPreset;
    int32_t m_Room, m_RoomHF;
    float m_DecayTime, m_DecayHFRatio;
    int32_t m_Reflections;
    float m_ReflectionsDelay;
    int32_t m_Reverb;
    float m_ReverbDelay, m_HFReference, m_RoomRolloffFactor, m_Diffusion, m_Density, m_LFReference;
    int32_t m_RoomLF;
    AudioKitReverb m_KitReverb;
};

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

void RegisterClass_AudioReverbZone();
