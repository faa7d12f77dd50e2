// One material's generation on the generator thread: the changed inputs and the outputs to render go to
// the kit, which renders them and hands each finished output to the procedural system's callback; and
// the image inputs the kit asks for while it renders.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/ProceduralKit/ProceduralKitPackage.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/ThreadedSubstanceSystem.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(sizeof(SubstanceTexture_) == sizeof(PkitTexture) && offsetof(SubstanceTexture_, level0Width) == offsetof(PkitTexture, level0Width) &&
                  offsetof(SubstanceTexture_, mipmapCount) == offsetof(PkitTexture, mipmapCount),
              "a finished output is the kit's texture record");

namespace
{
PkitHandle* HandleOf(const ProceduralMaterial& material) { return static_cast<PkitHandle*>(material.GetSubstanceHandle()); }

ThreadedSubstanceSystem* System() { return dynamic_cast<ThreadedSubstanceSystem*>(GetSubstanceSystemPtr()); }
} // namespace

void ProceduralMaterial::GetOutputSize(int& width, int& height) const
{
    int log2Width = m_Width, log2Height = m_Height;
    if (const SubstanceInput* size = FindSubstanceInput("$outputsize"))
    {
        log2Width = int(size->value.scalar[0]);
        log2Height = int(size->value.scalar[1]);
    }
    width = 1 << std::clamp(log2Width, 0, int(kPackageMaxLog2Size));
    height = 1 << std::clamp(log2Height, 0, int(kPackageMaxLog2Size));
}

bool ProceduralMaterial::ProcessTexturesThreaded(Results& results)
{
    if (IsFlagEnabled(Flag_Broken) || HandleOf(*this) == nullptr)
        return true;
    ThreadedSubstanceSystem* system = System();
    if (system == nullptr)
        return false;
    system->UpdateMemoryBudget();
    std::set<unsigned> cached;
    if (PreProcess(cached))
        return true;
    bool changed = false;
    std::set<unsigned> altered;
    ApplyInputs(changed, false, altered);
    ApplyOutputs(changed, false, altered, cached);
    ApplyInputs(changed, true, altered);
    ApplyOutputs(changed, true, altered, cached);
    PkitHandle* handle = HandleOf(*this);
    if (!changed)
    {
        pkitHandleFlush(handle);
        return false;
    }
    if (pkitHandleStart(handle, 0) != kPkitOk)
        ErrorStringObject("Failed to start substance computation", this);
    pkitHandleFlush(handle);
    PostProcess(results, cached);
    return true;
}

void ProceduralMaterial::ApplyInputs(bool& changed, bool hintPass, std::set<unsigned>& altered)
{
    PkitHandle* handle = HandleOf(*this);
    int imageOrdinal = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        const int ordinal = input.internalType == SubstanceInput::kKitTypeImage ? imageOrdinal++ : -1;
        if (IsFlagEnabled(Flag_ConstSizeAndSeed) && IsSubstanceSizeOrSeedInput(input.name))
            continue;
        if (!hintPass)
        {
            if (!input.IsFlagSet(SubstanceInput::InputFlag_Modified) && !input.IsFlagSet(SubstanceInput::InputFlag_Dirty))
                continue;
            unsigned result = kPkitOk;
            bool pushed = true;
            if (input.internalType <= 3)
                result = pkitHandlePushSetInput(handle, kPkitPushInputValue, input.internalIndex, unsigned(input.internalType), input.value.scalar, 0);
            else if (IsSubstanceKitTypeInteger(input.internalType))
            {
                int values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = int(input.value.scalar[i]);
                result = pkitHandlePushSetInput(handle, kPkitPushInputValue, input.internalIndex, unsigned(input.internalType), values, 0);
            }
            else if (input.internalType == SubstanceInput::kKitTypeImage)
            {
                if (ordinal < int(m_TextureInputs.size()))
                    result = pkitHandlePushSetInput(handle, kPkitPushInputValue, input.internalIndex, unsigned(input.internalType),
                                                    m_TextureInputs[ordinal].inputDesc, 0);
                else
                {
                    ErrorStringObject("failed to apply substance input image", this);
                    pushed = false;
                }
            }
            else
            {
                ErrorStringObject("unsupported substance input type", this);
                pushed = false;
            }
            if (pushed && result != kPkitOk)
                ErrorStringObject("Failed to apply substance input", this);
            altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
            continue;
        }
        if (input.IsFlagSet(SubstanceInput::InputFlag_Modified) || input.IsFlagSet(SubstanceInput::InputFlag_Cached))
        {
            if (!input.IsFlagSet(SubstanceInput::InputFlag_NoHint) &&
                pkitHandlePushSetInput(handle, kPkitPushHint, input.internalIndex, unsigned(input.internalType), nullptr, 0) != kPkitOk)
                ErrorStringObject("Failed to apply substance input as hint", this);
            changed = true;
            input.EnableFlag(SubstanceInput::InputFlag_Modified, false);
        }
        if (input.IsFlagSet(SubstanceInput::InputFlag_Dirty))
        {
            changed = true;
            input.EnableFlag(SubstanceInput::InputFlag_Dirty, false);
        }
    }
}

void ProceduralMaterial::ApplyOutputs(bool& changed, bool hintPass, std::set<unsigned>& altered, const std::set<unsigned>& cached)
{
    ThreadedSubstanceSystem* system = System();
    if (system == nullptr)
        return;
    if (!hintPass)
        for (ProceduralTexture* texture : m_ResolvedTextures)
            if (texture != nullptr && texture->GetDataWidth() == 0)
            {
                altered.insert(texture->GetSubstanceBaseTextureUID());
                changed = true;
            }
    std::map<uint32_t, ProceduralTexture*>& outputs = system->GetOutputTextures();
    outputs.clear();
    std::vector<uint32_t> list;
    for (ProceduralTexture* texture : m_ResolvedTextures)
    {
        if (texture == nullptr)
            continue;
        const uint32_t own = texture->GetSubstanceBaseTextureUID();
        if (altered.count(own) == 0 || cached.count(own) != 0)
            continue;
        outputs[texture->GetSubstanceTextureUID()] = texture;
        list.push_back(texture->GetSubstanceTextureUID());
    }
    if (list.empty())
    {
        altered.clear();
        changed = false;
        return;
    }
    const unsigned options = hintPass ? kPkitPushOutputsRender | kPkitPushHint : kPkitPushOutputsRender;
    if (pkitHandlePushOutputs(HandleOf(*this), options, list.data(), unsigned(list.size()), 0) != kPkitOk)
        ErrorStringObject("Failed to apply substance texture outputs", this);
}

PkitTextureInput* ProceduralMaterial::ApplyTextureInput(int inputIndex, const PkitTextureInput& request)
{
    int ordinal = 0;
    const SubstanceInput* found = nullptr;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (int(input.internalIndex) == inputIndex)
        {
            found = &input;
            break;
        }
        if (input.internalType == SubstanceInput::kKitTypeImage)
            ++ordinal;
    }
    if (found == nullptr || ordinal >= int(m_TextureInputs.size()))
    {
        ErrorStringObject("Failed to push Substance texture input", this);
        return nullptr;
    }
    TextureFormat format;
    bool wide = false;
    int channels = 4;
    switch (request.pixelFormat)
    {
        case kPkitFormatRGBA8: format = kTexFormatRGBA32; break;
        case kPkitFormatRGB8: format = kTexFormatRGB24; channels = 3; break;
        case kPkitFormatRGBA16: format = kTexFormatRGBA32; wide = true; break;
        case kPkitFormatRGB16: format = kTexFormatRGB24; wide = true; channels = 3; break;
        case kPkitFormatDXT1: format = kTexFormatDXT1; break;
        case kPkitFormatDXT3: format = kTexFormatDXT3; break;
        case kPkitFormatDXT5: format = kTexFormatDXT5; break;
        case kPkitFormatL8: format = kTexFormatAlpha8; channels = 1; break;
        default:
            ErrorStringObject("Failed to push Substance texture input : unsupported format", this);
            return nullptr;
    }
    TextureInput& entry = m_TextureInputs[ordinal];
    if (entry.inputDesc == nullptr)
    {
        entry.inputDesc = NERIN_MALLOC_ALIGNED(kMemSubstance, sizeof(PkitTextureInput), 16);
        std::memset(entry.inputDesc, 0, sizeof(PkitTextureInput));
    }
    PkitTextureInput& stored = *static_cast<PkitTextureInput*>(entry.inputDesc);
    const int width = int(std::clamp<uint32_t>(request.level0Width, 1, 4096));
    const int height = int(std::clamp<uint32_t>(request.level0Height, 1, 4096));
    if (entry.image == nullptr)
        entry.image = NERIN_NEW(Image, kMemNewDelete)();
    if (stored.level0Width != request.level0Width || stored.level0Height != request.level0Height || stored.pixelFormat != request.pixelFormat ||
        entry.image->GetWidth() != width || entry.image->GetHeight() != height)
    {
        stored = request;
        stored.level0Width = uint32_t(width);
        stored.level0Height = uint32_t(height);
        stored.texture.level0Width = uint16_t(width);
        stored.texture.level0Height = uint16_t(height);
        stored.texture.mipmapCount = request.mipmapCount;
        stored.texture.pixelFormat = request.pixelFormat;
        stored.texture.channelsOrder = 0;
        entry.image->SetImage(width, height, format, true);
        NERIN_FREE(kMemSubstance, entry.buffer16);
        entry.buffer16 = nullptr;
        if (wide)
        {
            const size_t values = size_t(width) * size_t(height) * size_t(channels);
            entry.buffer16 = static_cast<uint16_t*>(
                malloc_internal(values * sizeof(uint16_t), 16, kMemSubstance, kAllocateOptionalMayFail, __FILE__, __LINE__));
            if (entry.buffer16 == nullptr)
            {
                ErrorStringObject("Could not allocate memory for textureInput.buffer (ApplyTextureInput)", this);
                stored = PkitTextureInput{};
                return nullptr;
            }
            stored.texture.buffer = entry.buffer16;
        }
        else
            stored.texture.buffer = entry.image->GetImageData();
    }
    Image& image = *entry.image;
    if (entry.texture == nullptr)
        image.ClearImage(ColorRGBA32(255, 255, 255, 255));
    else if (entry.texture->ExtractImage(&image, 0))
        image.FlipImageY();
    else
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", this);
        if (entry.texture->GetRawImageData() != nullptr)
            ErrorStringObject("ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it to RAW, then reimport the material",
                              entry.texture);
        else
            ErrorStringObject("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport", entry.texture);
        image.ClearImage(ColorRGBA32(255, 0, 0, 255));
    }
    if (wide && image.GetImageData() != nullptr)
    {
        const size_t values = size_t(width) * size_t(height) * size_t(channels);
        const uint8_t* bytes = image.GetImageData();
        for (size_t i = 0; i < values; ++i)
            entry.buffer16[i] = uint16_t(bytes[i] * 257);
    }
    return &stored;
}
