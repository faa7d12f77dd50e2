#pragma once
// ProceduralMaterial: a material whose textures are the outputs of a procedural package. It holds the
// package, its output textures, the typed inputs that drive the generation, the output size, a loading
// behaviour and a few flags. Scripts read and set inputs by name and ask for rebuilds; the procedural
// system links the material with the kit and generates its outputs on its own thread. Without a
// procedural system input changes are stored at once and rebuilds do nothing, so the outputs keep their
// baked pixels.
//
// Getters and setters of inputs take one lock shared by every procedural material.

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Procedural/SubstanceInput.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Hash128.h"

class Image;
class Mutex;
class ProceduralTexture;
class SubstanceArchive;
class Texture2D;
struct PkitTextureInput;
struct SubstanceTexture_;

// The record shared by every material linked together; null until a link. The kit's handle reads the
// linked data, which the record owns unless it is the package's stored copy for clones.
struct SubstanceData
{
    void* linkedData = nullptr;
    // The kit's engine handle (PkitHandle).
    void* handle = nullptr;
    int workBudget = 0;
    int sleepBudget = 4;
    int refCount = 0;
    // False when linkedData is the package's stored copy.
    bool ownsLinkedData = true;
};
// Releases the kit's handle, the linked data the record owns and the record.
void FreeSubstanceData(SubstanceData* data);

class ProceduralMaterial : public Nerin::Material
{
    NERIN_DECLARE_OBJECT(ProceduralMaterial, Nerin::Material)
    DECLARE_OBJECT_SERIALIZE(ProceduralMaterial)
public:
    enum Flags : uint32_t
    {
        Flag_LegacyGenerateAtLoad = 0x1,
        Flag_Animated = 0x4,
        Flag_CloneNeedsRebuild = 0x8,
        Flag_ConstSizeAndSeed = 0x20,
        Flag_GenerateOnIntegrate = 0x40,
        Flag_Clone = 0x80,
        Flag_Broken = 0x800,
        Flag_Readable = 0x1000,
    };
    enum LoadingBehavior
    {
        kLoadingDoNothing = 0,
        kLoadingGenerate = 1,
        kLoadingBakeAndKeep = 2,
        kLoadingBakeAndDiscard = 3,
        kLoadingCache = 4,
    };

    // One image input: the texture feeding it and the kit's view of its pixels.
    struct TextureInput
    {
        Texture2D* texture = nullptr;
        Image* image = nullptr; // receives the texture's pixels; made when the kit asks for them
        void* inputDesc = nullptr; // the kit's 32-byte descriptor, owned
        uint16_t* buffer16 = nullptr;
    };

    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    // Inputs, looked up by exact name. Getters answer zeros, -1 or null for a name no input has.
    SubstanceInput* FindSubstanceInput(const std::string& name);
    const SubstanceInput* FindSubstanceInput(const std::string& name) const;
    bool HasSubstanceProperty(const std::string& name) const;
    std::vector<std::string> GetSubstanceProperties() const;
    float GetSubstanceFloat(const std::string& name) const;
    bool GetSubstanceBoolean(const std::string& name) const;
    Vector4f GetSubstanceVector(const std::string& name) const;
    ColorRGBAf GetSubstanceColor(const std::string& name) const;
    int GetSubstanceEnum(const std::string& name) const;
    Texture2D* GetSubstanceTexture(const std::string& name) const;
    void SetSubstanceVector(const std::string& name, const Vector4f& value);
    void SetSubstanceFloat(const std::string& name, float value);
    void SetSubstanceColor(const std::string& name, const ColorRGBAf& value);
    void SetSubstanceBoolean(const std::string& name, bool value);
    void SetSubstanceEnum(const std::string& name, int index);
    void SetSubstanceTexture(const std::string& name, Texture2D* texture);
    void CacheSubstanceProperty(const std::string& name, bool value);
    bool IsSubstancePropertyCached(const std::string& name) const;
    void ClearCache();
    // Applies one value to the named input (the generator thread's side of a queued change).
    void Callback_SetSubstanceInput(const std::string& name, const SubstanceValue& value);

    // Generation.
    void RebuildTextures();
    // False when nothing was generated (also without a procedural system).
    bool RebuildTexturesImmediately();
    bool IsProcessing() const;
    static void StopProcessing();
    void UpdateAnimation(float time);
    void RebuildClone();
    ProceduralMaterial* Clone();
    static void ReloadAll(bool unload, bool load);
    ProceduralTexture* GetGeneratedTexture(const std::string& name) const;

    // Presets: every input's value as "sbspresets" text, and back.
    std::string GetPreset() const;
    bool SetPreset(const std::string& preset);

    // Memory budget (ProceduralCacheSize); nothing happens to a material that is not linked.
    void SetProceduralMemoryBudget(int size);
    int GetProceduralMemoryBudget() const;
    int GetProceduralMemoryWorkBudget() const;
    int GetProceduralMemorySleepBudget() const;
    void SetProceduralMemoryWorkBudget(int size);
    void SetProceduralMemorySleepBudget(int size);
    void* GetSubstanceHandle() const
    {
        SubstanceData* data = GetSubstanceData();
        return data != nullptr ? data->handle : nullptr;
    }
    static int GetProceduralProcessorUsage();
    static void SetProceduralProcessorUsage(int usage);

    static bool IsSubstanceSupported() { return true; }
    static int GetSubstanceEngineID() { return 19; }
    static TextureFormat GetSubstanceTextureFormat(int format, bool = false) { return format != 0 ? kTexFormatRGBA32 : kTexFormatDXT5; }

    // Settings.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int log2Width, int log2Height) { m_Width = log2Width; m_Height = log2Height; }
    uint32_t GetSubstanceFlags() const { return m_Flags; }
    void SetSubstanceFlags(uint32_t flags) { m_Flags = flags; }
    // The substance thread marks a material broken while the main thread may be asking it to generate:
    // flags change and are read as one word, so that neither side loses the other's change.
    bool IsFlagEnabled(uint32_t flag) const { return (std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_Flags)).load() & flag) != 0; }
    void EnableFlag(uint32_t flag, bool enable = true)
    {
        std::atomic_ref<uint32_t> flags(m_Flags);
        if (enable)
            flags.fetch_or(flag);
        else
            flags.fetch_and(~flag);
    }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int milliseconds) { m_AnimationUpdateRate = milliseconds; }
    float GetAnimationTime() const { return m_AnimationTime; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    const Hash128& GetHash() const { return m_Hash; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }
    PPtr<SubstanceArchive> GetSubstancePackagePPtr() const { return m_SubstancePackage; }
    void SetSubstancePackage(SubstanceArchive* package);
    SubstanceArchive* GetSubstancePackage() const { return m_Package; }
    std::vector<SubstanceInput>& GetSubstanceInputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& GetSubstanceInputs() const { return m_Inputs; }
    std::vector<PPtr<ProceduralTexture>>& GetTexturePPtrs() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetResolvedTextures() const { return m_ResolvedTextures; }
    std::vector<TextureInput>& GetTextureInputs() { return m_TextureInputs; }
    // The link's result, published by the substance thread (while the system's packing lock is held) to a
    // main thread that may be asking for it; Clean releases it.
    SubstanceData* GetSubstanceData() const { return std::atomic_ref<SubstanceData*>(const_cast<SubstanceData*&>(m_SubstanceData)).load(); }
    void SetSubstanceData(SubstanceData* data) { std::atomic_ref<SubstanceData*>(m_SubstanceData).store(data); }
    int GetCreationLoadCount() const { return m_CreationLoadCount; }

    // Resolves the package, the image inputs' textures and the outputs; marks the material broken when
    // outputs or the package are missing. On the loading thread the persistent manager's threaded lookup
    // is used: objects read in the same load are not in the object map before they are integrated.
    void AwakeDependencies(bool threaded);
    // Releases the link (and the kit's handle with the last material that uses it).
    void Clean();

    // Linking (generator thread, under the system's packing lock, or under the input lock for one
    // material): links the materials that are not broken into one kit handle; each one that fails is
    // logged and marked broken.
    static void PackSubstances(std::vector<ProceduralMaterial*>& materials);
    // The material whose package the linker reads, for its UID-collision callback.
    static ProceduralMaterial* m_PackedSubstance;

    // The generation step on the generator thread: pushes changed inputs and the outputs to render, renders
    // them (the kit hands each finished output to the system's callback, into results) and passes the
    // cache; true when results are to be uploaded.
    typedef std::map<ProceduralTexture*, SubstanceTexture_> Results;
    bool ProcessTexturesThreaded(Results& results);
    void ApplyInputs(bool& changed, bool hintPass, std::set<unsigned>& altered);
    void ApplyOutputs(bool& changed, bool hintPass, std::set<unsigned>& altered, const std::set<unsigned>& cached);
    // The pixels of the image input with the kit's index, in the size and format the kit asks for
    // (generator thread, while the kit renders); null when the material has none to give.
    PkitTextureInput* ApplyTextureInput(int inputIndex, const PkitTextureInput& request);
    // The size the kit renders: "$outputsize" when the material has that input, else its own size.
    void GetOutputSize(int& width, int& height) const;

    // The texture cache of loading behaviour 4 (generator thread): outputs read from the cache folder
    // before rendering, and the rendered ones written there after.
    std::string GetCacheFolder() const;
    static std::string GetCacheFilename(const ProceduralTexture& texture);
    bool ReadCachedTexture(std::string& path, Results& results, const std::string& folder, const ProceduralTexture& texture) const;
    bool WriteCachedTexture(std::string& path, const std::string& folder, const ProceduralTexture& texture, const SubstanceTexture_& result) const;
    bool PreProcess(std::set<unsigned>& cached);
    void PostProcess(const Results& results, const std::set<unsigned>& cached);

    static Mutex& GetInputMutex();

protected:
    // Renderers' own copies of a procedural material are clones that share its textures until rebuilt.
    Nerin::Material* MakeEmptyInstance() override { return Clone(); }

private:
    int InputOrdinalOfType(const SubstanceInput& input, int engineType, int kitType) const;

    int32_t m_Width;
    int32_t m_Height;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    uint32_t m_Flags;
    int32_t m_LoadingBehavior;
    PPtr<SubstanceArchive> m_SubstancePackage;
    std::vector<SubstanceInput> m_Inputs;
    std::string m_PrototypeName;
    int32_t m_AnimationUpdateRate;
    Hash128 m_Hash;

    SubstanceArchive* m_Package;
    SubstanceData* m_SubstanceData;
    std::vector<ProceduralTexture*> m_ResolvedTextures;
    std::vector<TextureInput> m_TextureInputs;
    float m_AnimationTime;
    int m_CreationLoadCount;
};

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Textures, "m_Textures");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        transfer.Transfer(m_Inputs, "m_Inputs");
        if (m_PrototypeName.empty())
            m_PrototypeName = GetName();
        return;
    }
    else
    {
        // Data of type version 2 or less stored one size for both sides.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            int32_t maximumSize = m_Width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            m_Width = m_Height = maximumSize;
        }
        else
        {
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
        }
        transfer.Transfer(m_Textures, "m_Textures");
        transfer.Transfer(m_Flags, "m_Flags");
        // Data written before the loading behaviour existed kept it in the flags' lowest bit.
        if constexpr (TransferFunction::IsReading())
        {
            if (m_Flags & Flag_LegacyGenerateAtLoad)
            {
                m_LoadingBehavior = kLoadingGenerate;
                m_Flags &= ~uint32_t(Flag_LegacyGenerateAtLoad);
            }
            else
                m_LoadingBehavior = kLoadingDoNothing;
        }
        transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        transfer.Transfer(m_Inputs, "m_Inputs");
        transfer.Transfer(m_PrototypeName, "m_PrototypeName");
        transfer.Align();
        // An empty name (written empty) is the material's own name: clones keep their prototype's.
        if (m_PrototypeName.empty())
            m_PrototypeName = GetName();
        transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
        transfer.Transfer(m_Hash, "m_Hash");
    }
}

void RegisterClass_ProceduralMaterial();
