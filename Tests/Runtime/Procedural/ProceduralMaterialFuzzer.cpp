// libFuzzer entry over the procedural readers, seeded from procedural_bytes.py: the first byte picks the
// class (package, material or output texture) and the byte order; the rest is one stored object, read,
// then used as a loaded one is: dependencies resolved, inputs listed and set, the preset written and
// applied, the baked pixels read, and the object written again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralMaterialsModule.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Textures/TexturesModule.h"

namespace
{
bool Setup()
{
    static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule, &kProceduralMaterialsModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelClassesOnly);
    return true;
}

template <class Reader> bool ReadWith(Object& object, const uint8_t* data, size_t size, TransferInstructionFlags flags)
{
    MemoryCacheReader cacher(data, size);
    Reader reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(cacher, 0, size);
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}

void WriteAgain(Object& object)
{
    SerializationByteArray bytes;
    MemoryCacheWriter writer(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    transfer.GetCachedWriter().InitWrite(writer);
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
}

void Use(ProceduralMaterial& material)
{
    material.AwakeDependencies(false);
    for (const std::string& name : material.GetSubstanceProperties())
    {
        material.SetSubstanceVector(name, Vector4f(0.5F, 2.0F, -3.0F, 1e30F));
        material.GetSubstanceEnum(name);
        material.SetSubstanceEnum(name, 1);
        material.GetSubstanceTexture(name);
    }
    material.SetPreset(material.GetPreset());
    material.UpdateAnimation(1.0F);
}

void Use(ProceduralTexture& texture)
{
    const TextureParameters& baked = texture.GetBakedParameters();
    if (baked.width > 0 && baked.height > 0 && int64_t(baked.width) * baked.height <= 1 << 16)
    {
        std::vector<ColorRGBA32> pixels(size_t(baked.width) * baked.height);
        texture.GetPixels32(0, 0, baked.width, baked.height, pixels.data());
    }
    texture.IsBaked();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Ready = Setup();
    (void)s_Ready;
    if (size < 1)
        return 0;
    const int kind = (data[0] >> 1) % 3;
    Object* object = kind == 0   ? static_cast<Object*>(CreateObjectFromCode<SubstanceArchive>())
                     : kind == 1 ? static_cast<Object*>(CreateObjectFromCode<ProceduralMaterial>())
                                 : static_cast<Object*>(CreateObjectFromCode<ProceduralTexture>());
    const bool read = (data[0] & 1) ? ReadWith<StreamedBinaryRead<true>>(*object, data + 1, size - 1, kFlagSwapBytes)
                                    : ReadWith<StreamedBinaryRead<false>>(*object, data + 1, size - 1, kNoTransferInstructionFlags);
    if (read)
    {
        if (kind == 1)
            Use(static_cast<ProceduralMaterial&>(*object));
        if (kind == 2)
            Use(static_cast<ProceduralTexture&>(*object));
        WriteAgain(*object);
    }
    DestroySingleObject(object);
    return 0;
}
