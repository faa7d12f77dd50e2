#include "Runtime/Shaders/Material.h"

#include <cstring>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

using Tintcraft::FastPropertyName;
using Tintcraft::PropertySheet;

namespace
{
int s_DefaultMaterialID = 0;
int s_DefaultDiffuseMaterialID = 0;

// The render queue of a shader's runtime form; the default queue when it has none.
uint32_t ShaderRenderQueue(const Shader* shader)
{
    if (shader == nullptr || shader->GetParsedShader() == nullptr)
        return Nerin::Material::kDefaultRenderQueue;
    return uint32_t(shader->GetParsedShader()->GetRenderQueue()) & Nerin::Material::kRenderQueueMask;
}

const PropertySheet* ShaderDefaults(const Shader* shader)
{
    return shader != nullptr && shader->GetParsedShader() != nullptr ? shader->GetParsedShader()->GetDefaultProperties() : nullptr;
}

Nerin::Material* LiveMaterial(int instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointerNoThreadCheck(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(ClassID(Material)) ? static_cast<Nerin::Material*>(object) : nullptr;
}
}  // namespace

namespace Nerin
{
Material::Material(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Properties(nullptr), m_PropertiesChanged(false), m_RenderQueue(kDefaultRenderQueue), m_Owner(0),
      m_ShaderUserNode(this), m_ShadowCollectorHash(0), m_ShadowCasterHash(0)
{
}

Material::~Material()
{
    ReleaseProperties();
    InvalidateDisplayLists();
    m_ShaderUserNode.RemoveFromList();
}

void Material::CleanupClass()
{
    s_DefaultMaterialID = 0;
    s_DefaultDiffuseMaterialID = 0;
}

// ---------------------------------------------------------------------------------------------------
// Object life cycle

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RebuildKeywordSet();
    ClearProperties();
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    ClearProperties();
    m_SavedProperties.Clear();
    if (const PropertySheet* defaults = ShaderDefaults(GetShader()))
        m_SavedProperties.AddNewTintcraftProps(*defaults);
    RebuildKeywordSet();
    BuildProperties();
}

int Material::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + (m_Properties != nullptr ? m_Properties->GetMemoryUsage() : 0);
}

// ---------------------------------------------------------------------------------------------------
// Shader, queue and keywords

Shader* Material::ResolveOwnShader() const
{
    // Resolved as a plain object first: a damaged file may name an object of another class, which is
    // reported once and counts as no shader.
    return CheckedReferenceTarget<Shader>(PPtr<Object>(m_Shader.GetInstanceID()));
}

Shader* Material::GetShader() const
{
    Shader* shader = ResolveOwnShader();
    return shader != nullptr ? shader : Shader::GetDefault();
}

void Material::SetShader(Shader* shader)
{
    m_ShaderUserNode.RemoveFromList();
    m_Shader = shader;
    if (shader != nullptr)
    {
        if (const PropertySheet* defaults = ShaderDefaults(shader))
            m_SavedProperties.AddNewTintcraftProps(*defaults);
        BuildProperties();
    }
    else if ((m_RenderQueue & kCustomRenderQueueBit) == 0)
        m_RenderQueue = ShaderRenderQueue(Shader::GetDefault());
    // Recorded set-ups belong to the shader they were recorded with, also when the default shader now
    // takes over.
    InvalidateDisplayLists();
}

int Material::GetPassCount()
{
    const Tintcraft::IntShader* parsed = GetShader()->GetParsedShader();
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return 0;
    return parsed->GetActiveSubShader().GetValidPassCount();
}

std::string Material::GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue)
{
    Shader* shader = ResolveOwnShader();
    if (shader == nullptr || shader->GetParsedShader() == nullptr)
        return defaultValue;
    const int value = shader->GetParsedShader()->GetTag(Tintcraft::GetShaderTagID(tag), currentSubShaderOnly);
    return value == -1 ? defaultValue : Tintcraft::GetShaderTagName(value);
}

int Material::GetRenderQueue()
{
    EnsureProperties();
    return int(m_RenderQueue & kRenderQueueMask);
}

void Material::SetShaderKeywords(const std::vector<NerinStr>& names)
{
    m_ShaderKeywords = names;
    RebuildKeywordSet();
    UpdatePassHashes();
}

void Material::RebuildKeywordSet()
{
    // A full registry answers 64 for a new name, which names no keyword; Enable ignores it.
    m_ShaderKeywordSet.Reset();
    for (const NerinStr& name : m_ShaderKeywords)
        m_ShaderKeywordSet.Enable(keywords::Create(std::string(name.c_str(), name.size())));
}

// ---------------------------------------------------------------------------------------------------
// The built sheet

void Material::ReleaseProperties()
{
    if (m_Properties == nullptr)
        return;
    // Another holder of the sheet must not reach this material through it any more.
    m_Properties->SetOwnerMaterial(nullptr);
    m_Properties->Release();
    m_Properties = nullptr;
}

void Material::BuildProperties()
{
    ReleaseProperties();
    Shader* shader = GetShader();
    if (shader->GetParsedShader() == nullptr)
        return;
    if ((m_RenderQueue & kCustomRenderQueueBit) == 0)
        m_RenderQueue = ShaderRenderQueue(shader);
    m_Properties = shader->MakeProperties();
    m_Properties->SetOwnerMaterial(this);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    if (Shader* own = ResolveOwnShader())
        own->AddMaterialUser(m_ShaderUserNode);
    UpdatePassHashes();
}

void Material::ClearProperties()
{
    ReleaseProperties();
    m_PropertiesChanged = true;
    m_ShaderUserNode.RemoveFromList();
}

PropertySheet* Material::EnsureProperties()
{
    if (m_Properties == nullptr)
        BuildProperties();
    return m_Properties;
}

PropertySheet* Material::GetProperties()
{
    return EnsureProperties();
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    PropertySheet* source = other.EnsureProperties();
    PropertySheet* copy = source != nullptr ? NERIN_NEW(PropertySheet, kMemShader)(*source) : nullptr;
    if (&other != this)
        m_SavedProperties = other.m_SavedProperties;
    ReleaseProperties();
    m_Properties = copy;
    if (m_Properties != nullptr)
        m_Properties->SetOwnerMaterial(this);
    m_PropertiesChanged = true;
    if ((m_RenderQueue & kCustomRenderQueueBit) == 0)
        m_RenderQueue = ShaderRenderQueue(GetShader());
    UpdatePassHashes();
}

// ---------------------------------------------------------------------------------------------------
// Setters and readers

void Material::AfterValueChange(FastPropertyName name)
{
    m_PropertiesChanged = true;
    UpdatePassHashesOnPropertyChange(name);
}

void Material::SetFloat(FastPropertyName name, float value)
{
    PropertySheet* sheet = EnsureProperties();
    NerinPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (sheet != nullptr)
        sheet->SetFloat(name, value);
    AfterValueChange(name);
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    PropertySheet* sheet = EnsureProperties();
    NerinPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (sheet != nullptr)
    {
        const ColorRGBAf value = sheet->GetColorTag(name) ? GammaToActiveColorSpace(color) : color;
        sheet->SetVector(name, value.r, value.g, value.b, value.a);
    }
    AfterValueChange(name);
}

void Material::SetColorIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    PropertySheet* sheet = EnsureProperties();
    NerinPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[component] = value;
    if (sheet != nullptr)
    {
        // Unlike SetColor, the alpha component converts too.
        const bool convert = sheet->GetColorTag(name) && GetActiveColorSpace() == kLinearColorSpace;
        sheet->SetVectorIndexed(name, component, convert ? GammaToLinearSpace(value) : value);
    }
    AfterValueChange(name);
}

void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    PropertySheet* sheet = EnsureProperties();
    NerinPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = texture;
    if (sheet != nullptr)
        sheet->SetTexture(name, texture);
    AfterValueChange(name);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    PropertySheet* sheet = EnsureProperties();
    NerinPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (sheet != nullptr)
        sheet->SetTextureScale(name, scale.x, scale.y);
    AfterValueChange(name);
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    PropertySheet* sheet = EnsureProperties();
    NerinPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (sheet != nullptr)
        sheet->SetTextureOffset(name, offset.x, offset.y);
    AfterValueChange(name);
}

void Material::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    PropertySheet* sheet = EnsureProperties();
    NerinPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        Vector2f& target = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? target.x : target.y) = value;
    }
    if (sheet != nullptr)
        sheet->SetTextureScaleAndOffsetIndexed(name, component, value);
    AfterValueChange(name);
}

void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    if (PropertySheet* sheet = EnsureProperties())
        sheet->SetValueProp(name, 16, matrix.GetPtr());
    AfterValueChange(name);
}

void Material::SetComputeBuffer(FastPropertyName name, ComputeBufferID buffer)
{
    if (PropertySheet* sheet = EnsureProperties())
        sheet->SetComputeBuffer(name, buffer);
    m_PropertiesChanged = true;
}

float Material::GetFloat(FastPropertyName name)
{
    const PropertySheet* sheet = EnsureProperties();
    return sheet != nullptr ? sheet->GetFloat(name) : 0.0F;
}

ColorRGBAf Material::GetColor(FastPropertyName name)
{
    const PropertySheet* sheet = EnsureProperties();
    if (sheet == nullptr)
        return ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
    const Vector4f& v = sheet->GetVector(name);
    const ColorRGBAf color(v.x, v.y, v.z, v.w);
    return sheet->GetColorTag(name) && GetActiveColorSpace() == kLinearColorSpace ? LinearToGammaSpace(color) : color;
}

Texture* Material::GetTexture(FastPropertyName name)
{
    EnsureProperties();
    NerinPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? ResolveSavedTexture(saved->second) : nullptr;
}

Vector2f Material::GetTextureScale(FastPropertyName name)
{
    const PropertySheet* sheet = EnsureProperties();
    const Tintcraft::TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr;
    return env != nullptr ? Vector2f(env->GetScale()[0], env->GetScale()[1]) : Vector2f(1.0F, 1.0F);
}

Vector2f Material::GetTextureOffset(FastPropertyName name)
{
    const PropertySheet* sheet = EnsureProperties();
    const Tintcraft::TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr;
    return env != nullptr ? Vector2f(env->GetOffset()[0], env->GetOffset()[1]) : Vector2f(0.0F, 0.0F);
}

Matrix4x4f Material::GetMatrix(FastPropertyName name)
{
    Matrix4x4f result;
    result.SetIdentity();
    const PropertySheet* sheet = EnsureProperties();
    int count = 0;
    const float* values = sheet != nullptr ? sheet->GetValueProp(name, &count) : nullptr;
    if (values != nullptr && count == 16)
        std::memcpy(result.GetPtr(), values, sizeof(float) * 16);
    return result;
}

bool Material::HasProperty(FastPropertyName name)
{
    const PropertySheet* sheet = EnsureProperties();
    return sheet != nullptr && sheet->HasProperty(name);
}

// ---------------------------------------------------------------------------------------------------
// Creation

Material* Material::MakeEmptyMaterial()
{
    Material* material = NERIN_NEW(Material, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(material);
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = MakeEmptyMaterial();
    material->SetHideFlags(hideFlags);
    material->SetName(shader != nullptr ? shader->GetName() : "");
    material->m_Shader = shader;
    if (const PropertySheet* defaults = ShaderDefaults(shader))
        material->m_SavedProperties.AddNewTintcraftProps(*defaults);
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(Material& source, int hideFlags)
{
    Material* material = MakeEmptyMaterial();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddNewSerializedProps(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(const char* shaderSource, int hideFlags)
{
    Shader* shader = NERIN_NEW(Shader, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(shader);
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    shader->SetScriptDontDirty(shaderSource != nullptr ? shaderSource : "");
    shader->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return CreateMaterial(shader, hideFlags);
}

Material* Material::GetInstantiatedMaterial(Material* material, Object* owner, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material->m_Owner == ownerID)
        return material;
    if (!allowInEditMode && !IsWorldPlaying())
        ErrorStringWithID("Instantiating material due to calling renderer.material during edit mode. This will leak materials into the scene. "
                          "You most likely want to use renderer.sharedMaterial instead.",
                          ownerID);

    Material* instance = material->MakeEmptyInstance();
    instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_Owner = ownerID;
    instance->ReleaseProperties();
    if (material->m_Properties != nullptr)
    {
        instance->m_Properties = NERIN_NEW(PropertySheet, kMemShader)(*material->m_Properties);
        instance->m_Properties->SetOwnerMaterial(instance);
    }
    else
        // The sheet made while the instance had no shader would draw with the wrong defaults; it is
        // rebuilt from the copied values on first use instead.
        instance->m_PropertiesChanged = true;
    instance->m_RenderQueue = material->m_RenderQueue;
    instance->m_SavedProperties = material->m_SavedProperties;
    instance->m_ShaderKeywords = material->m_ShaderKeywords;
    instance->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    instance->m_ShadowCasterHash = material->m_ShadowCasterHash;
    instance->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    if (Shader* shader = instance->ResolveOwnShader())
        shader->AddMaterialUser(instance->m_ShaderUserNode);
    return instance;
}

Material* Material::MakeEmptyInstance()
{
    return MakeEmptyMaterial();
}

Material* Material::GetDefault()
{
    if (Material* material = LiveMaterial(s_DefaultMaterialID))
        return material;
    Material* material = MakeEmptyMaterial();
    material->SetHideFlags(13);
    s_DefaultMaterialID = material->GetInstanceID();
    return material;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    if (s_DefaultDiffuseMaterialID != 0)
        if (Material* material = dynamic_instanceID_cast<Material*>(s_DefaultDiffuseMaterialID))
            return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(NerinStr("Diffuse")) : nullptr;
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Material* material = CreateMaterial(shader, 13);
    s_DefaultDiffuseMaterialID = material->GetInstanceID();
    return material;
}

void ClearAllMaterialProperties()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Material), &ids);
    for (int id : ids)
        if (Material* material = LiveMaterial(id))
            material->ClearProperties();
}
}  // namespace Nerin

void ApplyToMaterial(const MaterialPropertyBlock& block, Nerin::Material& material)
{
    PropertySheet* sheet = material.GetProperties();
    material.SetPropertiesChanged();
    if (sheet == nullptr)
        return;
    for (const MaterialPropertyBlock::Property& property : block.GetProperties())
    {
        if (property.arraySize == 0)
            continue;
        FastPropertyName name;
        name.index = property.nameIndex;
        const float* values = block.GetValues(property);
        if (property.rows == 1 && property.cols == 1)
            sheet->SetFloat(name, values[0]);
        else if (property.rows == 1 && property.cols == 4)
            sheet->SetVector(name, values);
        else if (property.rows == 4 && property.cols == 4)
            sheet->SetValueProp(name, 16, values);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Nerin::Material)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::Material)
NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, Material, nullptr, nullptr, &Nerin::Material::CleanupClass)
