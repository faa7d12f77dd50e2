#include "External/tintcraft/Library/PropertySheet.h"

#include <cstring>
#include <string>

#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
const float PropertySheet::defaultFloat = 0.0f;
const Vector4f PropertySheet::defaultColor(0.0f, 0.0f, 0.0f, 0.0f);
const ComputeBufferID PropertySheet::defaultBuffer = 0;

PropertySheet* g_GlobalProperties = nullptr;
TexEnv* g_DefaultTexEnvs[kTexDimCount] = {};

namespace
{
const char* const kDimensionNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};

// The device's built-in vector of that name, or null when the name is not one or there is no device.
Vector4f* BuiltinVectorFor(const std::string& name)
{
    FastPropertyName id(name.c_str());
    if (!id.IsBuiltinVector() || !IsGfxDevice() || id.BuiltinIndex() >= kShaderVecBuiltinCount)
        return nullptr;
    return &GetGfxDevice().GetBuiltinParamValues().GetWritableVectorParam(id.BuiltinIndex());
}
}  // namespace

const char* GetTextureDimensionName(int dimension)
{
    return dimension >= 0 && dimension < kTexDimCount ? kDimensionNames[dimension] : "unknown";
}

PropertySheet::PropertySheet() : m_RefCount(1), m_OwnerMaterial(nullptr)
{
}

PropertySheet::PropertySheet(const PropertySheet& other)
    : m_RefCount(1), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors), m_ValueProps(other.m_ValueProps),
      m_ValueBuffer(), m_ColorTags(other.m_ColorTags), m_ComputeBuffers(other.m_ComputeBuffers),
      m_OwnerMaterial(nullptr)
{
    // Copied by hand: copying an empty dynamic_array hands memcpy null pointers.
    if (!other.m_ValueBuffer.empty())
    {
        m_ValueBuffer.resize_uninitialized(other.m_ValueBuffer.size());
        std::memcpy(m_ValueBuffer.data(), other.m_ValueBuffer.data(), sizeof(float) * other.m_ValueBuffer.size());
    }
    for (TexEnvs::const_iterator it = other.m_TexEnvs.begin(); it != other.m_TexEnvs.end(); ++it)
    {
        TextureProperty property;
        property.texEnv = NERIN_NEW(TexEnv, kMemShader)(*it->second.texEnv);
        property.texEnv->SetOwnerSheet(this);
        SetupTextureProperties(it->first, property);
        if (it->second.scaleOffsetValue != nullptr && property.scaleOffsetValue != nullptr)
            *property.scaleOffsetValue = *it->second.scaleOffsetValue;
        if (it->second.texelSizeValue != nullptr && property.texelSizeValue != nullptr)
            *property.texelSizeValue = *it->second.texelSizeValue;
        property.texEnv->SetScaleOffsetValue(property.scaleOffsetValue);
        m_TexEnvs[it->first] = property;
    }
}

PropertySheet::~PropertySheet()
{
    for (TexEnvs::iterator it = m_TexEnvs.begin(); it != m_TexEnvs.end(); ++it)
        NERIN_DELETE(it->second.texEnv, kMemShader);
}

void PropertySheet::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        PropertySheet* self = this;
        NERIN_DELETE(self, kMemShader);
    }
}

const float& PropertySheet::GetFloat(FastPropertyName name) const
{
    Floats::const_iterator it = m_Floats.find(name);
    return it != m_Floats.end() ? it->second : defaultFloat;
}

const Vector4f& PropertySheet::GetVector(FastPropertyName name) const
{
    Vectors::const_iterator it = m_Vectors.find(name);
    return it != m_Vectors.end() ? it->second : defaultColor;
}

const ComputeBufferID& PropertySheet::GetComputeBuffer(FastPropertyName name) const
{
    ComputeBuffers::const_iterator it = m_ComputeBuffers.find(name);
    return it != m_ComputeBuffers.end() ? it->second : defaultBuffer;
}

const float* PropertySheet::GetValueProp(FastPropertyName name, int* outCount) const
{
    ValueProperties::const_iterator it = m_ValueProps.find(name);
    if (it == m_ValueProps.end())
        return nullptr;
    *outCount = int(it->second.count);
    return m_ValueBuffer.data() + it->second.start;
}

TexEnv* PropertySheet::GetTexEnv(FastPropertyName name) const
{
    TexEnvs::const_iterator it = m_TexEnvs.find(name);
    return it != m_TexEnvs.end() ? it->second.texEnv : nullptr;
}

const PropertySheet::TextureProperty* PropertySheet::GetTextureProperty(FastPropertyName name) const
{
    TexEnvs::const_iterator it = m_TexEnvs.find(name);
    return it != m_TexEnvs.end() ? &it->second : nullptr;
}

bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return m_Floats.count(name) || m_Vectors.count(name) || m_ValueProps.count(name) || m_TexEnvs.count(name) || m_ComputeBuffers.count(name);
}

int PropertySheet::GetMemoryUsage() const
{
    return int(sizeof(PropertySheet)) + int(m_Floats.size()) * 8 + int(m_Vectors.size()) * 20 + int(m_ValueProps.size()) * 12 +
           int(m_TexEnvs.size()) * 28 + int(m_ColorTags.size()) * 8 + int(m_ComputeBuffers.size()) * 8 + int(m_ValueBuffer.size()) * 4;
}

void PropertySheet::SetVectorIndexed(FastPropertyName name, int component, float value)
{
    Vectors::iterator it = m_Vectors.find(name);
    if (it == m_Vectors.end())
        it = m_Vectors.insert(std::make_pair(name, Vector4f(0, 0, 0, 0))).first;
    if (component >= 0 && component < 4)
        it->second.GetPtr()[component] = value;
}

void PropertySheet::SetValueProp(FastPropertyName name, int count, const float* values)
{
    if (count < 1)
        return;
    ValueProperties::iterator it = m_ValueProps.find(name);
    if (it != m_ValueProps.end() && it->second.count >= uint32_t(count))
    {
        std::memcpy(m_ValueBuffer.data() + it->second.start, values, sizeof(float) * size_t(count));
        it->second.count = uint32_t(count);
        return;
    }
    const size_t start = m_ValueBuffer.size();
    m_ValueBuffer.resize_uninitialized(start + size_t(count));
    std::memcpy(m_ValueBuffer.data() + start, values, sizeof(float) * size_t(count));
    ValueProperty& property = m_ValueProps[name];
    property.start = uint32_t(start);
    property.count = uint32_t(count);
}

void PropertySheet::SetupTextureProperties(FastPropertyName name, TextureProperty& property)
{
    const std::string base = name.GetName();
    if (property.scaleOffsetValue == nullptr)
    {
        const std::string stName = base + "_ST";
        property.scaleOffsetValue = BuiltinVectorFor(stName);
        if (property.scaleOffsetValue == nullptr)
            property.scaleOffsetValue = &m_Vectors.insert(std::make_pair(FastPropertyName(stName.c_str()), Vector4f(1, 1, 0, 0))).first->second;
    }
    if (property.texelSizeValue == nullptr)
    {
        const std::string tsName = base + "_TexelSize";
        property.texelSizeValue = BuiltinVectorFor(tsName);
        if (property.texelSizeValue == nullptr)
            property.texelSizeValue = &m_Vectors.insert(std::make_pair(FastPropertyName(tsName.c_str()), Vector4f(1, 1, 1, 1))).first->second;
    }
}

PropertySheet::TextureProperty& PropertySheet::GetOrCreateTextureProperty(FastPropertyName name)
{
    TexEnvs::iterator it = m_TexEnvs.find(name);
    if (it != m_TexEnvs.end())
        return it->second;
    TextureProperty property;
    property.texEnv = NERIN_NEW(TexEnv, kMemShader)();
    property.texEnv->SetOwnerSheet(this);
    SetupTextureProperties(name, property);
    return m_TexEnvs.insert(std::make_pair(name, property)).first->second;
}

void PropertySheet::InitTextureProperty(FastPropertyName name, TextureProperty& property, const TextureProperty* source)
{
    SetupTextureProperties(name, property);
    if (source == nullptr)
        return;
    if (source->scaleOffsetValue != nullptr)
        *property.scaleOffsetValue = *source->scaleOffsetValue;
    if (source->texelSizeValue != nullptr)
        *property.texelSizeValue = *source->texelSizeValue;
}

void PropertySheet::AddNewTexEnv(FastPropertyName name, TexEnv* texEnv)
{
    TexEnvs::iterator it = m_TexEnvs.find(name);
    if (it != m_TexEnvs.end())
    {
        NERIN_DELETE(it->second.texEnv, kMemShader);
        it->second.texEnv = texEnv;
        return;
    }
    TextureProperty property;
    property.texEnv = texEnv;
    m_TexEnvs.insert(std::make_pair(name, property));
}

void PropertySheet::WriteScaleOffset(TextureProperty& property)
{
    if (property.scaleOffsetValue == nullptr)
        return;
    const TexEnv& env = *property.texEnv;
    *property.scaleOffsetValue =
        Vector4f(env.GetScale()[0] * env.GetUVScale()[0], env.GetScale()[1] * env.GetUVScale()[1], env.GetOffset()[0], env.GetOffset()[1]);
}

namespace
{
void CheckDimension(const TexEnv& env, const TexEnvTextureInfo& texture, FastPropertyName name)
{
    const TextureDimension declared = env.GetDeclaredDim();
    const TextureDimension actual = texture.dimension;
    if (declared != kTexDimAny && declared != actual)
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match", GetTextureDimensionName(actual),
                           GetTextureDimensionName(declared), name.GetName()));
}
}  // namespace

void PropertySheet::SetTexture(FastPropertyName name, Texture* texture)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& env = *property.texEnv;
    TexEnvTextureInfo info;
    if (TexEnv::GetTextureInfo(texture, info))
    {
        env.SetTextureInfo(info.textureID, info.dimension, texture, property.scaleOffsetValue);
        *property.texelSizeValue = Vector4f(info.texelSize[0], info.texelSize[1], float(info.glWidth), float(info.glHeight));
        CheckDimension(env, info, name);
    }
    else
    {
        env.SetTextureInfo(0, kTexDimNone, nullptr, property.scaleOffsetValue);
        *property.texelSizeValue = Vector4f(1, 1, 1, 1);
    }
    WriteScaleOffset(property);
}

void PropertySheet::SetTextureWithPlacement(FastPropertyName name, Texture* texture, const Vector2f& scale, const Vector2f& offset)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& env = *property.texEnv;
    TexEnvTextureInfo info;
    const bool hasTexture = TexEnv::GetTextureInfo(texture, info);
    if (hasTexture)
        env.SetTextureInfo(info.textureID, info.dimension, texture, property.scaleOffsetValue);
    else
        env.SetTextureInfo(0, kTexDimNone, nullptr, property.scaleOffsetValue);
    env.SetTextureOffset(offset.x, offset.y);
    env.SetTextureScale(scale.x, scale.y);
    WriteScaleOffset(property);
    if (hasTexture)
    {
        *property.texelSizeValue = Vector4f(info.texelSize[0], info.texelSize[1], float(info.glWidth), float(info.glHeight));
        CheckDimension(env, info, name);
    }
    else
        *property.texelSizeValue = Vector4f(1, 1, 1, 1);
}

void PropertySheet::SetRectTextureID(FastPropertyName name, TextureID id, int width, int height, float texelWidth, float texelHeight,
                                     float uvScaleX, float uvScaleY)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& env = *property.texEnv;
    if (id != 0)
    {
        env.SetTextureInfo(id, kTexDim2D, nullptr, property.scaleOffsetValue);
        env.TextureUVScaleChanged(uvScaleX, uvScaleY);
        *property.texelSizeValue = Vector4f(texelWidth, texelHeight, float(width), float(height));
    }
    else
    {
        env.SetTextureInfo(0, kTexDimNone, nullptr, property.scaleOffsetValue);
        *property.texelSizeValue = Vector4f(1, 1, 1, 1);
    }
    WriteScaleOffset(property);
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScale(x, y);
    if (property.scaleOffsetValue != nullptr)
    {
        property.scaleOffsetValue->x = x * property.texEnv->GetUVScale()[0];
        property.scaleOffsetValue->y = y * property.texEnv->GetUVScale()[1];
    }
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureOffset(x, y);
    if (property.scaleOffsetValue != nullptr)
    {
        property.scaleOffsetValue->z = x;
        property.scaleOffsetValue->w = y;
    }
}

void PropertySheet::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScaleAndOffsetIndexed(component, value);
    if (property.scaleOffsetValue != nullptr)
    {
        float v = value;
        if (component == 0)
            v *= property.texEnv->GetUVScale()[0];
        else if (component == 1)
            v *= property.texEnv->GetUVScale()[1];
        property.scaleOffsetValue->GetPtr()[component] = v;
    }
}

void PropertySheet::LerpProperties(const PropertySheet& a, const PropertySheet& b, float t)
{
    for (Floats::const_iterator it = a.m_Floats.begin(); it != a.m_Floats.end(); ++it)
    {
        Floats::const_iterator ib = b.m_Floats.find(it->first);
        const float bv = ib != b.m_Floats.end() ? ib->second : 0.0f;
        m_Floats[it->first] = it->second * (1.0f - t) + bv * t;
    }
    for (Vectors::const_iterator it = a.m_Vectors.begin(); it != a.m_Vectors.end(); ++it)
    {
        Vectors::const_iterator ib = b.m_Vectors.find(it->first);
        const Vector4f bv = ib != b.m_Vectors.end() ? ib->second : Vector4f(0, 0, 0, 0);
        const Vector4f& av = it->second;
        m_Vectors[it->first] = Vector4f(av.x * (1.0f - t) + bv.x * t, av.y * (1.0f - t) + bv.y * t, av.z * (1.0f - t) + bv.z * t,
                                        av.w * (1.0f - t) + bv.w * t);
    }
}

void InstallProgramDeviceHooks();

void CreateRuntimeShaderGlobals()
{
    InstallProgramDeviceHooks();
    if (g_GlobalProperties == nullptr)
        g_GlobalProperties = NERIN_NEW(PropertySheet, kMemShader)();
    for (int d = 0; d < kTexDimCount; ++d)
    {
        if (g_DefaultTexEnvs[d] != nullptr)
            continue;
        g_DefaultTexEnvs[d] = NERIN_NEW(TexEnv, kMemShader)();
        g_DefaultTexEnvs[d]->SetTexDim(TextureDimension(d));
        g_DefaultTexEnvs[d]->SetDeclaredDim(TextureDimension(d));
    }
}

void DestroyRuntimeShaderGlobals()
{
    PropertySheet* global = g_GlobalProperties;
    g_GlobalProperties = nullptr;
    if (global != nullptr)
        global->Release();
    for (int d = 0; d < kTexDimCount; ++d)
        if (g_DefaultTexEnvs[d] != nullptr)
            NERIN_DELETE(g_DefaultTexEnvs[d], kMemShader);
}
}  // namespace Tintcraft
