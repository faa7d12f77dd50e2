// Linking procedural materials with the kit's linker: each package is pushed once per link, every output
// texture gets an output of its own whose channels are picked from the package's outputs, the fixed size
// and seed become constants, and the inputs are renumbered against the one kit handle the materials share.

#include "Runtime/Procedural/ProceduralLinker.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "Runtime/ProceduralKit/PackageData.h"
#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/ThreadedSubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

ProceduralMaterial* ProceduralMaterial::m_PackedSubstance = nullptr;

namespace
{
// The UIDs the linker renamed while a package was pushed, so that a later material of the same package
// in the same link takes the same names.
struct Rename
{
    unsigned type, previous, renamed;
};
std::vector<Rename>* s_Renames = nullptr;

void ApplyRename(ProceduralMaterial& material, const Rename& rename)
{
    if (rename.type == 0)
    {
        for (ProceduralTexture* texture : material.GetResolvedTextures())
            if (texture != nullptr && texture->GetSubstanceBaseTextureUID() == rename.previous)
            {
                texture->SetSubstanceShuffledUID(rename.renamed);
                return;
            }
    }
    else if (rename.type == 1)
    {
        for (SubstanceInput& input : material.GetSubstanceInputs())
            if (input.internalIdentifier == rename.previous)
            {
                input.linkerUID = rename.renamed;
                return;
            }
    }
}

struct LinkerScope
{
    PkitLinkerContext* context = nullptr;
    PkitLinkerHandle* handle = nullptr;
    bool Open()
    {
        if (pkitLinkerContextInit(&context, kPkitLinkerApiVersion, unsigned(ProceduralMaterial::GetSubstanceEngineID())) != kPkitOk)
            return false;
        if (pkitLinkerContextSetCallback(context, kPkitCallbackUIDCollision, reinterpret_cast<void*>(&ProceduralHandleUIDConflict)) != kPkitOk)
            return false;
        return pkitLinkerHandleInit(&handle, context) == kPkitOk;
    }
    ~LinkerScope()
    {
        if (handle != nullptr)
            pkitLinkerHandleRelease(handle);
        if (context != nullptr)
            pkitLinkerContextRelease(context);
    }
};

// Data written before input UIDs were stored: the package is linked alone and each input's UID read
// from the kit by its old index. False when the linker cannot read the package.
bool FillInputIdentifiers(ProceduralMaterial& material, const SubstanceArchive& package, PkitContext* engine)
{
    LinkerScope linker;
    const void* data = nullptr;
    size_t size = 0;
    if (!linker.Open() || pkitLinkerHandlePushAssemblyMemory(linker.handle, package.GetBufferData(), package.GetBufferSize()) != kPkitOk ||
        pkitLinkerHandleLink(linker.handle, &data, &size) != kPkitOk)
    {
        ErrorStringObject("Failed to initialize substance linker", &material);
        return false;
    }
    PkitHandle* handle = nullptr;
    if (engine == nullptr || pkitHandleInit(&handle, engine, data, size, nullptr) != kPkitOk)
        return true;
    for (SubstanceInput& input : material.GetSubstanceInputs())
    {
        PkitInputDesc description;
        if (pkitHandleGetInputDesc(handle, input.internalIndex, &description) == kPkitOk)
            input.internalIdentifier = description.uid;
    }
    pkitHandleRelease(handle);
    return true;
}

void MarkBroken(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->EnableFlag(ProceduralMaterial::Flag_Broken);
}

} // namespace

SubstanceInput MakeSubstanceInputOfPackage(const pkit::InputDef& source, uint32_t index)
{
    SubstanceInput input;
    input.name = source.identifier;
    input.label = source.identifier;
    // Scripts see 1..4 floats for the float and integer types of that many components, or a texture.
    input.type = source.type == kPkitInputImage ? int(SubstanceInput::kEngineTypeTexture) : pkit::InputComponentCount(source.type);
    input.internalType = int32_t(source.type);
    input.internalIndex = index;
    input.internalIdentifier = source.uid;
    for (int c = 0; c < pkit::InputComponentCount(source.type); ++c)
    {
        if (pkit::IsIntegerInput(source.type))
            input.value.scalar[c] = float(int32_t(source.value[c]));
        else
            std::memcpy(&input.value.scalar[c], &source.value[c], 4);
    }
    return input;
}

void ProceduralHandleUIDConflict(PkitLinkerHandle*, unsigned type, unsigned previousUID, unsigned newUID)
{
    const Rename rename{type, previousUID, newUID};
    if (s_Renames != nullptr)
        s_Renames->push_back(rename);
    if (ProceduralMaterial* material = ProceduralMaterial::m_PackedSubstance)
        ApplyRename(*material, rename);
}

PkitChannelShuffle MakeProceduralChannelShuffle(TextureFormat format, int usageMode, int type, uint32_t ownUID, bool hasAlphaSource,
                                                uint32_t alphaUID)
{
    // Sources in the order red, green, blue, alpha: output UID, channel, levels.
    PkitShuffleChannel sources[4];
    for (int c = 0; c < 4; ++c)
        sources[c] = PkitShuffleChannel{ownUID, uint32_t(c), 0.0F, 1.0F};
    bool useLevels = true;
    if (usageMode == kTexUsageNormalmapDXT5nm)
    {
        for (int c = 0; c < 3; ++c)
            sources[c] = PkitShuffleChannel{ownUID, 1, 1.0F, 0.0F};
        sources[3] = PkitShuffleChannel{ownUID, 0, 0.0F, 1.0F};
    }
    else if (usageMode == kTexUsageNormalmapPlain)
        sources[1] = PkitShuffleChannel{ownUID, 1, 1.0F, 0.0F};
    else
    {
        useLevels = false;
        sources[3].sourceChannel = type == 5 ? 0 : 3;
        if (hasAlphaSource)
            sources[3] = PkitShuffleChannel{alphaUID, 0, 0.0F, 1.0F};
    }
    // ARGB32 stores alpha first.
    static const int kSlots[4] = {0, 1, 2, 3};
    static const int kArgbSlots[4] = {1, 2, 3, 0};
    const int* slots = format == kTexFormatARGB32 ? kArgbSlots : kSlots;
    PkitChannelShuffle shuffle{};
    for (int c = 0; c < 4; ++c)
        shuffle.channels[slots[c]] = sources[c];
    shuffle.useLevels = useLevels ? 1 : 0;
    return shuffle;
}

unsigned GetProceduralLinkerOutputFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatETC_RGB4: return 11;
        case kTexFormatPVRTC_RGBA4: return 7;
        case kTexFormatDXT5: return kPkitFormatDXT5;
        default: return kPkitFormatRGBA8;
    }
}

bool ProceduralShuffleOutputs(PkitLinkerHandle* linker, std::vector<ProceduralTexture*>& textures, std::vector<SubstanceInput>& inputs,
                              std::vector<uint32_t>* selectUIDs)
{
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            return false;
        const uint32_t selectUID = texture->GetSubstanceTextureUID();
        if (selectUIDs != nullptr)
            selectUIDs->push_back(selectUID);
        texture->EnableRuntimeFlag(ProceduralTexture::TextureFlag_AlteredByInput, false);
        ProceduralTexture* alphaSource = nullptr;
        if (texture->GetUsageMode() != kTexUsageNormalmapDXT5nm && texture->GetUsageMode() != kTexUsageNormalmapPlain &&
            texture->GetAlphaSource() != 0)
            for (ProceduralTexture* other : textures)
                if (other != nullptr && other->GetType() == texture->GetAlphaSource())
                {
                    alphaSource = other;
                    break;
                }
        const PkitChannelShuffle shuffle =
            MakeProceduralChannelShuffle(texture->GetTextureFormat(), texture->GetUsageMode(), texture->GetType(), selectUID, alphaSource != nullptr,
                                         alphaSource != nullptr ? alphaSource->GetSubstanceTextureUID() : 0);
        uint32_t created = 0;
        if (pkitLinkerHandleCreateOutput(linker, &created, GetProceduralLinkerOutputFormat(texture->GetTextureFormat()), 0, 2, &shuffle) != kPkitOk)
            return false;
        texture->SetSubstanceShuffledUID(created);
        const uint32_t own = texture->GetSubstanceBaseTextureUID();
        for (SubstanceInput& input : inputs)
        {
            if (input.alteredTexturesUID.count(own) != 0)
                texture->EnableRuntimeFlag(ProceduralTexture::TextureFlag_AlteredByInput);
            if (alphaSource != nullptr && input.alteredTexturesUID.count(alphaSource->GetSubstanceBaseTextureUID()) != 0)
            {
                input.alteredTexturesUID.insert(own);
                texture->EnableRuntimeFlag(ProceduralTexture::TextureFlag_AlteredByInput);
            }
        }
    }
    return true;
}

void ProceduralMaterial::PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    ThreadedSubstanceSystem* system = dynamic_cast<ThreadedSubstanceSystem*>(GetSubstanceSystemPtr());
    PkitContext* engine = system != nullptr ? system->GetKitContext() : nullptr;
    LinkerScope linker;
    if (engine == nullptr || !linker.Open())
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(materials);
        return;
    }

    std::map<SubstanceArchive*, std::vector<Rename>> renames;
    // The UIDs each material's outputs had before the shuffle: the outputs to select.
    std::map<ProceduralMaterial*, std::vector<uint32_t>> selections;
    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* material : materials)
    {
        if (material->IsFlagEnabled(Flag_Broken))
            continue;
        SubstanceArchive* package = material->GetSubstancePackage();
        if (package == nullptr)
        {
            // A bake-and-discard material without its package keeps its baked textures.
            material->EnableFlag(Flag_Broken);
            continue;
        }
        m_PackedSubstance = material;
        for (ProceduralTexture* texture : material->m_ResolvedTextures)
            if (texture != nullptr)
                texture->SetSubstanceShuffledUID(texture->GetSubstanceBaseTextureUID());
        bool failed = false;
        if (!material->m_Inputs.empty() && material->m_Inputs[0].internalIdentifier == 0)
            failed = !FillInputIdentifiers(*material, *package, engine);
        for (SubstanceInput& input : material->m_Inputs)
            input.linkerUID = input.internalIdentifier;
        if (!failed && !package->IsPushed())
        {
            s_Renames = &renames[package];
            const unsigned pushed = pkitLinkerHandlePushAssemblyMemory(linker.handle, package->GetBufferData(), package->GetBufferSize());
            if (pushed == kPkitInvalidData)
            {
                // Another kit's package (or a damaged one): the material is broken, so this is said once.
                ErrorStringObject(Format("Could not generate the procedural material '%s': its package '%s' is not in the format of this "
                                         "player's procedural kit, its textures keep their baked pixels",
                                         material->GetName(), package->GetName()),
                                  material);
                failed = true;
            }
            else if (pushed != kPkitOk)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material);
                failed = true;
            }
            else
                package->SetPushed(true);
            s_Renames = nullptr;
        }
        else if (!failed)
            for (const Rename& rename : renames[package])
                ApplyRename(*material, rename);
        if (!failed && !ProceduralShuffleOutputs(linker.handle, material->m_ResolvedTextures, material->m_Inputs, &selections[material]))
        {
            ErrorStringObject("Failed to pack substance (ShuffleOutputs)", material);
            failed = true;
        }
        if (!failed && material->IsFlagEnabled(Flag_ConstSizeAndSeed))
            for (const SubstanceInput& input : material->m_Inputs)
            {
                if (!IsSubstanceSizeOrSeedInput(input.name))
                    continue;
                int values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = int(input.value.scalar[i]);
                if (pkitLinkerConstifyInput(linker.handle, input.linkerUID, values) != kPkitOk)
                    break;
            }
        m_PackedSubstance = nullptr;
        if (failed)
            material->EnableFlag(Flag_Broken);
        else
            packed.push_back(material);
    }
    auto clearPushed = [&] {
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* package = material->GetSubstancePackage())
                package->SetPushed(false);
    };
    if (packed.empty())
    {
        clearPushed();
        return;
    }

    if (pkitLinkerHandleSelectOutputs(linker.handle, kPkitUnselectAllOutputs, 0) != kPkitOk)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkBroken(packed);
        clearPushed();
        return;
    }
    for (size_t i = packed.size(); i-- > 0;)
    {
        ProceduralMaterial* material = packed[i];
        for (uint32_t uid : selections[material])
            if (pkitLinkerHandleSelectOutputs(linker.handle, kPkitSelectOutput, uid) != kPkitOk)
            {
                ErrorStringObject("Failed to pack substance (Substance_Linker_Select_Select)", material);
                material->EnableFlag(Flag_Broken);
                packed.erase(packed.begin() + std::ptrdiff_t(i));
                break;
            }
    }
    if (packed.empty())
    {
        clearPushed();
        return;
    }

    void* block = malloc_internal(sizeof(SubstanceData), 32, kMemSubstance, kAllocateOptionalMayFail, __FILE__, __LINE__);
    if (block == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(packed);
        clearPushed();
        return;
    }
    SubstanceData* data = new (block) SubstanceData();
    ProceduralMaterial* first = packed[0];
    SubstanceArchive* firstPackage = first->GetSubstancePackage();
    const bool alone = packed.size() == 1;
    const bool clone = alone && first->IsFlagEnabled(Flag_Clone);
    // Stored linked data of the package: only clones use it and it stays the package's.
    bool ownsLinkedData = true;
    size_t linkedSize = 0;
    if (clone && firstPackage->IsCloneDataAvailable(first->m_PrototypeName.c_str()))
    {
        data->linkedData = const_cast<uint8_t*>(firstPackage->GetLinkedBinaryData(first->m_PrototypeName.c_str()));
        ownsLinkedData = false;
    }
    else
    {
        const void* linked = nullptr;
        if (pkitLinkerHandleLink(linker.handle, &linked, &linkedSize) != kPkitOk)
        {
            ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first);
            MarkBroken(packed);
            NERIN_FREE(kMemSubstance, data);
            clearPushed();
            return;
        }
        if (clone && firstPackage->SaveLinkedBinaryData(first->m_PrototypeName.c_str(), static_cast<const unsigned char*>(linked), int(linkedSize)))
        {
            data->linkedData = const_cast<uint8_t*>(firstPackage->GetLinkedBinaryData(first->m_PrototypeName.c_str()));
            ownsLinkedData = false;
        }
        else
        {
            if (clone)
                WarningStringObject(Format("Failed to save SBSBIN data for material %s", first->GetName()), first);
            data->linkedData = malloc_internal(linkedSize > 0 ? linkedSize : 1, 32, kMemSubstance, kAllocateOptionalMayFail, __FILE__, __LINE__);
            if (data->linkedData == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                MarkBroken(packed);
                NERIN_FREE(kMemSubstance, data);
                clearPushed();
                return;
            }
            std::memcpy(data->linkedData, linked, linkedSize);
        }
    }
    clearPushed();

    // The stored copy is read with the size its header gives.
    PkitHandle* handle = nullptr;
    if (pkitHandleInit(&handle, engine, data->linkedData, ownsLinkedData ? linkedSize : 0, nullptr) != kPkitOk)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first);
        MarkBroken(packed);
        data->ownsLinkedData = ownsLinkedData;
        FreeSubstanceData(data);
        return;
    }
    data->handle = handle;
    data->ownsLinkedData = ownsLinkedData;
    for (ProceduralMaterial* material : packed)
    {
        bool failed = false;
        for (SubstanceInput& input : material->m_Inputs)
        {
            input.internalIndex = uint32_t(-1);
            PkitInputDesc description;
            for (unsigned index = 0; pkitHandleGetInputDesc(handle, index, &description) == kPkitOk; ++index)
                if (description.uid == input.linkerUID)
                {
                    input.internalIndex = index;
                    break;
                }
            const bool fixed = material->IsFlagEnabled(Flag_ConstSizeAndSeed) && IsSubstanceSizeOrSeedInput(input.name);
            if (input.internalIndex == uint32_t(-1) && !fixed)
                failed = true;
        }
        if (failed)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material);
            material->EnableFlag(Flag_Broken);
            continue;
        }
        material->SetSubstanceData(data);
        ++data->refCount;
    }
    if (data->refCount == 0)
        FreeSubstanceData(data);
}
