#include "Runtime/Procedural/ProceduralMaterial.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
    std::atomic<SubstanceSystem*> s_SubstanceSystem{nullptr};

    // On the loading thread through the persistent manager's threaded lookup, which also finds the objects
    // this load has read and not integrated yet; on the main thread objects are loaded.
    template <class T> T* ResolveDependency(PPtr<T>& reference, bool threaded)
    {
        if (reference.IsNull())
            return nullptr;
        T* object = nullptr;
        if (threaded)
        {
            Object* found = InstanceIDToObjectThreadSafe(reference.GetInstanceID());
            if (found != nullptr && found->IsDerivedFrom(T::GetClassIDStatic()))
                object = static_cast<T*>(found);
        }
        else
            object = reference;
        if (object == nullptr)
            reference = PPtr<T>();
        return object;
    }

    int TruncateRounded(float value) { return int(value + 0.5F); }
}

SubstanceSystem* GetSubstanceSystemPtr() { return s_SubstanceSystem; }
void SetSubstanceSystemPtr(SubstanceSystem* system) { s_SubstanceSystem = system; }

int GetSubstanceKitTypeComponentCount(int internalType)
{
    switch (internalType)
    {
        case 0: case 4: return 1;
        case 1: case 8: return 2;
        case 2: case 9: return 3;
        case 3: case 10: return 4;
        default: return 0;
    }
}

bool IsSubstanceKitTypeInteger(int internalType)
{
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

std::vector<std::string> SubstanceInput::GetEnumOptions() const
{
    std::vector<std::string> options;
    options.reserve(enumValues.size());
    for (const SubstanceEnumItem& item : enumValues)
        options.push_back(item.text);
    return options;
}

// Enumerations snap to one of their items; clamped inputs stay within their limits; integer types round.
void ClampSubstanceInputValues(const SubstanceInput& input, SubstanceValue& value)
{
    if (input.type == SubstanceInput::kEngineTypeEnum && !input.enumValues.empty())
    {
        const int current = int(value.scalar[0]);
        for (const SubstanceEnumItem& item : input.enumValues)
            if (item.value == current)
                return;
        value.scalar[0] = float(input.enumValues[0].value);
        return;
    }
    const int components = GetSubstanceKitTypeComponentCount(input.internalType);
    const bool integer = IsSubstanceKitTypeInteger(input.internalType);
    for (int i = 0; i < components; ++i)
    {
        float& scalar = value.scalar[i];
        if (input.IsFlagSet(SubstanceInput::InputFlag_Clamp))
        {
            if (integer)
            {
                const int v = TruncateRounded(scalar);
                const int lo = int(input.minimum);
                const int hi = int(input.maximum);
                scalar = float(v < lo ? lo : std::min(v, hi));
            }
            else
                scalar = input.minimum > scalar ? input.minimum : std::min(input.maximum, scalar);
        }
        else if (integer)
            scalar = float(TruncateRounded(scalar));
    }
}

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Width(9)
    , m_Height(9)
    , m_Flags(0)
    , m_LoadingBehavior(kLoadingGenerate)
    , m_AnimationUpdateRate(42)
    , m_Package(nullptr)
    , m_SubstanceData(nullptr)
    , m_AnimationTime(0)
    , m_CreationLoadCount(0)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        m_CreationLoadCount = system->GetLevelLoadCount();
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
    {
        UnlockObjectCreation();
        system->NotifySubstanceDestruction(this);
        LockObjectCreation();
    }
    Clean();
    for (TextureInput& input : m_TextureInputs)
    {
        NERIN_FREE(kMemSubstance, input.inputDesc);
        NERIN_FREE(kMemSubstance, input.buffer16);
        NERIN_DELETE(input.image, kMemNewDelete);
    }
}

Mutex& ProceduralMaterial::GetInputMutex()
{
    static Mutex s_InputMutex;
    return s_InputMutex;
}

void ProceduralMaterial::SetSubstancePackage(SubstanceArchive* package)
{
    m_SubstancePackage = PPtr<SubstanceArchive>(package != nullptr ? package->GetInstanceID() : 0);
    m_Package = package;
}

void ProceduralMaterial::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    AwakeDependencies(true);
    if (m_LoadingBehavior == kLoadingGenerate || m_LoadingBehavior == kLoadingCache)
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->QueueLoading(this);
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if ((mode & kAwakeDidLoadThreadedBit) == 0)
    {
        AwakeDependencies(false);
        // A bake-and-discard material without its package keeps its baked textures: it is never linked.
        const bool linkable = m_Package != nullptr;
        if (m_LoadingBehavior != kLoadingDoNothing && linkable && system != nullptr)
            system->QueueSubstance(this);
    }
    if (system != nullptr)
        system->NotifySubstanceCreation(this);
}

void ProceduralMaterial::AwakeDependencies(bool threaded)
{
    if (m_Textures.empty())
    {
        EnableFlag(Flag_Broken);
        return;
    }
    m_Package = ResolveDependency(m_SubstancePackage, threaded);
    if (m_Package == nullptr && m_LoadingBehavior != kLoadingBakeAndDiscard)
    {
        EnableFlag(Flag_Broken);
        return;
    }
    int ordinal = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != SubstanceInput::kKitTypeImage)
            continue;
        if (int(m_TextureInputs.size()) <= ordinal)
            m_TextureInputs.resize(ordinal + 1);
        m_TextureInputs[ordinal].texture = ResolveDependency(input.value.texture, threaded);
        ++ordinal;
    }
    m_ResolvedTextures.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = ResolveDependency(m_Textures[i], threaded);
        m_ResolvedTextures[i] = texture;
        if (texture == nullptr)
        {
            EnableFlag(Flag_Broken);
            return;
        }
        texture->SetOwner(this);
    }
}

void FreeSubstanceData(SubstanceData* data)
{
    if (data == nullptr)
        return;
    if (data->handle != nullptr)
        pkitHandleRelease(static_cast<PkitHandle*>(data->handle));
    if (data->ownsLinkedData)
        NERIN_FREE(kMemSubstance, data->linkedData);
    NERIN_FREE(kMemSubstance, data);
}

void ProceduralMaterial::Clean()
{
    if (m_SubstanceData != nullptr)
    {
        if (m_SubstanceData->refCount <= 1)
            FreeSubstanceData(m_SubstanceData);
        else
            --m_SubstanceData->refCount;
        m_SubstanceData = nullptr;
    }
    for (SubstanceInput& input : m_Inputs)
        input.EnableFlag(SubstanceInput::InputFlag_Dirty);
}

// ---------------------------------------------------------------------------------------------------
// Inputs.

SubstanceInput* ProceduralMaterial::FindSubstanceInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name.size() == name.size() && input.name == name)
            return &input;
    return nullptr;
}

const SubstanceInput* ProceduralMaterial::FindSubstanceInput(const std::string& name) const
{
    return const_cast<ProceduralMaterial*>(this)->FindSubstanceInput(name);
}

bool ProceduralMaterial::HasSubstanceProperty(const std::string& name) const
{
    Mutex::AutoLock lock(GetInputMutex());
    return FindSubstanceInput(name) != nullptr;
}

std::vector<std::string> ProceduralMaterial::GetSubstanceProperties() const
{
    std::vector<std::string> names;
    names.reserve(m_Inputs.size());
    for (const SubstanceInput& input : m_Inputs)
        names.push_back(input.name);
    return names;
}

float ProceduralMaterial::GetSubstanceFloat(const std::string& name) const
{
    Mutex::AutoLock lock(GetInputMutex());
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr ? input->value.scalar[0] : 0.0F;
}

bool ProceduralMaterial::GetSubstanceBoolean(const std::string& name) const
{
    return GetSubstanceFloat(name) > 0.5F;
}

Vector4f ProceduralMaterial::GetSubstanceVector(const std::string& name) const
{
    Mutex::AutoLock lock(GetInputMutex());
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return Vector4f(0, 0, 0, 0);
    const float* s = input->value.scalar;
    return Vector4f(s[0], s[1], s[2], s[3]);
}

ColorRGBAf ProceduralMaterial::GetSubstanceColor(const std::string& name) const
{
    const Vector4f v = GetSubstanceVector(name);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

int ProceduralMaterial::GetSubstanceEnum(const std::string& name) const
{
    Mutex::AutoLock lock(GetInputMutex());
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return -1;
    const int value = int(input->value.scalar[0]);
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == value)
            return int(i);
    return -1;
}

Texture2D* ProceduralMaterial::GetSubstanceTexture(const std::string& name) const
{
    Mutex::AutoLock lock(GetInputMutex());
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || input->internalType != SubstanceInput::kKitTypeImage)
        return nullptr;
    return input->value.texture;
}

void ProceduralMaterial::SetSubstanceVector(const std::string& name, const Vector4f& value)
{
    Mutex::AutoLock lock(GetInputMutex());
    if (FindSubstanceInput(name) == nullptr)
        return;
    SubstanceValue queued;
    queued.scalar[0] = value.x;
    queued.scalar[1] = value.y;
    queued.scalar[2] = value.z;
    queued.scalar[3] = value.w;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueInput(this, name, queued);
    else if (!IsFlagEnabled(Flag_Broken))
        // Without a procedural system nothing is linked: the value applies at once.
        Callback_SetSubstanceInput(name, queued);
}

void ProceduralMaterial::SetSubstanceFloat(const std::string& name, float value)
{
    SetSubstanceVector(name, Vector4f(value, 0, 0, 0));
}

void ProceduralMaterial::SetSubstanceColor(const std::string& name, const ColorRGBAf& value)
{
    SetSubstanceVector(name, Vector4f(value.r, value.g, value.b, value.a));
}

void ProceduralMaterial::SetSubstanceBoolean(const std::string& name, bool value)
{
    SetSubstanceVector(name, Vector4f(value ? 1.0F : 0.0F, 0, 0, 0));
}

void ProceduralMaterial::SetSubstanceEnum(const std::string& name, int index)
{
    float itemValue;
    {
        Mutex::AutoLock lock(GetInputMutex());
        const SubstanceInput* input = FindSubstanceInput(name);
        if (input == nullptr || index < 0 || index >= int(input->enumValues.size()))
            return;
        itemValue = float(input->enumValues[index].value);
    }
    SetSubstanceVector(name, Vector4f(itemValue, 0, 0, 0));
}

int ProceduralMaterial::InputOrdinalOfType(const SubstanceInput& input, int engineType, int kitType) const
{
    int ordinal = 0;
    for (const SubstanceInput& other : m_Inputs)
    {
        if (&other == &input)
            return ordinal;
        if ((engineType >= 0 && other.type == engineType) || (kitType >= 0 && other.internalType == kitType))
            ++ordinal;
    }
    return -1;
}

void ProceduralMaterial::SetSubstanceTexture(const std::string& name, Texture2D* texture)
{
    Mutex::AutoLock lock(GetInputMutex());
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || input->type != SubstanceInput::kEngineTypeTexture)
        return;
    const int ordinal = InputOrdinalOfType(*input, SubstanceInput::kEngineTypeTexture, -1);
    if (ordinal < 0 || ordinal >= int(m_TextureInputs.size()))
        return;
    m_TextureInputs[ordinal].texture = texture;
    SubstanceValue queued;
    queued.texture = PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueInput(this, name, queued);
    else if (!IsFlagEnabled(Flag_Broken))
        Callback_SetSubstanceInput(name, queued);
}

void ProceduralMaterial::CacheSubstanceProperty(const std::string& name, bool value)
{
    if (SubstanceInput* input = FindSubstanceInput(name))
        input->EnableFlag(SubstanceInput::InputFlag_Cached, value);
}

bool ProceduralMaterial::IsSubstancePropertyCached(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr && input->IsFlagSet(SubstanceInput::InputFlag_Cached);
}

void ProceduralMaterial::ClearCache()
{
    for (SubstanceInput& input : m_Inputs)
        input.EnableFlag(SubstanceInput::InputFlag_Cached, false);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueryClearCache(this);
}

void ProceduralMaterial::Callback_SetSubstanceInput(const std::string& name, const SubstanceValue& value)
{
    Mutex::AutoLock lock(GetInputMutex());
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return;
    SubstanceValue clamped = value;
    ClampSubstanceInputValues(*input, clamped);
    if (input->type == SubstanceInput::kEngineTypeTexture)
        input->value.texture = clamped.texture;
    else
    {
        const int components = GetSubstanceKitTypeComponentCount(input->internalType);
        for (int i = 0; i < components; ++i)
            input->value.scalar[i] = clamped.scalar[i];
    }
    input->EnableFlag(SubstanceInput::InputFlag_Modified);
    if (IsFlagEnabled(Flag_ConstSizeAndSeed) && IsSubstanceSizeOrSeedInput(name))
    {
        // The fixed size or seed becomes a real input: the link is dropped and made again, alone.
        EnableFlag(Flag_ConstSizeAndSeed, false);
        const bool linked = GetSubstanceData() != nullptr;
        Clean();
        if (linked)
        {
            std::vector<ProceduralMaterial*> alone{this};
            PackSubstances(alone);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Generation.

void ProceduralMaterial::RebuildTextures()
{
    if (IsFlagEnabled(Flag_CloneNeedsRebuild))
    {
        RebuildClone();
        return;
    }
    if (m_LoadingBehavior == kLoadingBakeAndDiscard)
        return;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueSubstance(this);
}

bool ProceduralMaterial::RebuildTexturesImmediately()
{
    RebuildTextures();
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system != nullptr && system->WaitFinished(this);
}

bool ProceduralMaterial::IsProcessing() const
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system != nullptr && system->IsSubstanceProcessing(this);
}

void ProceduralMaterial::StopProcessing()
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->ClearProcessingQueue();
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    if (m_AnimationTime <= time && time <= m_AnimationTime + float(m_AnimationUpdateRate) / 1000.0F)
        return;
    m_AnimationTime = time;
    SetSubstanceVector("$time", Vector4f(time, 0, 0, 0));
    RebuildTextures();
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = CreateObjectFromCode<ProceduralMaterial>();
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Inputs = m_Inputs;
    clone->m_LoadingBehavior = m_LoadingBehavior;
    clone->m_Flags = (m_Flags & ~uint32_t(Flag_CloneNeedsRebuild | Flag_ConstSizeAndSeed | Flag_Clone)) | Flag_CloneNeedsRebuild | Flag_Clone;
    clone->AwakeDependencies(false);
    return clone;
}

void ProceduralMaterial::RebuildClone()
{
    EnableFlag(Flag_CloneNeedsRebuild, false);
    if (m_LoadingBehavior == kLoadingBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* texture = reference;
        if (texture == nullptr)
            continue;
        ProceduralTexture* clone = texture->Clone(this);
        reference = PPtr<ProceduralTexture>(clone->GetInstanceID());
    }
    m_ResolvedTextures.clear();
    for (SubstanceInput& input : m_Inputs)
        input.EnableFlag(SubstanceInput::InputFlag_Dirty);
    AwakeDependencies(false);
    if (m_LoadingBehavior == kLoadingDoNothing)
        EnableFlag(Flag_GenerateOnIntegrate);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueLoading(this);
}

ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const std::string& name) const
{
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* texture = reference;
        if (texture != nullptr && name == texture->GetName())
            return texture;
    }
    return nullptr;
}

void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(ProceduralMaterial), &ids, false);
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system != nullptr)
        system->WaitFinished(nullptr);
    for (int id : ids)
    {
        ProceduralMaterial* material = dynamic_instanceID_cast<ProceduralMaterial*>(id);
        if (material == nullptr)
            continue;
        for (PPtr<ProceduralTexture>& reference : material->m_Textures)
            if (ProceduralTexture* texture = reference)
                texture->Invalidate();
        if (material->m_LoadingBehavior == kLoadingBakeAndDiscard || (unload && !load))
        {
            for (PPtr<ProceduralTexture>& reference : material->m_Textures)
            {
                ProceduralTexture* texture = reference;
                if (texture == nullptr)
                    continue;
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (load)
                    texture->UploadToGfxDevice();
            }
        }
        else
            material->RebuildTextures();
    }
    if (system != nullptr)
    {
        const int saved = system->GetProcessorUsage();
        system->SetProcessorUsage(3);
        system->WaitFinished(nullptr);
        system->SetProcessorUsage(saved);
    }
}

// ---------------------------------------------------------------------------------------------------
// Memory budget and processor usage.

void ProceduralMaterial::SetProceduralMemoryBudget(int size)
{
    SubstanceData* data = GetSubstanceData();
    if (data == nullptr)
        return;
    data->sleepBudget = size;
    data->workBudget = size == 0 ? 1 : size == 1 ? 2 : (size == 2 || size == 3) ? 3 : 0;
}

int ProceduralMaterial::GetProceduralMemoryBudget() const
{
    const SubstanceData* data = GetSubstanceData();
    return data != nullptr ? data->workBudget : 4;
}
int ProceduralMaterial::GetProceduralMemoryWorkBudget() const { return GetProceduralMemoryBudget(); }
int ProceduralMaterial::GetProceduralMemorySleepBudget() const
{
    const SubstanceData* data = GetSubstanceData();
    return data != nullptr ? data->sleepBudget : 4;
}

void ProceduralMaterial::SetProceduralMemoryWorkBudget(int size)
{
    if (SubstanceData* data = GetSubstanceData())
        data->workBudget = size;
}

void ProceduralMaterial::SetProceduralMemorySleepBudget(int size)
{
    if (SubstanceData* data = GetSubstanceData())
        data->sleepBudget = size;
}

// The system starts with the first processor only.
int ProceduralMaterial::GetProceduralProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system != nullptr ? system->GetProcessorUsage() : 1;
}

void ProceduralMaterial::SetProceduralProcessorUsage(int usage)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->SetProcessorUsage(usage);
}

NERIN_IMPLEMENT_CLASS(ProceduralMaterial, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
INSTANTIATE_TEMPLATE_TRANSFER(ProceduralMaterial)
