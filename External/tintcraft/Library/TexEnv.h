#pragma once
// A texture environment is the value of one texture property: the bound texture with its dimension,
// texture matrix, texture-coordinate generation, tiling, offset and mip bias. Property sheets own one
// per texture property, the device one per built-in texture name, the library six defaults. For a
// draw it is flattened into a TexEnvData record that can cross to the render thread.
//
// An environment registers with the texture object it points at (through the texture's user list) so
// that the texture can report UV-scale and mip-bias changes. The texture code is reached through the
// ITexEnvTextures service.

#include <cstdint>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/ShaderPropertyValues.h"
#include "External/tintcraft/Library/TexEnvLink.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace Nerin { class Material; }

namespace Tintcraft
{
class PropertySheet;
struct ParserProperty;

// Flat per-draw form, 80 bytes. flags: bits 0-3 dimension, 4-7 texgen, bit 8 identity matrix.
struct TexEnvData
{
    TextureID textureID;
    int32_t nameID;
    float mipBias;
    uint16_t flags;
    uint16_t zero;
    float matrix[16];  // column-major
};
static_assert(sizeof(TexEnvData) == 80, "flat texture environment record");

// The first 16 bytes of TexEnvData.
struct TexEnvProperties
{
    TextureID textureID;
    int32_t nameID;
    float mipBias;
    uint16_t flags;
    uint16_t zero;
};
static_assert(sizeof(TexEnvProperties) == 16, "texture environment without matrix");

enum
{
    kTexEnvFlagDimensionMask = 0x000F,
    kTexEnvFlagTexGenShift = 4,
    kTexEnvFlagTexGenMask = 0x00F0,
    kTexEnvFlagIdentity = 0x0100
};

// What an environment reads of a texture object.
struct TexEnvTextureInfo
{
    TextureID textureID = 0;
    TextureDimension dimension = kTexDimNone;
    float uvScale[2] = {1.0f, 1.0f};
    float mipBias = 0.0f;
    float texelSize[2] = {1.0f, 1.0f};
    int glWidth = 1;
    int glHeight = 1;
};

// What environments ask of the texture objects and of the material that owns an environment's sheet.
// None installed: texture objects count as none, an environment without a texture binds no default
// texture (ID 0) and no texture change reaches a material.
class ITexEnvTextures
{
public:
    virtual ~ITexEnvTextures() {}
    // False when the object cannot be read; the texture then counts as none.
    virtual bool GetInfo(const Texture& texture, TexEnvTextureInfo& out) = 0;
    virtual void AddUser(Texture& texture, TexEnvLink* user) = 0;
    virtual void RemoveUser(Texture& texture, TexEnvLink* user, uint32_t index) = 0;
    // The default texture of a dimension (white for 2D and so on); 0 when there is none.
    virtual TextureID GetDefaultTexture(TextureDimension dimension) = 0;
    // The UV scale or mip bias of a texture changed under an environment of the material's built sheet:
    // the material's properties count as changed. The default tells no one.
    virtual void MarkOwnerMaterialChanged(Nerin::Material& material) {}
};
NERIN_SERVICE_ACCESSORS(ITexEnvTextures);

class TexEnv : public TexEnvLink
{
public:
    TexEnv();
    // From a parsed texture property: default texture, matrix property, texgen and dimensions.
    explicit TexEnv(const ParserProperty& property);
    // Copies all but the owner sheet and the scale-offset vector, and registers with the same texture.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    virtual ~TexEnv();

    void SetTextureInfo(TextureID id, TextureDimension dimension, Texture* texture, Vector4f* scaleOffset);
    void InitFromTexture(Texture* texture, Vector4f* texelSize, int builtinVectorIndex);
    // Reads a texture object through the services; false (info untouched) when it cannot.
    static bool GetTextureInfo(const Texture* texture, TexEnvTextureInfo& out);
    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    void SetTextureScaleAndOffsetIndexed(int index, float value);
    void SetTextureMatrix(const float matrix[16]);
    void SetMatrixName(FastPropertyName name);
    void ClearMatrix();
    void SetTexGen(TexGenMode mode) { m_TexGen = mode; }
    void OverrideTextureInfo(TextureID id, float uScale, float vScale);
    void SetOwnerPropertiesDirty();
    void SetOwnerSheet(PropertySheet* sheet) { m_OwnerSheet = sheet; }
    void SetScaleOffsetValue(Vector4f* value) { m_ScaleOffsetValue = value; }

    void TextureUVScaleChanged(float u, float v) override;
    void TextureMipBiasChanged(float mipBias) override;

    void PrepareMatrix(const PropertySheet* sheet, float outMatrix[16], bool& outIdentity);
    void PrepareProperties(FastPropertyName name, TexEnvProperties& out);
    void PrepareData(FastPropertyName name, const PropertySheet* sheet, TexEnvData& out);

    TextureDimension GetTexDim() const { return m_TexDim; }
    TextureDimension GetDeclaredDim() const { return m_DeclaredDim; }
    void SetDeclaredDim(TextureDimension dimension) { m_DeclaredDim = dimension; }
    void SetTexDim(TextureDimension dimension) { m_TexDim = dimension; }
    TextureID GetTextureID() const { return m_TextureID; }
    TextureID GetRenderTextureID() const { return m_RenderTextureID; }
    bool HasTexture() const { return m_TextureID != 0; }
    TexGenMode GetTexGen() const { return m_TexGen; }
    bool IsIdentity() const { return m_Identity; }
    const MatrixVal& GetMatrix() const { return m_Matrix; }
    const float* GetScale() const { return m_Scale; }
    const float* GetOffset() const { return m_Offset; }
    const float* GetUVScale() const { return m_UVScale; }
    float GetMipBias() const { return m_MipBias; }
    FastPropertyName GetDefaultTextureName() const { return m_DefaultTextureName; }
    void SetDefaultTextureName(FastPropertyName name) { m_DefaultTextureName = name; }
    PropertySheet* GetOwnerSheet() const { return m_OwnerSheet; }

private:
    void LinkTexture(Texture* texture);
    void UnlinkTexture();

    TextureDimension m_TexDim;
    TextureDimension m_DeclaredDim;
    TextureID m_TextureID;
    TextureID m_RenderTextureID;
    PropertySheet* m_OwnerSheet;
    Vector4f* m_ScaleOffsetValue;
    float m_UVScale[2];
    float m_MipBias;
    MatrixVal m_Matrix;
    float m_Scale[2];
    float m_Offset[2];
    bool m_Identity;
    TexGenMode m_TexGen;
    FastPropertyName m_DefaultTextureName;
};

// Binds a flattened environment on the real device (render-thread side).
void ApplyTexEnvData(int unit, int samplerUnit, const TexEnvData& data);
// False for a cube dimension without cube maps and a 3D dimension without 3D textures.
bool IsTexEnvSupported(FastPropertyName name, TextureDimension dimension, TexGenMode texGen);
}  // namespace Tintcraft
