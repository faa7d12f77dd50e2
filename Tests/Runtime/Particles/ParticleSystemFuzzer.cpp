// libFuzzer entry over the particle system reader, seeded from make_particle_system.py: the input is one
// stored system, read in native or swapped byte order (the first byte picks), then used as a loaded
// system is: simulated for a few frames on the calling thread and written again.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
bool Setup()
{
    static const EngineModule* const kModules[] = {&kParticleSystemsModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelClassesOnly);
    return true;
}

template<class Reader>
bool ReadWith(ParticleSystem& system, const uint8_t* data, size_t size, TransferInstructionFlags flags)
{
    MemoryCacheReader cacher(data, size);
    Reader reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(cacher, 0, size);
    system.VirtualRedirectTransfer(reader);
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
    ParticleSystem* system = CreateObjectFromCode<ParticleSystem>();
    const bool read = (data[0] & 1) ? ReadWith<StreamedBinaryRead<true>>(*system, data + 1, size - 1, kFlagSwapBytes)
                                    : ReadWith<StreamedBinaryRead<false>>(*system, data + 1, size - 1, kNoTransferInstructionFlags);
    if (read)
    {
        system->GetState().playing = true;
        system->GetInitialModule().SetMaxNumParticles(std::min(system->GetInitialModule().GetMaxNumParticles(), 2000));
        for (int frame = 0; frame < 4; ++frame)
            ParticleSystem::Update(*system, 0.05F);
        SerializationByteArray bytes;
        MemoryCacheWriter writer(bytes);
        StreamedBinaryWrite<false> transfer;
        transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
        transfer.GetCachedWriter().InitWrite(writer);
        system->VirtualRedirectTransfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    DestroySingleObject(system);
    return 0;
}
