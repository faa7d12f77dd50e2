#pragma once
// Handles of the audio kit's sounds, channels, channel groups, DSP units and 3D reverbs: a slot index and a generation, 0 is
// null. A stale handle makes every kit call answer kAudioKitErrInvalidHandle (Runtime/AudioKit/AudioKit.h).

#include "Runtime/Handles/Handle.h"

struct AudioKitSoundTag;
struct AudioKitChannelTag;
struct AudioKitChannelGroupTag;
struct AudioKitDSPTag;
struct AudioKitReverbTag;
typedef handles::Handle<AudioKitSoundTag> AudioKitSound;
typedef handles::Handle<AudioKitChannelTag> AudioKitChannel;
typedef handles::Handle<AudioKitChannelGroupTag> AudioKitChannelGroup;
typedef handles::Handle<AudioKitDSPTag> AudioKitDSP;
typedef handles::Handle<AudioKitReverbTag> AudioKitReverb;
