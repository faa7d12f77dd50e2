#pragma once
// The reverb presets and AudioReverbFilter (class 164). `GetReverbPreset` gives the room records of the
// 27 built-in presets (0 "off" to 26); a preset number outside 0..26 is a user preset, whose values are
// the component's own. The filter runs the kit's SFX reverb unit in the audio source's or listener's
// filter chain like every AudioFilter (AudioFilter.h): for a table preset, Update first copies the row's
// values into the fields (so a script's change to a copied field is replaced at once), then sends the 14
// unit parameters. Main thread only.

#include <cstdint>

#include "Runtime/Audio/AudioFilter.h"

struct AudioKitReverbProperties;

const int kReverbPresetCount = 27;
// Row `preset` of the table; null outside 0..26.
const AudioKitReverbProperties* GetReverbPreset(int preset);

class AudioReverbFilter : public AudioFilter
{
    NERIN_DECLARE_OBJECT(AudioReverbFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioReverbFilter)
public:
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    // The preset copy, then the 14 parameters into the unit (when it exists).
    void Update() override;
    // The preset copy alone.
    void ChangeProperties();

    void SetReverbPreset(int preset);
    int GetReverbPreset() const { return m_ReverbPreset; }

    // Script setters: store without clamping, then Update.
    void SetDryLevel(float v) { m_DryLevel = v; Update(); }
    void SetRoom(float v) { m_Room = v; Update(); }
    void SetRoomHF(float v) { m_RoomHF = v; Update(); }
    void SetRoomRolloff(float v) { m_RoomRolloff = v; Update(); }
    void SetDecayTime(float v) { m_DecayTime = v; Update(); }
    void SetDecayHFRatio(float v) { m_DecayHFRatio = v; Update(); }
    void SetReflectionsLevel(float v) { m_ReflectionsLevel = v; Update(); }
    void SetReflectionsDelay(float v) { m_ReflectionsDelay = v; Update(); }
    void SetReverbLevel(float v) { m_ReverbLevel = v; Update(); }
    void SetReverbDelay(float v) { m_ReverbDelay = v; Update(); }
    void SetDiffusion(float v) { m_Diffusion = v; Update(); }
    void SetDensity(float v) { m_Density = v; Update(); }
    void SetHFReference(float v) { m_HFReference = v; Update(); }
    void SetRoomLF(float v) { m_RoomLF = v; Update(); }
    void SetLFReference(float v) { m_LFReference = v; Update(); }
    float GetDryLevel() const { return m_DryLevel; }
    float GetRoom() const { return m_Room; }
    float GetRoomHF() const { return m_RoomHF; }
    float GetRoomRolloff() const { return m_RoomRolloff; }
    float GetDecayTime() const { return m_DecayTime; }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    float GetReflectionsLevel() const { return m_ReflectionsLevel; }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    float GetReverbLevel() const { return m_ReverbLevel; }
    float GetReverbDelay() const { return m_ReverbDelay; }
    float GetDiffusion() const { return m_Diffusion; }
    float GetDensity() const { return m_Density; }
    float GetHFReference() const { return m_HFReference; }
    float GetRoomLF() const { return m_RoomLF; }
    float GetLFReference() const { return m_LFReference; }

private:
    float m_DryLevel, m_Room, m_RoomHF, m_RoomRolloff, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReverbLevel, m_ReverbDelay,
        m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference, m_ReflectionsDelay;
    int32_t m_ReverbPreset;
};

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

void RegisterClass_AudioReverbFilter();
