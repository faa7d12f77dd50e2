#pragma once
// Handles of the audio kit's sounds, channels, channel groups, DSP units and 3D reverbs: a slot index and a generation, 0 is
// null. A stale handle makes every kit call answer kAudioKitErrInvalidHandle (Runtime/AudioKit/AudioKit.h).

#include <cstdint>

struct AudioKitSound
{
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const AudioKitSound&) const = default;
};
struct AudioKitChannel
{
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const AudioKitChannel&) const = default;
};
struct AudioKitChannelGroup
{
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const AudioKitChannelGroup&) const = default;
};
struct AudioKitDSP
{
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const AudioKitDSP&) const = default;
};
struct AudioKitReverb
{
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const AudioKitReverb&) const = default;
};
