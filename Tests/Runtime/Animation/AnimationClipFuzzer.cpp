// libFuzzer entry over the clip reader, seeded from the clip_layout_bytes.py fixtures: the input is one
// stored clip, read in native or swapped byte order (the first byte picks), then used as a loaded clip
// is: awakened, its range taken, its curves evaluated, its runtime asset asked for and the clip written.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
bool Setup()
{
    AddAnimationClassesToRegistry();
    StartObjectModel(kObjectModelClassesOnly);
    return true;
}

template<class Reader>
bool ReadWith(AnimationClip& clip, const uint8_t* data, size_t size, TransferInstructionFlags flags)
{
    MemoryCacheReader cacher(data, size);
    Reader reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(cacher, 0, size);
    clip.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Ready = Setup();
    (void)s_Ready;
    if (size < 1)
        return 0;
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    const bool read = (data[0] & 1) ? ReadWith<StreamedBinaryRead<true>>(*clip, data + 1, size - 1, kFlagSwapBytes)
                                    : ReadWith<StreamedBinaryRead<false>>(*clip, data + 1, size - 1, kNoTransferInstructionFlags);
    if (read)
    {
        clip->AwakeFromLoad(kDidLoadFromDisk);
        const std::pair<float, float> range = clip->GetRange();
        for (AnimationClip::QuaternionCurve& r : clip->GetRotationCurves())
            r.curve.Evaluate(range.first + 0.5F);
        for (AnimationClip::FloatCurve& r : clip->GetFloatCurves())
            r.curve.Evaluate(range.second);
        clip->GetRuntimeAsset();
        SerializationByteArray bytes;
        MemoryCacheWriter writer(bytes);
        StreamedBinaryWrite<false> transfer;
        transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
        transfer.GetCachedWriter().InitWrite(writer);
        clip->VirtualRedirectTransfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    DestroySingleObject(clip);
    return 0;
}
