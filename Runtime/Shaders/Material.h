#pragma once
// Material (class 21): a shader with the property values and keywords of one look. A material keeps its
// values twice: the saved properties (serialized, independent of the shader) and the built property
// sheet, a copy of the shader's defaults with the saved values written over it. The sheet is built on
// first use and rebuilt whenever the shader or the saved values are replaced wholesale. Setters write
// the sheet and, only for names already saved, the saved values; matrices and compute buffers are never
// saved and are lost on a rebuild. Colours are saved in gamma space and converted into the sheet for
// names the shader declares as colours.
//
// Drawing goes through SetPass and its variants: the material's keywords are ORed into the global set
// for the call, and on a device that records display lists each pass set-up is recorded once and
// replayed while the global keywords and fog mode stay the same. Any value change marks the material
// changed, which drops every recorded list at the next set-up.
//
// Render queue: bits 0-30 the queue, bit 31 set when a caller chose a custom queue; without it the
// material follows its shader's queue. Main thread only.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/NerinPropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "Runtime/Utilities/NerinString.h"
#include "Runtime/Utilities/dynamic_array.h"

class ChannelAssigns;
class GfxDisplayList;
class MaterialPropertyBlock;
class Shader;
class Texture;
namespace Tintcraft { class PropertySheet; }

namespace Nerin
{
class Material : public NamedObject
{
    NERIN_DECLARE_OBJECT(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Material)
public:
    enum : uint32_t { kCustomRenderQueueBit = 0x80000000u, kRenderQueueMask = 0x7FFFFFFFu };
    enum { kDefaultRenderQueue = 2000 };

    // One recorded pass set-up; an entry without display list is empty.
    struct CachedShaderPass
    {
        GfxDisplayList* displayList = nullptr;  // one reference owned
        const ChannelAssigns* channels = nullptr;
        ShaderKeywordSet keywords;
        int fogMode = 0;
    };
    struct CachedSubShader
    {
        dynamic_array<CachedShaderPass> passes;
        CachedShaderPass shadowCaster;
        CachedShaderPass shadowCollector;
    };

    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override;

    // Shader and queue. GetShader loads the shader when needed and falls back to the default shader.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    int GetPassCount();
    // The value of the tag in the shader's runtime form, or defaultValue (also without a shader).
    std::string GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue);
    // Builds the sheet when missing; the queue without the custom bit.
    int GetRenderQueue();
    // A queue chosen by the caller: kept across shader changes.
    void SetCustomRenderQueue(int queue) { m_RenderQueue = uint32_t(queue) | kCustomRenderQueueBit; }
    uint32_t GetRawRenderQueue() const { return m_RenderQueue; }
    void SetRawRenderQueue(uint32_t queue) { m_RenderQueue = queue; }

    // Keywords: the names as saved and their bits. Names beyond the keyword registry's 64 set no bit.
    void SetShaderKeywords(const std::vector<NerinStr>& names);
    const std::vector<NerinStr>& GetShaderKeywords() const { return m_ShaderKeywords; }
    ShaderKeywordSet GetShaderKeywordSet() const { return m_ShaderKeywordSet; }

    // Property setters; each builds the sheet first when it is missing.
    void SetFloat(Tintcraft::FastPropertyName name, float value);
    void SetColor(Tintcraft::FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(Tintcraft::FastPropertyName name, int component, float value);
    void SetTexture(Tintcraft::FastPropertyName name, Texture* texture);
    void SetTextureScale(Tintcraft::FastPropertyName name, const Vector2f& scale);
    void SetTextureOffset(Tintcraft::FastPropertyName name, const Vector2f& offset);
    void SetTextureScaleAndOffsetIndexed(Tintcraft::FastPropertyName name, int component, float value);
    void SetMatrix(Tintcraft::FastPropertyName name, const Matrix4x4f& matrix);
    void SetComputeBuffer(Tintcraft::FastPropertyName name, ComputeBufferID buffer);

    // Readers; each builds the sheet first when it is missing.
    float GetFloat(Tintcraft::FastPropertyName name);
    // Colour-tagged values come back in gamma space while the player renders in linear space.
    ColorRGBAf GetColor(Tintcraft::FastPropertyName name);
    // The saved texture (not one set only in the sheet); null when none.
    Texture* GetTexture(Tintcraft::FastPropertyName name);
    Vector2f GetTextureScale(Tintcraft::FastPropertyName name);
    Vector2f GetTextureOffset(Tintcraft::FastPropertyName name);
    // The identity unless the sheet holds exactly 16 floats under the name.
    Matrix4x4f GetMatrix(Tintcraft::FastPropertyName name);
    bool HasProperty(Tintcraft::FastPropertyName name);

    // Sheet management.
    void BuildProperties();
    void ClearProperties();
    void CopyPropertiesFromMaterial(Material& other);
    // The built sheet, built first when missing; null when the shader has no runtime form.
    Tintcraft::PropertySheet* GetProperties();
    Tintcraft::PropertySheet* GetPropertiesIfBuilt() const { return m_Properties; }
    NerinPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const NerinPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    bool GetPropertiesChanged() const { return m_PropertiesChanged; }
    void SetPropertiesChanged() { m_PropertiesChanged = true; }

    // Instantiation: the object a material was instantiated for (instance ID, 0 for none).
    int GetOwner() const { return m_Owner; }

    // Pass set-up; the channel bindings of the applied pass, or null. The pass number comes first here,
    // unlike on the shader.
    const ChannelAssigns* SetPass(int passNumber, int subShaderIndex = 0, bool allowRecording = true);
    const ChannelAssigns* SetPassWithShader(int passNumber, Shader* shader, int subShaderIndex);
    const ChannelAssigns* SetShadowCasterPass(int subShaderIndex);
    const ChannelAssigns* SetShadowCollectorPass(int subShaderIndex);
    const ChannelAssigns* SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex);
    const ChannelAssigns* SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex);
    // Drops every recorded display list (the arrays keep their sizes) and clears the changed flag.
    void InvalidateDisplayLists();
    const std::vector<CachedSubShader>& GetCachedSubShaders() const { return m_CachedSubShaders; }

    // Value hashes of the shader's shadow passes, for sorting and batching shadow casters.
    void UpdatePassHashes();
    void UpdatePassHashesOnPropertyChange(Tintcraft::FastPropertyName name);
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }

    // Creation from code; each returns a new material, owned by the object registry.
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    static Material* CreateMaterial(Material& source, int hideFlags);
    static Material* CreateMaterial(const char* shaderSource, int hideFlags);
    // The owner's own copy of the material (null material: the default diffuse material; null owner:
    // no owner). A material already instantiated for that owner is returned as it is. Outside play
    // mode without permission an error is logged; the copy is made anyway.
    static Material* GetInstantiatedMaterial(Material* material, Object* owner, bool allowInEditMode);
    // Shared materials, made on first use: an empty one, and one of the "Diffuse" shader.
    static Material* GetDefault();
    static Material* GetDefaultDiffuseMaterial();
    static Material* GetDefaultParticleMaterial() { return nullptr; }

    static void CleanupClass();

protected:
    // The new object an instance copy starts from, before the shader, values and keywords are copied in:
    // an empty material here; procedural materials start from a clone of themselves.
    virtual Material* MakeEmptyInstance();

private:
    // The shader m_Shader names, without the default-shader fallback; null when none or not a shader.
    Shader* ResolveOwnShader() const;
    Tintcraft::PropertySheet* EnsureProperties();
    void RebuildKeywordSet();
    void ReleaseProperties();
    void AfterValueChange(Tintcraft::FastPropertyName name);
    template<class ApplyPass>
    const ChannelAssigns* SetCachedPass(CachedShaderPass& entry, bool compareFog, bool mayRecord, ApplyPass apply);
    CachedSubShader& GetCachedSubShader(int subShaderIndex);
    static Material* MakeEmptyMaterial();

    PPtr<Shader> m_Shader;
    Tintcraft::PropertySheet* m_Properties;
    bool m_PropertiesChanged;
    std::vector<CachedSubShader> m_CachedSubShaders;
    uint32_t m_RenderQueue;
    int m_Owner;
    NerinPropertySheet m_SavedProperties;
    ListNode<Material> m_ShaderUserNode;
    std::vector<NerinStr> m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCollectorHash;
    uint32_t m_ShadowCasterHash;
};

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

// Drops the built sheet of every material (they rebuild on next use); part of cleaning up all objects.
void ClearAllMaterialProperties();
}  // namespace Nerin

// Writes the block into the material's built sheet (building it when missing) and marks the material
// changed: floats (1x1), vectors (1x4) and matrices (4x4); other shapes are skipped. The values stay in
// the sheet, not in the saved properties, until it is rebuilt.
void ApplyToMaterial(const MaterialPropertyBlock& block, Nerin::Material& material);

void RegisterClass_Material();
