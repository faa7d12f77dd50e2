#pragma once
// A property sheet holds shader property values by interned name: floats, four-float vectors, arrays of
// floats (matrices), textures with their texture environments and compute buffers, plus the names
// tagged as colours. Maps are ordered by the signed name ID and only ever grow, so the address of a
// stored value stays valid for the life of the sheet. Reference-counted with an atomic count (one
// owner at construction); the last Release deletes the sheet. Main thread only otherwise.

#include <atomic>
#include <cstdint>
#include <map>
#include <set>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture;
namespace Nerin { class Material; }

namespace Tintcraft
{
class TexEnv;

class PropertySheet
{
public:
    struct ValueProperty
    {
        uint32_t start = 0;
        uint32_t count = 0;
    };
    struct TextureProperty
    {
        TexEnv* texEnv = nullptr;
        Vector4f* scaleOffsetValue = nullptr;  // name + "_ST"
        Vector4f* texelSizeValue = nullptr;    // name + "_TexelSize"
    };
    typedef std::map<FastPropertyName, float> Floats;
    typedef std::map<FastPropertyName, Vector4f> Vectors;
    typedef std::map<FastPropertyName, ValueProperty> ValueProperties;
    typedef std::map<FastPropertyName, TextureProperty> TexEnvs;
    typedef std::set<FastPropertyName> ColorTags;
    typedef std::map<FastPropertyName, ComputeBufferID> ComputeBuffers;

    PropertySheet();
    // Deep copy: new texture environments owned by the copy; count 1, no owner material.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    virtual ~PropertySheet();

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    // Readers: missing names give the shared defaults (or null).
    const float& GetFloat(FastPropertyName name) const;
    const Vector4f& GetVector(FastPropertyName name) const;
    const ComputeBufferID& GetComputeBuffer(FastPropertyName name) const;
    const float* GetValueProp(FastPropertyName name, int* outCount) const;
    TexEnv* GetTexEnv(FastPropertyName name) const;
    const TextureProperty* GetTextureProperty(FastPropertyName name) const;
    bool GetColorTag(FastPropertyName name) const { return m_ColorTags.count(name) != 0; }
    bool HasProperty(FastPropertyName name) const;
    int GetMemoryUsage() const;

    // Writers insert or overwrite.
    void SetFloat(FastPropertyName name, float value) { m_Floats[name] = value; }
    void SetVector(FastPropertyName name, float x, float y, float z, float w) { m_Vectors[name] = Vector4f(x, y, z, w); }
    void SetVector(FastPropertyName name, const float* values) { m_Vectors[name] = Vector4f(values); }
    void SetVectorIndexed(FastPropertyName name, int component, float value);
    void SetValueProp(FastPropertyName name, int count, const float* values);
    void SetComputeBuffer(FastPropertyName name, ComputeBufferID buffer) { m_ComputeBuffers[name] = buffer; }
    void SetColorTag(FastPropertyName name) { m_ColorTags.insert(name); }

    void SetTexture(FastPropertyName name, Texture* texture);
    void SetTextureWithPlacement(FastPropertyName name, Texture* texture, const Vector2f& scale, const Vector2f& offset);
    void SetRectTextureID(FastPropertyName name, TextureID id, int width, int height, float texelWidth, float texelHeight, float uvScaleX,
                          float uvScaleY);
    void SetTextureScale(FastPropertyName name, float x, float y);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value);

    TextureProperty& GetOrCreateTextureProperty(FastPropertyName name);
    void SetupTextureProperties(FastPropertyName name, TextureProperty& property);
    void InitTextureProperty(FastPropertyName name, TextureProperty& property, const TextureProperty* source);
    // Inserts an environment the caller made (ownership passes to the sheet); the runtime-shader builder
    // adds declared texture defaults this way, without auxiliary vectors and without owner link.
    void AddNewTexEnv(FastPropertyName name, TexEnv* texEnv);

    void LerpProperties(const PropertySheet& a, const PropertySheet& b, float t);

    Nerin::Material* GetOwnerMaterial() const { return m_OwnerMaterial; }
    void SetOwnerMaterial(Nerin::Material* material) { m_OwnerMaterial = material; }

    const Floats& GetFloatsMap() const { return m_Floats; }
    const Vectors& GetVectorMap() const { return m_Vectors; }
    const ValueProperties& GetValuePropsMap() const { return m_ValueProps; }
    const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }
    const ColorTags& GetColorTagsSet() const { return m_ColorTags; }
    const ComputeBuffers& GetComputeBuffersMap() const { return m_ComputeBuffers; }
    size_t GetValueBufferSize() const { return m_ValueBuffer.size(); }

    static const float defaultFloat;
    static const Vector4f defaultColor;
    static const ComputeBufferID defaultBuffer;

private:
    void WriteScaleOffset(TextureProperty& property);

    std::atomic<int> m_RefCount;
    Floats m_Floats;
    Vectors m_Vectors;
    ValueProperties m_ValueProps;
    dynamic_array<float> m_ValueBuffer;
    TexEnvs m_TexEnvs;
    ColorTags m_ColorTags;
    ComputeBuffers m_ComputeBuffers;
    Nerin::Material* m_OwnerMaterial;
};

// The global sheet (values that apply to every shader) and the six default texture environments, by
// TextureDimension 0 to 5; made by InitTintcraft.
extern PropertySheet* g_GlobalProperties;
extern TexEnv* g_DefaultTexEnvs[kTexDimCount];

// Create and destroy the two globals above (parts of InitTintcraft and CleanupTintcraft).
void CreateRuntimeShaderGlobals();
void DestroyRuntimeShaderGlobals();

// Names of TextureDimension values 0 to 5 as messages print them.
const char* GetTextureDimensionName(int dimension);
}  // namespace Tintcraft
